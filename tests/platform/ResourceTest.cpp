/*
 * Checks lookup of embedded resources and of version records, both in the running program and in a
 * separately built test module. A resource is found by module, name and type, then loaded and
 * compared with the fixture file it was built from. The version tests read a module's record into
 * a buffer in two steps, size first and data second, and then query fields out of that buffer.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "TestSupport.h"
#include "platform/codepage.h"
#include "platform/lasterror.h"
#include "platform/module.h"
#include "platform/resource.h"

namespace {

// Read during static initialisation. A missing file gives an empty string, not an error, so the
// first test checks the size of 772 bytes before relying on the contents.
const std::string kFixture = ReadFileBytes(ZROCR_TEST_FIXTURES "/skin_archive.bin");

// The length comes from SizeofResource because the data is binary and may contain zero bytes,
// which would cut a C string short.
std::string ResourceBytes(HMODULE module, HRSRC resource) {
  auto* data = static_cast<const char*>(LockResource(LoadResource(module, resource)));
  return std::string(data, SizeofResource(module, resource));
}

TEST(Resource, EachModuleFindsItsOwnResourcesByTypeAndName) {
  ASSERT_EQ(kFixture.size(), 772u);
  HRSRC resource = FindResourceW(nullptr, MAKEINTRESOURCE(110), L"RES");
  ASSERT_NE(resource, nullptr);
  EXPECT_EQ(ResourceBytes(nullptr, resource), kFixture);
  EXPECT_EQ(FindResourceW(nullptr, L"#110", L"res"), resource) << "text forms of the same name and type";
  EXPECT_EQ(FindResourceA(GetModuleHandleW(nullptr), MAKEINTRESOURCEA(110), "RES"), resource);

  // An empty resource is still found: a non-null handle with size 0 differs from the null returned
  // for a missing one.
  HRSRC empty = FindResourceW(nullptr, MAKEINTRESOURCE(131), L"ZIP");
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(SizeofResource(nullptr, empty), 0u);

  // Clearing the error first makes sure the code read below was set by the failed lookup. The
  // program has type RES but no 111 in it, so the name is at fault; it has no DATA at all, so
  // there the type is.
  SetLastError(0);
  EXPECT_EQ(FindResourceW(nullptr, MAKEINTRESOURCE(111), L"RES"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
  EXPECT_EQ(FindResourceW(nullptr, MAKEINTRESOURCE(108), L"DATA"), nullptr) << "the module's resource is not the program's";
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_TYPE_NOT_FOUND));

  HMODULE module = LoadLibraryW(Utf8ToWide(ZROCR_TEST_MODULE).c_str());
  ASSERT_NE(module, nullptr);
  HRSRC data = FindResourceW(module, MAKEINTRESOURCE(108), L"DATA");
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(ResourceBytes(module, data), kFixture);
  EXPECT_EQ(FindResourceW(module, MAKEINTRESOURCE(110), L"RES"), nullptr);
  FreeLibrary(module);
}

class VersionInfo : public TempFolderTest {};

TEST_F(VersionInfo, ReadsTheRecordOfAModuleFile) {
  const std::wstring path = Utf8ToWide(ZROCR_TEST_MODULE);
  // Starts at 1 so that the check for 0 proves the call wrote to it.
  DWORD handle = 1;
  DWORD size = GetFileVersionInfoSizeW(path.c_str(), &handle);
  ASSERT_GT(size, 0u);
  EXPECT_EQ(handle, 0u);
  std::vector<char> block(size);
  // A buffer even one byte smaller than the reported size is refused, not filled in part.
  EXPECT_FALSE(GetFileVersionInfoW(path.c_str(), 0, size - 1, block.data()));
  ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, size, block.data()));

  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
  EXPECT_EQ(length, sizeof(VS_FIXEDFILEINFO));
  EXPECT_EQ(fixed->dwSignature, VS_FFI_SIGNATURE);
  EXPECT_EQ(fixed->dwFileVersionMS, (5u << 16) | 1u);
  EXPECT_EQ(fixed->dwFileVersionLS, (20u << 16) | 3u);
  EXPECT_EQ(fixed->dwFileType, VFT_DLL);

  DWORD* translation = nullptr;
  ASSERT_TRUE(VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation), &length));
  // The string table is named by language and code page, four hex digits each. The language sits
  // in the low word of the translation entry and the code page in the high word.
  wchar_t sub[64];
  swprintf(sub, 64, L"\\StringFileInfo\\%04x%04x\\CompanyName", LOWORD(*translation), HIWORD(*translation));
  wchar_t* text = nullptr;
  ASSERT_TRUE(VerQueryValueW(block.data(), sub, reinterpret_cast<void**>(&text), &length));
  EXPECT_STREQ(text, L"Test \"Maker\"");
  ASSERT_TRUE(VerQueryValueW(block.data(), L"\\StringFileInfo\\080404b0\\FileDescription", reinterpret_cast<void**>(&text), &length));
  EXPECT_STREQ(text, L"\u6D4B\u8BD5");
  ASSERT_TRUE(VerQueryValueW(block.data(), L"\\StringFileInfo\\080404b0\\FileVersion", reinterpret_cast<void**>(&text), &length));
  EXPECT_STREQ(text, L"5.1.20.3");
  EXPECT_FALSE(VerQueryValueW(block.data(), L"\\StringFileInfo\\080404b0\\Missing", reinterpret_cast<void**>(&text), &length));

  // Files without a record: the test program itself, a text file, a missing file.
  WriteFileBytes(NarrowPath(L"plain.txt"), "\x7F" "ELF but not really");
  // plain.txt begins with the four ELF magic bytes but has no usable header after them, so a
  // reader that checks only the magic would go astray. Its literal is split because "\x7FE" would
  // be read as one escape.
  for (const std::wstring& other : {GetModulePath(nullptr), Path(L"plain.txt"), Path(L"missing")}) {
    SCOPED_TRACE(WideToUtf8(other));
    EXPECT_EQ(GetFileVersionInfoSizeW(other.c_str(), nullptr), 0u);
  }
}

}  // namespace
