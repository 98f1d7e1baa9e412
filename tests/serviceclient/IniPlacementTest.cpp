// Where main.ini goes: the first of the current folder, the library's folder and a
// fixed drive that accepts a write; and the drive probe, which must never delete a
// test.ini it did not create.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "IniPlacement.h"
#include "TempFolder.h"
#include "TestFiles.h"

namespace {

using Talk2Svr::ChooseIniPath;
using Talk2Svr::DriveProbeInputs;
using Talk2Svr::FindWritableIniFolder;
using Talk2Svr::IniPlacementInputs;

TEST(IniPlacementTest, TakesTheFirstPlaceThatAcceptsAWrite) {
  TempFolder temp;
  const std::string current = temp.path() + "/current";
  const std::string own = temp.path() + "/own";
  const std::string drive = temp.path() + "/drive";
  for (const auto& folder : {current, own, drive}) std::filesystem::create_directory(folder);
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
      {"a fixed drive when neither is writable", unwritable, unwritable + "/", drive + "/main.ini"},
  };
  for (const auto& c : cases) {
    IniPlacementInputs inputs;
    inputs.currentFolder = Wide(c.currentFolder);
    inputs.ownModuleFolder = Wide(c.ownFolder);
    inputs.findWritableDrive = [&drive] { return Wide(drive); };
    EXPECT_EQ(ChooseIniPath(inputs), c.expected) << c.name;
  }
  EXPECT_EQ(ReadFile(current + "/main.ini").find("[test]"), 0u);
  EXPECT_NE(ReadFile(own + "/main.ini").find("mid=X"), std::string::npos);
}

TEST(IniPlacementTest, DriveProbeLeavesNoTestFileAndSparesAForeignOne) {
  TempFolder temp;
  const std::string unwritable = Unwritable(temp.path());
  const std::string removable = temp.path() + "/removable";
  const std::string fixed = temp.path() + "/fixed";
  const std::string foreign = temp.path() + "/foreign";
  for (const auto& folder : {removable, fixed, foreign}) std::filesystem::create_directory(folder);
  std::ofstream(foreign + "/test.ini") << "[mine]\nkeep=1\n";

  DriveProbeInputs inputs;
  inputs.driveRoots = {Wide(unwritable + "/"), Wide(removable + "/"), Wide(fixed + "/")};
  inputs.isFixed = [&removable](const std::wstring& root) { return root != Wide(removable + "/"); };
  inputs.appData = L"C:\\Users\\someone\\AppData\\Roaming";
  EXPECT_EQ(FindWritableIniFolder(inputs), Wide(fixed));
  EXPECT_FALSE(std::filesystem::exists(removable + "/test.ini"));
  EXPECT_FALSE(std::filesystem::exists(fixed + "/test.ini"));
  EXPECT_TRUE(std::filesystem::is_empty(fixed));

  inputs.driveRoots = {Wide(foreign + "/")};
  EXPECT_EQ(FindWritableIniFolder(inputs), Wide(foreign));
  EXPECT_EQ(ReadFile(foreign + "/test.ini"), "[mine]\nkeep=1\n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(foreign), std::filesystem::directory_iterator()), 1);
}

TEST(IniPlacementTest, WithoutAWritableFixedDriveTheDriveOfAppDataIsUsed) {
  TempFolder temp;
  DriveProbeInputs inputs;
  inputs.driveRoots = {Wide(Unwritable(temp.path()))};
  inputs.isFixed = [](const std::wstring&) { return true; };
  inputs.appData = L"D:\\Users\\someone\\AppData\\Roaming";
  EXPECT_EQ(FindWritableIniFolder(inputs), L"D:");
  inputs.appData = L"/home/someone/.config";
  EXPECT_EQ(FindWritableIniFolder(inputs), L"");
}

}  // namespace
