/*
 * Checks MFC-style file access and wildcard search against real files in a temporary folder. One
 * CFile object is opened, written, closed and reopened, so each open mode is judged by what the
 * previous step left in out.txt. Directory search runs through a CFileFind loop, and name matching
 * is then tested alone, without touching the disk.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "TestSupport.h"
#include "platform/cfile.h"
#include "platform/codepage.h"
#include "platform/paths.h"

namespace {

class MfcFiles : public TempFolderTest {};

TEST_F(MfcFiles, CFileOpensReadsAndWrites) {
  CFile file;
  CFileException error;
  EXPECT_FALSE(file.Open(Path(L"missing.txt").c_str(), CFile::modeRead | CFile::typeBinary, &error));
  EXPECT_EQ(error.m_cause, CFileException::fileNotFound);

  ASSERT_TRUE(file.Open(Path(L"out.txt").c_str(), CFile::modeCreate | CFile::modeWrite | CFile::typeBinary));
  EXPECT_TRUE(file.Write("line one\r\n", 10));
  EXPECT_EQ(file.GetLength(), 10u);
  EXPECT_EQ(file.GetFileName(), L"out.txt");
  file.Close();

  // modeNoTruncate makes modeCreate keep an existing file: the 10 bytes already there plus the 3
  // appended give the 13 read back below.
  ASSERT_TRUE(file.Open(Path(L"out.txt").c_str(), CFile::modeCreate | CFile::modeNoTruncate | CFile::modeReadWrite));
  file.SeekToEnd();
  EXPECT_TRUE(file.Write("two", 3));
  file.SeekToBegin();
  char buffer[32] = {};
  EXPECT_EQ(file.Read(buffer, sizeof(buffer)), 13u);
  EXPECT_STREQ(buffer, "line one\r\ntwo");
  file.Close();

  ASSERT_TRUE(file.Open(Path(L"out.txt").c_str(), CFile::modeCreate | CFile::modeWrite));
  EXPECT_EQ(file.GetLength(), 0u) << "modeCreate alone truncates";
}

TEST_F(MfcFiles, CFileFindWalksMatchesWithTheMfcLoop) {
  for (const char* name : {"b.JPG", "a.jpg", "c.png", "noext"}) WriteFileBytes(NarrowPath(Utf8ToWide(name)), "x");
  std::filesystem::create_directory(NarrowPath(L"sub.jpg"));

  auto collect = [&](const std::wstring& pattern) {
    std::vector<std::wstring> names;
    CFileFind finder;
    // FindNextFile makes a match current and tells whether another follows, so it must run before
    // the getters, and it returns FALSE while the last match still has to be handled.
    for (BOOL more = finder.FindFile(pattern.c_str()); more;) {
      more = finder.FindNextFile();
      if (finder.IsDots()) continue;
      names.push_back(finder.GetFileName().str() + (finder.IsDirectory() ? L"/" : L""));
      EXPECT_EQ(finder.GetFilePath(), PathJoin(folder_, finder.GetFileName().str()).c_str());
    }
    return names;
  };
  // "\" works as a separator; case does not matter; the last match is not lost.
  EXPECT_EQ(collect(folder_ + L"\\*.jpg"), (std::vector<std::wstring>{L"a.jpg", L"b.JPG", L"sub.jpg/"}));
  // The pattern *.* also matches a name without a dot: noext is counted with the three other files
  // and the folder.
  EXPECT_EQ(collect(folder_ + L"/*.*").size(), 5u);
  EXPECT_EQ(collect(folder_ + L"/?.png"), std::vector<std::wstring>{L"c.png"});
  EXPECT_TRUE(collect(folder_ + L"/*.gif").empty());
  EXPECT_TRUE(collect(Path(L"missing/*")).empty());

  CFileFind dots;
  ASSERT_TRUE(dots.FindFile((folder_ + L"/*").c_str()));
  dots.FindNextFile();
  EXPECT_TRUE(dots.IsDots()) << "\".\" comes first, as on Windows";
}

TEST(Wildcard, MatchesLikeWindows) {
  struct Case {
    const wchar_t* name;
    const wchar_t* pattern;
    bool matches;
  };
  // A question mark takes exactly one character, so ac fails against a?c, while a star may match
  // nothing.
  const Case cases[] = {{L"a.txt", L"*.TXT", true}, {L"a.txt.bak", L"*.txt", false}, {L"abc", L"a?c", true},
                        {L"ac", L"a?c", false},      {L"x", L"*", true},              {L"", L"*", true},
                        {L"a.b.c", L"*.b.*", true}};
  for (const auto& c : cases) EXPECT_EQ(MatchesWildcard(c.name, c.pattern), c.matches) << WideToUtf8(c.name);
}

}  // namespace
