// Where main.ini goes: the first of the current folder, the library's folder and the
// user's own folders that accepts a write, never a place outside them; and the folder
// probe, which must never delete a test.ini it did not create.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "IniPlacement.h"
#include "TempFolder.h"
#include "TestFiles.h"

namespace {

using Talk2Svr::ChooseIniPath;
using Talk2Svr::FindWritableIniFolder;
using Talk2Svr::IniPlacementInputs;

TEST(IniPlacementTest, TakesTheFirstPlaceThatAcceptsAWrite) {
  TempFolder temp;
  const std::string current = temp.path() + "/current";
  const std::string own = temp.path() + "/own";
  const std::string user = temp.path() + "/user";
  for (const auto& folder : {current, own, user}) std::filesystem::create_directory(folder);
  std::ofstream(own + "/main.ini") << "[uinfo]\nmid=X\n";
  const std::string unwritable = Unwritable(temp.path());

  struct Case {
    const char* name;
    std::string currentFolder;
    std::string ownFolder;  // with its separator
    std::string expected;
  };
  const Case cases[] = {
      {"current folder first, even if the library's folder holds one", current, own + "/", current + "/main.ini"},
      {"a current folder given with its separator", current + "/", own + "/", current + "/main.ini"},
      {"library folder when the current one is not writable", unwritable, own + "/", own + "/main.ini"},
      {"a folder of the user's when neither is writable", unwritable, unwritable + "/", user + "/main.ini"},
      // Nothing of ours takes a write: the library's folder stays named, and nothing is
      // written anywhere else (a full disk once sent main.ini to the root).
      {"no folder takes a write", unwritable, unwritable + "/", unwritable + "/main.ini"},
  };
  for (const auto& c : cases) {
    IniPlacementInputs inputs;
    inputs.currentFolder = Wide(c.currentFolder);
    inputs.ownModuleFolder = Wide(c.ownFolder);
    const bool userWritable = std::string(c.name) != "no folder takes a write";
    inputs.findWritableFolder = [&] { return FindWritableIniFolder({Wide(userWritable ? user : unwritable)}); };
    EXPECT_EQ(ChooseIniPath(inputs), c.expected) << c.name;
  }
  EXPECT_EQ(ReadFile(current + "/main.ini").find("[test]"), 0u);
  EXPECT_NE(ReadFile(own + "/main.ini").find("mid=X"), std::string::npos);
}

TEST(IniPlacementTest, FolderProbeLeavesNoTestFileAndSparesAForeignOne) {
  TempFolder temp;
  const std::string unwritable = Unwritable(temp.path());
  const std::string user = temp.path() + "/user";
  const std::string foreign = temp.path() + "/foreign";
  for (const auto& folder : {user, foreign}) std::filesystem::create_directory(folder);
  std::ofstream(foreign + "/test.ini") << "[mine]\nkeep=1\n";

  EXPECT_EQ(FindWritableIniFolder({Wide(unwritable), Wide(user + "/")}), Wide(user));
  EXPECT_TRUE(std::filesystem::is_empty(user));

  EXPECT_EQ(FindWritableIniFolder({Wide(foreign)}), Wide(foreign));
  EXPECT_EQ(ReadFile(foreign + "/test.ini"), "[mine]\nkeep=1\n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(foreign), std::filesystem::directory_iterator()), 1);

  EXPECT_EQ(FindWritableIniFolder({Wide(unwritable), L""}), L"");
}

// The user's folders are the configuration folder and the private temp folder; the
// root of the file system is never among them.
TEST(IniPlacementTest, UserFoldersAreTheUsersOwn) {
  const std::vector<std::wstring> folders = Talk2Svr::UserIniFolders();
  ASSERT_FALSE(folders.empty());
  for (const std::wstring& folder : folders) {
    EXPECT_NE(folder, L"/");
    EXPECT_NE(folder, L"");
    EXPECT_TRUE(std::filesystem::is_directory(std::string(folder.begin(), folder.end()))) << folder.size();
  }
}

}  // namespace
