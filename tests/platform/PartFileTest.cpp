// The one writer of whole files: content goes into a part file beside the file
// and replaces it only when committed; what is not committed, or cannot be made,
// leaves the folder as it was and says why.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "TestSupport.h"
#include "platform/codepage.h"
#include "platform/lasterror.h"
#include "platform/partfile.h"

namespace {

class PartFile : public TempFolderTest {
 protected:
  std::set<std::string> Names() const {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(WideToUtf8(folder_)))
      names.insert(entry.path().filename().string());
    return names;
  }
  unsigned ModeOf(const std::wstring& name) const {
    struct stat info {};
    stat(NarrowPath(name).c_str(), &info);
    return info.st_mode & 07777;
  }
};

TEST_F(PartFile, TheFileChangesOnlyWhenTheWholeContentIsCommitted) {
  const std::string out = NarrowPath(L"out.txt");
  WriteFileBytes(out, "earlier");
  chmod(out.c_str(), 0640);
  std::ifstream reader(out, std::ios::binary);  // someone reading the earlier content
  {
    CPartFile file(out);
    ASSERT_TRUE(file.Created());
    ASSERT_TRUE(file.Write("new "));
    ASSERT_TRUE(file.Write("content"));
    EXPECT_EQ(ReadFileBytes(out), "earlier") << "nothing shows before the commit";
    EXPECT_EQ(Names().size(), 2u);
    ASSERT_TRUE(file.Commit());
  }
  EXPECT_EQ(ReadFileBytes(out), "new content");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(reader), {}), "earlier") << "the earlier file was cut in place";
  EXPECT_EQ(ModeOf(L"out.txt"), 0640u) << "a replaced file keeps its mode";

  // Written by a library that is handed the part's path.
  {
    CPartFile file(Path(L"library.bin"), PartFileOptions{0600, true});
    std::ofstream(file.PartPath(), std::ios::binary) << "from a library";
    ASSERT_TRUE(file.Commit());
  }
  EXPECT_EQ(ReadFileBytes(NarrowPath(L"library.bin")), "from a library");
  EXPECT_EQ(ModeOf(L"library.bin") & 0077, 0u) << "a new file takes the mode asked for";

  // Abandoned halfway: the earlier file stays, and the part goes.
  {
    CPartFile file(out);
    ASSERT_TRUE(file.Write("cut off"));
  }
  EXPECT_EQ(ReadFileBytes(out), "new content");
  EXPECT_EQ(Names(), (std::set<std::string>{"out.txt", "library.bin"}));
}

// A file kept as a link (a dotfiles repository) stays a link: its target takes the
// content, and keeps its mode and owner.
TEST_F(PartFile, ALinkStaysALinkAndItsTargetKeepsModeAndOwner) {
  namespace fs = std::filesystem;
  const fs::path folder = NarrowPath(L"");
  fs::create_directories(folder / "dotfiles/sub");
  struct Case {
    const char* what;
    std::string link;
    std::string pointsTo;  // as the link holds it
    std::string target;    // the file that is written
    bool targetExists;
  };
  const Case cases[] = {
      {"absolute", "absolute.xml", (folder / "dotfiles/a.xml").string(), "dotfiles/a.xml", true},
      {"relative, into another folder", "relative.xml", "dotfiles/sub/../b.xml", "dotfiles/b.xml", true},
      {"a link to a link", "chain.xml", "absolute.xml", "dotfiles/a.xml", true},
      {"to no file yet", "dangling.xml", "dotfiles/new.xml", "dotfiles/new.xml", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path target = folder / c.target;
    if (c.targetExists && !fs::exists(target)) {
      WriteFileBytes(target.string(), "earlier");
      chmod(target.c_str(), 0600);
      // As root, the file can be someone else's; the writer then gives it back.
      if (geteuid() == 0) {
        ASSERT_EQ(chown(target.c_str(), 65534, 65534), 0);
      }
    }
    fs::create_symlink(c.pointsTo, folder / c.link);
    ASSERT_TRUE(WriteWholeFile((folder / c.link).string(), c.what));
    EXPECT_TRUE(fs::is_symlink(folder / c.link));
    EXPECT_EQ(fs::read_symlink(folder / c.link), c.pointsTo);
    EXPECT_EQ(ReadFileBytes(target.string()), c.what);
    struct stat info {};
    ASSERT_EQ(stat(target.c_str(), &info), 0);
    if (!c.targetExists) continue;
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    if (geteuid() == 0) {
      EXPECT_EQ(info.st_uid, 65534u);
    }
  }
  EXPECT_EQ(Names(), (std::set<std::string>{"dotfiles", "absolute.xml", "relative.xml", "chain.xml", "dangling.xml"}))
      << "no part file is left beside a link";

  fs::create_symlink("loop-b", folder / "loop-a");
  fs::create_symlink("loop-a", folder / "loop-b");
  EXPECT_FALSE(WriteWholeFile((folder / "loop-a").string(), "never")) << "links in a loop name no file";
  EXPECT_TRUE(fs::is_symlink(folder / "loop-a"));
}

TEST_F(PartFile, APlaceThatTakesNoFileSaysWhyAndLeavesNothing) {
  std::filesystem::create_directory(NarrowPath(L"taken.txt"));
  WriteFileBytes(NarrowPath(L"plain"), "a file, not a folder");
  struct Case {
    const char* what;
    std::wstring path;
    DWORD error;
  };
  const Case cases[] = {
      {"missing folder", Path(L"no/such/out.txt"), ERROR_PATH_NOT_FOUND},
      {"a file where the folder should be", Path(L"plain/out.txt"), ERROR_PATH_NOT_FOUND},
      {"the name taken by a folder", Path(L"taken.txt"), ERROR_ACCESS_DENIED},
      {"no name", L"", ERROR_INVALID_PARAMETER},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetLastError(0);
    EXPECT_FALSE(WriteWholeFile(c.path, "text"));
    EXPECT_EQ(GetLastError(), c.error);
  }
  EXPECT_EQ(Names(), (std::set<std::string>{"taken.txt", "plain"}));
}

}  // namespace
