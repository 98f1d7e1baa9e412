// The updater's path helpers and file routines on a private scratch folder.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "FileRoutines.h"
#include "TestSupport.h"
#include "platform/codepage.h"

namespace {

using namespace updater_test;

// Checks the path helpers against tables of literal paths, and the file routines against real
// files in a scratch folder. The table tests never touch the disk. Each FileRoutines case gets a
// fixture with its own folder, sets files up with WriteText, passes wide paths from Path() or
// narrow ones to the routine, and mostly checks the disk or the text read as well as the return
// value.
struct PathCase {
  const wchar_t* path;
  const wchar_t* extension;
  const wchar_t* name;
  const wchar_t* folder;
};

TEST(PathHelpers, TakePathsApart) {
  const PathCase cases[] = {
      {L"/opt/zrocr/Update.ZIP", L"ZIP", L"Update.ZIP", L"/opt/zrocr"},
      {L"C:\\Program Files\\zrocr\\ZROCR.exe", L"exe", L"ZROCR.exe", L"C:\\Program Files\\zrocr"},
      {L"https://host/paypage/zrocr/u.zip", L"zip", L"u.zip", L"https://host/paypage/zrocr"},
      {L"README", L"README", L"README", L"README"},
      {L"dir/noext", L"dir/noext", L"noext", L"dir"},
      {L"a.b/c", L"b/c", L"c", L"a.b"},
      {L"", L"", L"", L""},
  };
  for (const auto& c : cases) {
    // The extension is whatever follows the last dot of the whole path, even across a separator,
    // so "a.b/c" gives "b/c". Without a dot the whole input comes back.
    EXPECT_EQ(GetFileExt(c.path), c.extension) << c.path;
    EXPECT_EQ(GetFileNameFromPath(c.path), c.name) << c.path;
    // The folder comes without its trailing separator, and a path with no separator is returned
    // unchanged: "README" is its own folder.
    EXPECT_EQ(GetFolderFromPath(c.path), c.folder) << c.path;
  }
}

TEST(PathHelpers, SplitPath) {
  // Unlike GetFolderFromPath, SplitPath keeps the separator on the folder, so folder plus name
  // gives the path back. A path ending in a separator succeeds with an empty name; only the empty
  // path fails.
  struct {
    const wchar_t* path;
    bool ok;
    const wchar_t* folder;
    const wchar_t* name;
  } const cases[] = {{L"/opt/zrocr/ZROCR", true, L"/opt/zrocr/", L"ZROCR"},
                     {L"C:\\dir\\a.txt", true, L"C:\\dir\\", L"a.txt"},
                     {L"a.txt", true, L"", L"a.txt"},
                     {L"/opt/dir/", true, L"/opt/dir/", L""},
                     {L"", false, L"", L""}};
  for (const auto& c : cases) {
    std::wstring folder, name;
    EXPECT_EQ(SplitPath(c.path, folder, name), c.ok) << c.path;
    EXPECT_EQ(folder, c.folder) << c.path;
    EXPECT_EQ(name, c.name) << c.path;
  }
}

TEST(ReplaceAll, CountsAndDoesNotRescan) {
  // The count is of matches in the original text. Replacing "a" by "aa" in "aaa" gives 3 and six
  // letters, where rescanning would never end; "aabb" becomes "abb", whose newly formed "ab" is
  // left alone. An empty search text matches nothing.
  struct {
    const wchar_t* what;
    const wchar_t* by;
    const wchar_t* text;
    int count;
    const wchar_t* result;
  } const cases[] = {{L"/", L"\\", L"dir/sub/a.txt", 2, L"dir\\sub\\a.txt"},
                     {L"a", L"aa", L"aaa", 3, L"aaaaaa"},
                     {L"ab", L"b", L"aabb", 1, L"abb"},
                     {L"x", L"y", L"abc", 0, L"abc"},
                     {L"", L"y", L"abc", 0, L"abc"}};
  for (const auto& c : cases) {
    std::wstring text = c.text;
    EXPECT_EQ(ReplaceAll(c.what, c.by, text), c.count) << c.text;
    EXPECT_EQ(text, c.result) << c.text;
  }
}

class FileRoutines : public testing::Test {
 protected:
  std::wstring Path(const char* name) const { return Utf8ToWide((folder_.path() / name).string()); }
  TempFolder folder_;
};

TEST_F(FileRoutines, PathExists) {
  WriteText(folder_.path() / "file", "x");
  // The second argument asks for a folder when true, so an existing file fails that check.
  EXPECT_TRUE(PathExists(Path("file"), false));
  EXPECT_FALSE(PathExists(Path("file"), true));
  EXPECT_TRUE(PathExists(Utf8ToWide(folder_.path().string()), true));
  EXPECT_FALSE(PathExists(Path("missing"), false));
}

TEST_F(FileRoutines, ReadWholeFile) {
  // The old content shows that reading an empty file clears the string instead of leaving it as it
  // was.
  std::string text = "old";
  EXPECT_FALSE(ReadWholeFile((folder_.path() / "missing").string(), text));
  WriteText(folder_.path() / "empty", "");
  EXPECT_TRUE(ReadWholeFile((folder_.path() / "empty").string(), text));
  EXPECT_TRUE(text.empty());
  // The length of 6 is given because the literal holds a NUL, which would otherwise end the string
  // after "a".
  std::string binary("a\0b\r\n\xff", 6);
  WriteText(folder_.path() / "binary", binary);
  EXPECT_TRUE(ReadWholeFile((folder_.path() / "binary").string(), text));
  EXPECT_EQ(text, binary);
}

TEST_F(FileRoutines, ForceDeleteFile) {
  EXPECT_FALSE(ForceDeleteFile(Path("missing"), true));
  WriteText(folder_.path() / "plain", "x");
  EXPECT_TRUE(ForceDeleteFile(Path("plain"), true));
  EXPECT_FALSE(fs::exists(folder_.path() / "plain"));
  WriteText(folder_.path() / "readonly", "x");
  fs::permissions(folder_.path() / "readonly", fs::perms::owner_read, fs::perm_options::replace);
  EXPECT_TRUE(ForceDeleteFile(Path("readonly"), true));
  EXPECT_FALSE(fs::exists(folder_.path() / "readonly"));
}

// A file that cannot be removed where it stands keeps its place and is reported.
TEST_F(FileRoutines, ForceDeleteFileInALockedFolderFails) {
  if (geteuid() == 0) GTEST_SKIP() << "root ignores folder permissions";
  fs::create_directories(folder_.path() / "locked");
  WriteText(folder_.path() / "locked" / "a", "x");
  // Without write permission the entry cannot be removed, while read and execute still let the
  // exists check below reach it.
  fs::permissions(folder_.path() / "locked", fs::perms::owner_read | fs::perms::owner_exec, fs::perm_options::replace);
  EXPECT_FALSE(ForceDeleteFile(Path("locked/a"), true));
  EXPECT_TRUE(fs::exists(folder_.path() / "locked" / "a"));
  fs::permissions(folder_.path() / "locked", fs::perms::owner_all, fs::perm_options::replace);
}

// The file is moved aside under "<hex tick>_name" and its place is free at once.
TEST_F(FileRoutines, DelayDeleteFileFreesThePath) {
  WriteText(folder_.path() / "busy.bin", "x");
  EXPECT_TRUE(DelayDeleteFile(Path("busy.bin")));
  EXPECT_FALSE(fs::exists(folder_.path() / "busy.bin"));
  // An empty folder shows that the file was not merely renamed beside its old place.
  EXPECT_TRUE(fs::is_empty(folder_.path()));
  EXPECT_FALSE(DelayDeleteFile(Path("missing")));
}

TEST_F(FileRoutines, ReplaceFileWhole) {
  WriteText(folder_.path() / "new", "new content");
  WriteText(folder_.path() / "target", "old content");
  EXPECT_EQ(ReplaceFileWhole(Path("new"), Path("target")), 0);
  EXPECT_EQ(ReadText(folder_.path() / "target"), "new content");
  // The source is used again here, so the first replacement must have copied it, not moved it.
  EXPECT_EQ(ReplaceFileWhole(Path("new"), Path("fresh")), 0);
  EXPECT_EQ(ReadText(folder_.path() / "fresh"), "new content");
  // A replaced program keeps its execute permission.
  fs::permissions(folder_.path() / "target", fs::perms::owner_all, fs::perm_options::replace);
  EXPECT_EQ(ReplaceFileWhole(Path("new"), Path("target")), 0);
  EXPECT_EQ(fs::status(folder_.path() / "target").permissions(), fs::perms::owner_all);
  // An unreadable source leaves the old file whole and no temporary beside it.
  EXPECT_NE(ReplaceFileWhole(Path("missing"), Path("target")), 0);
  EXPECT_EQ(ReadText(folder_.path() / "target"), "new content");
  EXPECT_NE(ReplaceFileWhole(Path("new"), Path("nodir/target")), 0);
  std::size_t entries = std::distance(fs::directory_iterator(folder_.path()), fs::directory_iterator());
  // The three entries are "new", "target" and "fresh"; a leftover temporary or a created "nodir"
  // would raise the count.
  EXPECT_EQ(entries, 3u);
}

}  // namespace
