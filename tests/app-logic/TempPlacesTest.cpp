/*
 * Checks the temporary names and folders used for page pictures, the cache folder beside the
 * program and the MD5 text of a file. GetOutFile_PngName gives a path prefix inside a new
 * GUID-named folder under the session's own folder, so two calls for one source never meet. The
 * failure cases expect an empty string, which callers have to test for before using the path or
 * digest.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <sys/stat.h>

#include "PdfFixtures.h"
#include "common/Md5.h"
#include "platform/codepage.h"
#include "platform/paths.h"
#include "workflow/SessionTemp.h"
#include "workflow/TempPlaces.h"

using testing_support::TempFolder;
using testing_support::WriteFileBytes;

TEST(TempPlaces, GuidTextLowerCasesOnlyTheThirdGroup) {
  // The letters in each group show its case. The last eight bytes are split two and six: A0B1
  // closes the fourth group and C2D3E4F50617 is the fifth.
  const GUID guid{0x0A1B2C3D, 0xABCD, 0xEF01, {0xA0, 0xB1, 0xC2, 0xD3, 0xE4, 0xF5, 0x06, 0x17}};
  EXPECT_EQ(FormatGuidText(guid), L"{0A1B2C3D-ABCD-ef01-A0B1-C2D3E4F50617}");
  const GUID zero{};
  EXPECT_EQ(FormatGuidText(zero), L"{00000000-0000-0000-0000-000000000000}");

  const std::wregex form(L"\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9a-f]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}");
  const std::wstring first = GetNewGUID(), second = GetNewGUID();
  EXPECT_TRUE(std::regex_match(first, form)) << WideToUtf8(first);
  EXPECT_NE(first, second);
}

TEST(TempPlaces, EachPagePrefixHasAPrivateFolderOfItsOwn) {
  struct Case {
    const wchar_t* source;
    // The source's file name less its last four characters, plus an underscore. The cut does not
    // look for a dot: "scan.pdf" gives "scan_", and "README" gives "RE_".
    const wchar_t* nameEnd;
  };
  const Case cases[] = {
      {L"/docs/scan.pdf", L"/scan_"},
      {L"/docs/README", L"/RE_"},
      {L"C:\\docs\\a.b.png", L"/a.b_"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(WideToUtf8(c.source));
    const std::wstring first = GetOutFile_PngName(c.source);
    const std::wstring second = GetOutFile_PngName(c.source);
    ASSERT_FALSE(first.empty());
    EXPECT_NE(PathFolder(first), PathFolder(second));
    EXPECT_EQ(first.substr(first.size() - wcslen(c.nameEnd)), c.nameEnd);
    const std::wstring folder = PathFolder(first);
    // Inside this run's folder, which goes with the run.
    EXPECT_EQ(PathFolder(folder), SessionTempFolder() + L"/ZROCR");
    // A GUID in text form: 32 hex digits, 4 hyphens and 2 braces make 38 characters.
    EXPECT_EQ(PathFileName(folder).size(), 38u);
    EXPECT_TRUE(PathIsDirectoryW(folder.c_str()));
    // Only this user reaches the page files.
    struct stat info {};
    ASSERT_EQ(stat(WideToUtf8(GetPrivateTempFolder()).c_str(), &info), 0);
    // 077 covers the permission bits of group and others, and none of them may be set.
    EXPECT_EQ(info.st_mode & 077, 0u);
    DeleteFolderTree(folder);
    DeleteFolderTree(PathFolder(second));
  }
}

TEST(TempPlaces, CacheFolderIsCreatedBesideTheProgram) {
  TempFolder program;
  const std::wstring folder = Utf8ToWide(program.Path());
  EXPECT_EQ(GetMD5_SaveFilePath(folder), folder + L"/temp/");
  EXPECT_TRUE(PathIsDirectoryW((folder + L"/temp").c_str()));
  EXPECT_EQ(GetMD5_SaveFilePath(folder), folder + L"/temp/");  // existing: the same
  // A file in the way cannot become the folder.
  WriteFileBytes(program / "blocked", "");
  EXPECT_EQ(GetMD5_SaveFilePath(folder + L"/blocked"), L"");
}

TEST(TempPlaces, FileDigests) {
  TempFolder folder;
  WriteFileBytes(folder / "empty", "");
  EXPECT_EQ(GetFileMd5(Utf8ToWide(folder / "empty")), L"d41d8cd98f00b204e9800998ecf8427e");
  WriteFileBytes(folder / "名字.pdf", "abc");
  EXPECT_EQ(GetFileMd5(Utf8ToWide(folder / "名字.pdf")), L"900150983cd24fb0d6963f7d28e17f72");
  // Bytes across several 1024-byte reads give the digest of the same bytes in memory.
  std::string bytes;
  // The cast keeps the low byte, so zero bytes and values above 127 occur too. 5000 bytes make
  // four full reads of 1024 and a last one of 904.
  for (int i = 0; i < 5000; ++i) bytes += static_cast<char>(i * 7);
  WriteFileBytes(folder / "long", bytes);
  std::string expected = Md5OfString(bytes);
  // GetFileMd5 gives lower-case digits, so the expected text is brought to the same case before
  // comparing.
  for (char& c : expected) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  EXPECT_EQ(GetFileMd5(Utf8ToWide(folder / "long")), Utf8ToWide(expected));

  EXPECT_EQ(GetFileMd5(Utf8ToWide(folder / "missing")), L"");
  // A folder is treated like a missing file and has no digest.
  EXPECT_EQ(GetFileMd5(Utf8ToWide(folder.Path())), L"");
}
