/*
 * Checks reading and writing of INI files through the Windows profile functions, down to the exact
 * bytes on disk. Each test has its own main.ini in a temporary folder; it either writes raw bytes
 * and reads them through the functions, or the other way round. The file holds text in the ANSI
 * code page, so some names and values use characters whose second byte looks like "\" or "]".
 * Later tests cover buffers that are too small, replacement of the whole file on a write, and
 * several threads and processes writing at once.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <thread>
#include <vector>

#include "TestSupport.h"
#include "platform/codepage.h"
#include "platform/lasterror.h"
#include "platform/profile.h"

namespace {

class Profile : public TempFolderTest {
 protected:
  // Returns the value as text, or "none" when the section or key is missing. Values longer than
  // 255 characters would be cut by the buffer.
  std::wstring Read(const wchar_t* section, const wchar_t* key, const wchar_t* fallback = L"none") {
    wchar_t buffer[256];
    GetPrivateProfileStringW(section, key, fallback, buffer, 256, file_.c_str());
    return buffer;
  }
  void SetUp() override {
    TempFolderTest::SetUp();
    file_ = Path(L"main.ini");
  }
  std::wstring file_;
};

TEST_F(Profile, NamesMatchWithoutCaseAndValuesKeepTheirs) {
  // Blanks around the name and the value are dropped on reading, while quotes protect the blanks
  // inside them and are themselves removed.
  WriteFileBytes(WideToUtf8(file_), "[Window]\r\nLeft = 10 \r\nTitle=Hello World\r\nQuoted=\"  spaced  \"\r\n");
  EXPECT_EQ(Read(L"window", L"LEFT"), L"10");
  EXPECT_EQ(Read(L"WINDOW", L"title"), L"Hello World");
  EXPECT_EQ(Read(L"Window", L"Quoted"), L"  spaced  ");
  // Trailing blanks are dropped from the fallback as well.
  EXPECT_EQ(Read(L"Window", L"Missing", L"fallback  "), L"fallback");
  EXPECT_EQ(Read(L"Other", L"Left"), L"none");

  // The matching line is replaced as a whole: the key takes the caller's spelling and "Left = 10 "
  // becomes "left=20". The section header and the other lines keep theirs.
  ASSERT_TRUE(WritePrivateProfileStringW(L"WINDOW", L"left", L"20", file_.c_str()));
  EXPECT_EQ(ReadFileBytes(WideToUtf8(file_)),
            "[Window]\r\nleft=20\r\nTitle=Hello World\r\nQuoted=\"  spaced  \"\r\n");
}

TEST_F(Profile, IntegersTakeLeadingDigits) {
  WriteFileBytes(WideToUtf8(file_), "[n]\nplain=42\nsuffix=12abc\nword=abc\nempty=\nnegative=-5\nhex=0x1F\nspaced=  7\n");
  struct Case {
    const wchar_t* key;
    UINT expected;
  };
  // A value that does not start with a number gives 0, and the default 99 is used just for an
  // empty or missing one. "12abc" stops at 12, "0x1F" is read as hexadecimal 31, and -5 comes back
  // as its unsigned equivalent.
  const Case cases[] = {{L"plain", 42},  {L"suffix", 12},           {L"word", 0},  {L"empty", 99},
                        {L"missing", 99}, {L"negative", UINT(-5)}, {L"hex", 31}, {L"spaced", 7}};
  for (const auto& c : cases) {
    SCOPED_TRACE(WideToUtf8(c.key));
    EXPECT_EQ(GetPrivateProfileIntW(L"N", c.key, 99, file_.c_str()), c.expected);
  }
  EXPECT_EQ(GetPrivateProfileIntW(L"n", L"plain", 99, Path(L"missing.ini").c_str()), 99u);
}

TEST_F(Profile, WritesCreateUpdateAndDelete) {
  ASSERT_FALSE(std::filesystem::exists(WideToUtf8(file_)));
  ASSERT_TRUE(WritePrivateProfileStringW(L"History", L"Count", L"1", file_.c_str()));
  ASSERT_TRUE(WritePrivateProfileStringW(L"Rect", L"Left", L"5", file_.c_str()));
  // The section is found despite its case, and the new key goes to the end of that section, before
  // [Rect], not to the end of the file.
  ASSERT_TRUE(WritePrivateProfileStringW(L"history", L"Item0", L"\u4E2D\u6587", file_.c_str()));
  EXPECT_EQ(ReadFileBytes(WideToUtf8(file_)), "[History]\r\nCount=1\r\nItem0=\xD6\xD0\xCE\xC4\r\n[Rect]\r\nLeft=5\r\n");

  // A null value deletes the key; a null key, as below, deletes the section with its header.
  ASSERT_TRUE(WritePrivateProfileStringW(L"History", L"Count", nullptr, file_.c_str()));
  EXPECT_EQ(Read(L"History", L"Count"), L"none");
  EXPECT_EQ(Read(L"History", L"Item0"), L"\u4E2D\u6587");
  ASSERT_TRUE(WritePrivateProfileStringW(L"HISTORY", nullptr, nullptr, file_.c_str()));
  EXPECT_EQ(ReadFileBytes(WideToUtf8(file_)), "[Rect]\r\nLeft=5\r\n");
  EXPECT_TRUE(WritePrivateProfileStringW(L"Gone", L"Key", nullptr, file_.c_str())) << "deleting nothing succeeds";

  // The file is created when missing, but its folder is not.
  EXPECT_FALSE(WritePrivateProfileStringW(L"a", L"b", L"c", Path(L"no/such/folder.ini").c_str()));

  // Text that cannot read back as written is refused, so it cannot make up keys.
  const std::string before = ReadFileBytes(WideToUtf8(file_));
  // The line break would turn one value into a new section with a key of its own. An "=" in a key
  // or a "]" in a section name would likewise be read back split at the wrong place.
  EXPECT_FALSE(WritePrivateProfileStringW(L"Rect", L"Path", L"/x\r\n[Evil]\r\nRun=1", file_.c_str()));
  EXPECT_FALSE(WritePrivateProfileStringW(L"Rect", L"a=b", L"1", file_.c_str()));
  EXPECT_FALSE(WritePrivateProfileStringW(L"Re]ct", L"a", L"1", file_.c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(ReadFileBytes(WideToUtf8(file_)), before);
}

TEST_F(Profile, AnsiFormsUseTheAnsiCodePage) {
  const std::string file = WideToAnsi(file_);
  // The second bytes 5C and 5D are "\" and "]" in ASCII, so text handled byte by byte could be
  // damaged here.
  ASSERT_TRUE(WritePrivateProfileStringA("\xD6\xD0", "key", "\x81\x5C\x81\x5D", file.c_str()));  // 中 / 乗乚
  EXPECT_EQ(Read(L"\u4E2D", L"key"), L"\u4E57\u4E5A");
  char buffer[16];
  // Counted in bytes without the null: two characters of two bytes each.
  EXPECT_EQ(GetPrivateProfileStringA("\xD6\xD0", "KEY", "", buffer, sizeof(buffer), file.c_str()), 4u);
  EXPECT_STREQ(buffer, "\x81\x5C\x81\x5D");
  // Truncated to the buffer, terminated.
  EXPECT_EQ(GetPrivateProfileStringA("\xD6\xD0", "key", "", buffer, 3, file.c_str()), 2u);
  // Size 3 leaves 2 bytes beside the null, which is exactly the first character.
  EXPECT_STREQ(buffer, "\x81\x5C");
}

TEST_F(Profile, GarbageIsToleratedAndKeptOnRewrite) {
  // Binary junk, a header without its bracket, entries before any section, a GBK
  // section name whose second byte is "]", a comment and lines without "=".
  const std::string garbage =
      "orphan=1\n\x01\x02\xFF\xFE junk\n[unclosed\n[\x81\x5D]\nkey=\x81\x5C\n; comment=x\nno equals\n\n[last]\nk=v";
  WriteFileBytes(WideToUtf8(file_), garbage);
  // The header is [81 5D]: its name must not end at the 5D byte, which would leave half a
  // character.
  EXPECT_EQ(Read(L"\u4E5A", L"key"), L"\u4E57");
  EXPECT_EQ(Read(L"\u4E5A", L"; comment"), L"none");
  EXPECT_EQ(Read(L"last", L"k"), L"v");
  EXPECT_EQ(Read(L"unclosed", L"key"), L"none");

  // The new line goes after the section's last line with text and before the blank one. It ends in
  // a bare line feed like the rest of this file, and everything else, including the last line
  // without a line end, stays byte for byte.
  ASSERT_TRUE(WritePrivateProfileStringW(L"\u4E5A", L"new", L"2", file_.c_str()));
  EXPECT_EQ(ReadFileBytes(WideToUtf8(file_)),
            "orphan=1\n\x01\x02\xFF\xFE junk\n[unclosed\n[\x81\x5D]\nkey=\x81\x5C\n; comment=x\nno equals\nnew=2\n\n"
            "[last]\nk=v");
}

TEST_F(Profile, ListsSectionsKeysAndLines) {
  WriteFileBytes(WideToUtf8(file_), "[a]\nx=1\ny=2\n[b]\n[c]\nz=3\n");
  wchar_t buffer[64];
  // The count takes in the null after each name but not the one that closes the list: three names
  // of one letter give 6, and the comparison below reads 7 to include it.
  EXPECT_EQ(GetPrivateProfileSectionNamesW(buffer, 64, file_.c_str()), 6u);
  EXPECT_EQ(std::wstring(buffer, 7), std::wstring(L"a\0b\0c\0", 7));
  // A null key asks for the section's key names instead of a value.
  EXPECT_EQ(GetPrivateProfileStringW(L"a", nullptr, L"", buffer, 64, file_.c_str()), 4u);
  EXPECT_EQ(std::wstring(buffer, 5), std::wstring(L"x\0y\0", 5));
  EXPECT_EQ(GetPrivateProfileSectionW(L"A", buffer, 64, file_.c_str()), 8u);
  EXPECT_EQ(std::wstring(buffer, 9), std::wstring(L"x=1\0y=2\0", 9));
  // A list cut short still ends in two nulls and reports size - 2.
  wchar_t small[5];
  // "x=1" takes 3 of the 5 places and the two nulls take the rest, so nothing of "y=2" is left.
  EXPECT_EQ(GetPrivateProfileSectionW(L"a", small, 5, file_.c_str()), 3u);
  EXPECT_EQ(std::wstring(small, 5), std::wstring(L"x=1\0\0", 5));

  // The list needs two nulls at its end: one is written out, the literal adds the other. The new
  // lines replace the old ones, so x is gone.
  ASSERT_TRUE(WritePrivateProfileSectionW(L"a", L"k=v\0", file_.c_str()));
  EXPECT_EQ(Read(L"a", L"x"), L"none");
  EXPECT_EQ(Read(L"a", L"k"), L"v");
}

// Lists whose earlier items fill the buffer to exactly size - 1 left no room for the
// next one; each call must still stay inside the buffer and end it in two nulls.
TEST_F(Profile, ListsCutShortStayInsideTheBuffer) {
  WriteFileBytes(WideToUtf8(file_), "[abc]\nk=v\nlong=value\n[xyz]\nkk=1\n");
  struct Case {
    const char* call;
    DWORD size;
  };
  // "abc" with its null takes 4 places, exactly size - 1 for size 5. The result must then be "abc"
  // and two nulls, with a count of 3. At size 8 the names are cut to "abc", a null and "xy", a
  // count of 6. Size 2 leaves room for the two nulls alone.
  const Case cases[] = {{"names", 5}, {"names", 4}, {"names", 8}, {"section", 5}, {"section", 4},
                        {"keys", 3},  {"keys", 2},  {"names", 2}, {"keys", 6}};
  constexpr wchar_t kSentinel = 0x5A5A;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.call) + " size " + std::to_string(c.size));
    // The 16 extra elements lie beyond the size passed to the call, so an overrun lands in memory
    // the test owns and can inspect.
    std::vector<wchar_t> wide(c.size + 16, kSentinel);
    std::vector<char> ansi(c.size + 16, 0x5A);
    DWORD wideCount = 0, ansiCount = 0;
    if (std::string(c.call) == "names") {
      wideCount = GetPrivateProfileSectionNamesW(wide.data(), c.size, file_.c_str());
      ansiCount = GetPrivateProfileSectionNamesA(ansi.data(), c.size, WideToUtf8(file_).c_str());
    } else if (std::string(c.call) == "section") {
      wideCount = GetPrivateProfileSectionW(L"abc", wide.data(), c.size, file_.c_str());
      ansiCount = GetPrivateProfileSectionA("abc", ansi.data(), c.size, WideToUtf8(file_).c_str());
    } else {
      wideCount = GetPrivateProfileStringW(L"abc", nullptr, L"", wide.data(), c.size, file_.c_str());
      ansiCount = GetPrivateProfileStringA("abc", nullptr, "", ansi.data(), c.size, WideToUtf8(file_).c_str());
    }
    // One formula serves both forms because the names here are plain ASCII, one byte to a
    // character.
    EXPECT_EQ(wideCount, c.size - 2);
    EXPECT_EQ(ansiCount, c.size - 2);
    for (size_t i = c.size; i < wide.size(); ++i) ASSERT_EQ(wide[i], kSentinel) << "written past the end at " << i;
    for (size_t i = c.size; i < ansi.size(); ++i) ASSERT_EQ(ansi[i], 0x5A) << "written past the end at " << i;
    EXPECT_EQ(wide[c.size - 1], 0);
    EXPECT_EQ(wide[c.size - 2], 0);
    EXPECT_EQ(ansi[c.size - 1], 0);
  }
}

TEST_F(Profile, EachWriteReplacesTheFileWhole) {
  ASSERT_TRUE(WritePrivateProfileStringW(L"s", L"k", L"1", file_.c_str()));
  struct stat before {};
  stat(WideToUtf8(file_).c_str(), &before);
  ASSERT_TRUE(WritePrivateProfileStringW(L"s", L"k", L"2", file_.c_str()));
  struct stat after {};
  stat(WideToUtf8(file_).c_str(), &after);
  // The earlier file still exists while its replacement is written, so the two cannot share an
  // inode number.
  EXPECT_NE(before.st_ino, after.st_ino) << "a new file was renamed into place";
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(WideToUtf8(folder_)), {}), 1) << "no temp file left";
  // A value written again as it stands leaves the file as it is; another value does not.
  for (const wchar_t* value : {L"2", L"2 ", L"3"}) {
    struct stat again {};
    // Section and key are spelled in the other case on purpose: with the value "2" unchanged, that
    // difference alone must not cause a rewrite. "2 " does cause one, although it would read back
    // as "2".
    ASSERT_TRUE(WritePrivateProfileStringW(L"S", L"K", value, file_.c_str()));
    stat(WideToUtf8(file_).c_str(), &again);
    EXPECT_EQ(again.st_ino == after.st_ino, std::wstring(value) == L"2") << testing::PrintToString(std::wstring(value));
    // The next value is compared with the file as this round left it, not with the first one.
    after = again;
  }
  EXPECT_EQ(Read(L"s", L"k"), L"3");
}

TEST_F(Profile, ConcurrentWritersFromThreadsAndProcessesLoseNothing) {
  constexpr int kKeys = 40;
  // Each call reads, changes and replaces the whole file, so a writer working from an old copy
  // would wipe out keys that others have just added. Every writer uses its own prefix, so no two
  // write the same key.
  auto writeKeys = [this](const std::wstring& prefix) {
    for (int i = 0; i < kKeys; ++i)
      WritePrivateProfileStringW(L"s", (prefix + std::to_wstring(i)).c_str(), L"1", file_.c_str());
  };
  // Forked before the threads start: a child gets just the forking thread, and a lock held by
  // another at that moment would stay locked in it for good.
  pid_t child = fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    writeKeys(L"process");
    // Ends the child at once, so that it neither returns into the test runner nor tears down the
    // fixture the parent is still using.
    _exit(0);
  }
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) threads.emplace_back([&, t] { writeKeys(L"thread" + std::to_wstring(t) + L"-"); });
  for (auto& thread : threads) thread.join();
  int status = 0;
  // The child must have finished before the keys are counted, or its late ones would look lost.
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));

  std::vector<std::wstring> prefixes = {L"process"};
  for (int t = 0; t < 4; ++t) prefixes.push_back(L"thread" + std::to_wstring(t) + L"-");
  // Five writers with 40 keys each make 200 keys. A lost key reads as the default 0, differs from
  // 1 and adds one to the count.
  int missing = 0;
  for (const auto& prefix : prefixes)
    for (int i = 0; i < kKeys; ++i) missing += GetPrivateProfileIntW(L"s", (prefix + std::to_wstring(i)).c_str(), 0, file_.c_str()) != 1;
  EXPECT_EQ(missing, 0);
}

}  // namespace
