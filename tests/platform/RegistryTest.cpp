/*
 * Exercises the registry emulation through its Windows-style calls, with its on-disk trees
 * redirected into a temp folder that lasts for one test. The fixture points XDG_CONFIG_HOME at
 * that folder before any registry call, so trees land in zrocr-registry/<root>.reg beneath it. Its
 * helpers create keys and write and read text, which leaves the tests to check error codes, sizes
 * and handle states. Handles passed back by the helpers belong to the caller and are closed with
 * RegCloseKey. One test writes a tree file by hand to see how the reader treats damaged lines.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "TestSupport.h"
#include "platform/codepage.h"
#include "platform/registry.h"

namespace {

class Registry : public TempFolderTest {
 protected:
  // The base SetUp runs first because it fills folder_, which the variable is built from. The
  // variable must be in place before the first registry call, or a test would work on the user's
  // own tree.
  void SetUp() override {
    TempFolderTest::SetUp();
    environment_.Set("XDG_CONFIG_HOME", WideToUtf8(folder_));
  }
  // The fault hook is set through a free function and outlives the fixture object, so it is
  // cleared here to keep it from failing calls in later tests. The environment variable comes back
  // afterwards, when environment_ is destroyed with the fixture.
  void TearDown() override {
    SetRegistryFaultHookForTesting({});
    TempFolderTest::TearDown();
  }
  ScopedEnvironment environment_;
  // A failed creation is recorded but does not stop the test, and the caller then gets the null
  // handle. Keys missing along the path are created too, so one call can build several levels.
  HKEY Create(HKEY root, const wchar_t* path, DWORD* disposition = nullptr) {
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyExW(root, path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &key, disposition),
              ERROR_SUCCESS);
    return key;
  }
  // ASSERT_EQ returns from this helper only, so the calling test goes on after a failure. A null
  // name addresses the key's default value.
  void SetText(HKEY key, const wchar_t* name, const std::wstring& text) {
    // Sized the Windows way: (characters + 1) x 2 bytes.
    ASSERT_EQ(RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                             static_cast<DWORD>((text.size() + 1) * 2)),
              ERROR_SUCCESS);
  }
  // The buffer starts zeroed and holds 260 wide characters, so a failed query returns an empty
  // string instead of stray memory. Size goes in as bytes, not characters.
  std::wstring QueryText(HKEY key, const wchar_t* name) {
    wchar_t buffer[260] = {};
    DWORD size = sizeof(buffer), type = 0;
    EXPECT_EQ(RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size), ERROR_SUCCESS);
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    return buffer;
  }
};

TEST_F(Registry, CreateMakesKeysThatOpenFindsAndMissingKeysAreToldApart) {
  HKEY key = nullptr;
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\ZROCR\\Settings", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(key, nullptr);

  // The disposition tells creating from opening. The second Create spells the same path in other
  // letter case and must report an existing key, which shows that lookup ignores case.
  DWORD disposition = 0;
  HKEY created = Create(HKEY_CURRENT_USER, L"Software\\ZROCR\\Settings", &disposition);
  EXPECT_EQ(disposition, static_cast<DWORD>(REG_CREATED_NEW_KEY));
  RegCloseKey(created);
  created = Create(HKEY_CURRENT_USER, L"software\\zrocr\\SETTINGS", &disposition);
  EXPECT_EQ(disposition, static_cast<DWORD>(REG_OPENED_EXISTING_KEY));
  RegCloseKey(created);

  // Opens an intermediate key that was made only as part of the longer path, then reaches its
  // child relative to that handle.
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"SOFTWARE\\zrocr", 0, KEY_READ, &key), ERROR_SUCCESS);
  HKEY child = nullptr;
  EXPECT_EQ(RegOpenKeyExW(key, L"Settings", 0, KEY_READ, &child), ERROR_SUCCESS);
  RegCloseKey(child);
  EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);

  // Errors that are not "missing" keep their own codes.
  EXPECT_EQ(RegOpenKeyExW(key, L"Settings", 0, KEY_READ, &child), ERROR_INVALID_HANDLE) << "a closed key";
  // The literal holds two backslashes in a row, that is an empty path component. That is a
  // malformed path, reported differently from a well-formed path that does not exist.
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\\\ZROCR", 0, KEY_READ, &child), ERROR_BAD_PATHNAME);
  EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Software\\ZROCR", 0, KEY_READ, &child), ERROR_FILE_NOT_FOUND)
      << "each root is its own tree";
  EXPECT_TRUE(std::filesystem::exists(NarrowPath(L"zrocr-registry/HKEY_CURRENT_USER.reg")));
}

TEST_F(Registry, TextAndNumbersRoundTripWithWindowsSizes) {
  HKEY key = Create(HKEY_CLASSES_ROOT, L"CLSID\\{874BBBEB-EA82-44BA-9F1D-4118E926DEE2}\\Settings");
  // The text mixes what a line-based file format has to escape or encode: quotes, a newline,
  // Chinese characters and one character beyond the BMP. It is 10 wchar_t long here but 11 UTF-16
  // units.
  const std::wstring title = L"\u542F\u52A8 \"OCR\"\n\U0001F600";
  SetText(key, L"Title", title);
  SetText(key, nullptr, L"default value");
  DWORD number = 0x12345678;
  ASSERT_EQ(RegSetValueExW(key, L"ShowIcon", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), 4), ERROR_SUCCESS);
  RegCloseKey(key);

  // Reopening after the close makes the checks below read what was stored, not state kept in the
  // first handle.
  ASSERT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, L"CLSID\\{874BBBEB-EA82-44BA-9F1D-4118E926DEE2}\\Settings", 0, KEY_READ, &key),
            ERROR_SUCCESS);
  // Value names ignore case as well: the value was written as Title. The empty name below finds
  // the default value that was stored with a null name.
  EXPECT_EQ(QueryText(key, L"title"), title);
  EXPECT_EQ(QueryText(key, L""), L"default value");

  // The size counts UTF-16 units: 9 BMP characters, one pair, one terminator.
  DWORD size = 0, type = 0;
  // A null data pointer asks for the size only. Here that is (10 + 2) x 2 = 24 bytes: the extra 2
  // covers the second half of the surrogate pair and the terminator.
  ASSERT_EQ(RegQueryValueExW(key, L"Title", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(size, static_cast<DWORD>((title.size() + 2) * 2));

  // Too small a buffer: ERROR_MORE_DATA, the size needed, and no byte past the buffer.
  wchar_t small[4];
  std::memset(small, 0x5A, sizeof(small));
  // Only the first two of the four elements are offered. The 0x5A fill lets small[2], the first
  // element past the offered space, show any overrun.
  size = 2 * sizeof(wchar_t);
  EXPECT_EQ(RegQueryValueExW(key, L"Title", nullptr, nullptr, reinterpret_cast<BYTE*>(small), &size), ERROR_MORE_DATA);
  EXPECT_EQ(size, static_cast<DWORD>((title.size() + 2) * 2));
  EXPECT_EQ(small[2], static_cast<wchar_t>(0x5A5A5A5A));

  DWORD read = 0;
  size = sizeof(read);
  ASSERT_EQ(RegQueryValueExW(key, L"ShowIcon", nullptr, &type, reinterpret_cast<BYTE*>(&read), &size), ERROR_SUCCESS);
  EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
  EXPECT_EQ(read, number);
  EXPECT_EQ(size, 4u);

  char ansi[16];
  size = sizeof(ansi);
  // The value is written through a second handle and read through key, which was opened earlier,
  // so handles to one key must share its contents.
  HKEY writable = Create(HKEY_CLASSES_ROOT, L"CLSID\\{874BBBEB-EA82-44BA-9F1D-4118E926DEE2}\\Settings");
  SetText(writable, L"Path", L"\u4E2D");
  // The ANSI query converts to the GBK code page: U+4E2D becomes the two bytes D6 D0, and the
  // terminator makes the size 3.
  ASSERT_EQ(RegQueryValueExA(key, "PATH", nullptr, nullptr, reinterpret_cast<BYTE*>(ansi), &size), ERROR_SUCCESS);
  EXPECT_STREQ(ansi, "\xD6\xD0");
  EXPECT_EQ(size, 3u);

  EXPECT_EQ(RegQueryValueExW(key, L"Missing", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegDeleteValueW(writable, L"Path"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteValueW(writable, L"Path"), ERROR_FILE_NOT_FOUND);
  RegCloseKey(writable);
  RegCloseKey(key);
}

TEST_F(Registry, DeleteTakesLeafKeysOnly) {
  EXPECT_EQ(RegDeleteKeyW(HKEY_CLASSES_ROOT, L"CLSID\\{X}"), ERROR_FILE_NOT_FOUND);
  EXPECT_FALSE(std::filesystem::exists(NarrowPath(L"zrocr-registry"))) << "deleting from no tree makes no folder";
  // One call creates both {X} and its child InprocServer32, and closing the handle leaves them in
  // the tree.
  RegCloseKey(Create(HKEY_CLASSES_ROOT, L"CLSID\\{X}\\InprocServer32"));
  HKEY parent = nullptr;
  // This handle is held across the deletion of its own key, so that its state can be checked
  // afterwards.
  ASSERT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, L"CLSID\\{X}", 0, KEY_READ, &parent), ERROR_SUCCESS);
  // A key with a subkey is refused. Once the child is gone, the same call succeeds, so a caller
  // has to delete from the leaves upwards.
  EXPECT_EQ(RegDeleteKeyW(HKEY_CLASSES_ROOT, L"CLSID\\{X}"), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegDeleteKeyW(HKEY_CLASSES_ROOT, L"CLSID\\{X}\\InprocServer32"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteKeyW(HKEY_CLASSES_ROOT, L"CLSID\\{X}\\InprocServer32"), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegDeleteKeyW(HKEY_CLASSES_ROOT, L"CLSID\\{X}"), ERROR_SUCCESS);

  // A handle to a deleted key reports so instead of pretending the key is there.
  DWORD size = 0;
  EXPECT_EQ(RegQueryValueExW(parent, L"", nullptr, nullptr, nullptr, &size), ERROR_KEY_DELETED);
  RegCloseKey(parent);
  HKEY clsid = nullptr;
  // CLSID itself outlives the deletion of its only child, and finding no item at index 0 proves
  // that the child left the listing.
  ASSERT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, L"CLSID", 0, KEY_READ, &clsid), ERROR_SUCCESS);
  wchar_t name[64];
  DWORD length = 64;
  EXPECT_EQ(RegEnumKeyExW(clsid, 0, name, &length, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);
  RegCloseKey(clsid);
}

// Whether a key holds anything: its subkeys and values counted, with the longest name
// and data sized as Windows sizes them.
TEST_F(Registry, InfoCountsWhatAKeyHolds) {
  HKEY key = Create(HKEY_CLASSES_ROOT, L"Directory\\shellex\\ContextMenuHandlers");
  // Starting from 9 makes sure the zeros below were written by the call and were not there before.
  DWORD subKeys = 9, values = 9;
  ASSERT_EQ(RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, &values, nullptr, nullptr,
                             nullptr, nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(subKeys, 0u);
  EXPECT_EQ(values, 0u);

  // These keys are created relative to an open handle. The second adds two levels, of which only
  // "other" is a direct child. The longest child name is then "zrocrmenu64", 11 characters.
  RegCloseKey(Create(key, L"zrocrmenu64"));
  RegCloseKey(Create(key, L"other\\deeper"));
  SetText(key, L"\u4E2D\U0001F600", L"abc");
  DWORD number = 1;
  ASSERT_EQ(RegSetValueExW(key, L"n", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), 4), ERROR_SUCCESS);
  // The longest value name is U+4E2D plus a surrogate pair, 3 units. The largest value is "abc"
  // with its terminator, 4 x 2 = 8 bytes, against 4 bytes for the number.
  DWORD longestKey = 0, longestValueName = 0, largestValue = 0;
  ASSERT_EQ(RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subKeys, &longestKey, nullptr, &values,
                             &longestValueName, &largestValue, nullptr, nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(subKeys, 2u) << "children only, not their children";
  EXPECT_EQ(longestKey, 11u);
  EXPECT_EQ(values, 2u);
  EXPECT_EQ(longestValueName, 3u) << "a character beyond the BMP counts two";
  EXPECT_EQ(largestValue, 8u);

  RegCloseKey(key);
  EXPECT_EQ(RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, nullptr, nullptr, nullptr,
                             nullptr, nullptr),
            ERROR_INVALID_HANDLE);
  EXPECT_EQ(RegistryTreeFile(HKEY_CLASSES_ROOT), NarrowPath(L"zrocr-registry/HKEY_CLASSES_ROOT.reg"));
  EXPECT_TRUE(std::filesystem::exists(RegistryTreeFile(HKEY_CLASSES_ROOT)));
}

TEST_F(Registry, FaultHookFailsOperationsWithoutChangingAnything) {
  // The hook sees the operation name and the key path. Any result other than ERROR_SUCCESS becomes
  // the result of the call, so only creations below a "\Broken" component fail here.
  SetRegistryFaultHookForTesting([](const std::wstring& operation, const std::wstring& path) -> LONG {
    return operation == L"create" && path.find(L"\\Broken") != std::wstring::npos ? ERROR_ACCESS_DENIED : ERROR_SUCCESS;
  });
  HKEY key = nullptr;
  EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Broken", 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
            ERROR_ACCESS_DENIED);
  // The hook lets opens through, so this error comes from the tree itself and shows that the
  // refused creation left no key behind.
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Broken", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
  RegCloseKey(Create(HKEY_CURRENT_USER, L"Software\\Fine"));
}

TEST_F(Registry, DamagedLinesLoseOnlyThemselves) {
  // The tree file is written before the first registry call of this test, so the folder that the
  // registry would otherwise make has to be created by hand.
  std::filesystem::create_directories(NarrowPath(L"zrocr-registry"));
  // A bracketed line of quoted names starts a key, and the lines after it have the form
  // "name"=type:data, where type 1 is text and 4 is a number. Each fault is of another kind: no
  // syntax at all, digits that are not hexadecimal, a missing end quote, an unclosed header.
  WriteFileBytes(NarrowPath(L"zrocr-registry/HKEY_CURRENT_USER.reg"),
                 "garbage\n[\"Software\" \"A\"]\n\"Good\"=1:\"yes\"\n\"Bad\"=4:zz\n\"Half\"=1:\"no end\n[\"unclosed\"\n"
                 "\"Orphan\"=1:\"x\"\n[\"Software\" \"B\"]\n");
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\A", 0, KEY_READ, &key), ERROR_SUCCESS);
  EXPECT_EQ(QueryText(key, L"Good"), L"yes");
  DWORD size = 0;
  EXPECT_EQ(RegQueryValueExW(key, L"Bad", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
  // Orphan follows the unclosed header. It must not slip into A, the last key that was read
  // properly.
  EXPECT_EQ(RegQueryValueExW(key, L"Orphan", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
  RegCloseKey(key);
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\B", 0, KEY_READ, &key), ERROR_SUCCESS);
  RegCloseKey(key);
}

}  // namespace
