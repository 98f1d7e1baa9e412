// An output file is written whole or not at all, and a failure says whether
// the folder or the disk is to blame.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

#include "PdfFixtures.h"
#include "platform/codepage.h"
#include "workflow/OutputFile.h"

namespace fs = std::filesystem;
using testing_support::ReadFileBytes;
using testing_support::TempFolder;
using testing_support::WriteFileBytes;

namespace {

// Set in the child that runs on a small file system of its own: its path.
constexpr char kFullDiskVariable[] = "ZROCR_OUTPUT_FILE_SMALL_DISK";

// File names only, as a set, because a directory iterator gives no fixed order.
std::set<std::string> Names(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

TEST(OutputFile, ReplacesTheOutputOnlyWhenWrittenWhole) {
  TempFolder folder;
  WriteFileBytes(folder / "out.txt", "old");
  ASSERT_EQ(WriteOutputFile(Utf8ToWide(folder / "out.txt"), "new text"), OutputFailure::None);
  EXPECT_EQ(ReadFileBytes(folder / "out.txt"), "new text");
  ASSERT_EQ(WriteOutputFile(Utf8ToWide(folder / "empty.txt"), ""), OutputFailure::None);
  EXPECT_TRUE(fs::exists(folder / "empty.txt"));

  // A folder already holding the output's name, so the final step of putting the file in place
  // must fail.
  fs::create_directory(folder / "taken.txt");
  struct Case {
    const char* name;
    std::string path;
  };
  for (const Case& c : {Case{"missing folder", folder / "no/such/out.txt"},
                        Case{"a file where the folder should be", folder / "out.txt/inside.txt"},
                        Case{"the name taken by a folder", folder / "taken.txt"}}) {
    EXPECT_EQ(WriteOutputFile(Utf8ToWide(c.path), "text"), OutputFailure::FolderNotWritable) << c.name;
    // The probe looks at the parent folder, not at the file. For taken.txt that folder is
    // writable, so the probe passes although the write fails; in the other two rows both fail.
    EXPECT_EQ(ProbeOutputFolder(Utf8ToWide(fs::path(c.path).parent_path().string())),
              c.path == folder / "taken.txt" ? OutputFailure::None : OutputFailure::FolderNotWritable)
        << c.name;
  }
  EXPECT_EQ(Names(folder.Path()), (std::set<std::string>{"out.txt", "empty.txt", "taken.txt"}))
      << "no part or probe file is left";
}

TEST(OutputFile, AFullDiskLeavesNoFileAndKeepsTheOldOutput) {
  // The test runs in two roles: without the variable it starts itself again on a small disk, and
  // with it it does the actual checks.
  const char* small = std::getenv(kFullDiskVariable);
  if (!small) {
    // This test again, in a mount namespace of its own over a 64 KiB file system.
    TempFolder mount;
    // With -r the child is root in a user namespace of its own, which lets it mount without real
    // privileges, and with -m the mount stays unseen outside it. In the script $0 is the mount
    // folder and $1 this test program; exec makes the program's exit code the result.
    const auto result = testing_support::RunProgram(
        {"/usr/bin/unshare", "-rm", "/bin/sh", "-c",
         "mount -t tmpfs -o size=64k tmpfs \"$0\" || exit 77; exec \"$1\" --gtest_filter=OutputFile.AFullDisk*",
         mount.Path(), fs::read_symlink("/proc/self/exe").string()},
        {{kFullDiskVariable, mount.Path()}});
    // 77 is the script's own code for a refused mount. A system that forbids namespaces skips the
    // test instead of failing it.
    if (result.exitCode == 77 || result.exitCode == -1 || result.output.find("unshare:") != std::string::npos)
      GTEST_SKIP() << "no mount namespace here: " << result.output;
    EXPECT_EQ(result.exitCode, 0) << result.output;
    // The exit code alone is not enough: a filter that matches no test also ends with 0.
    EXPECT_NE(result.output.find("[  PASSED  ] 1 test"), std::string::npos) << result.output;
    return;
  }
  const std::string folder = small;
  // 200 KiB cannot fit on the 64 KiB disk, so the write has to fail partway.
  const std::string big(200 * 1024, 'x');
  WriteFileBytes(folder + "/old.txt", "old output");
  EXPECT_EQ(WriteOutputFile(Utf8ToWide(folder + "/old.txt"), big), OutputFailure::DiskFull);
  EXPECT_EQ(ReadFileBytes(folder + "/old.txt"), "old output");
  EXPECT_EQ(WriteOutputFile(Utf8ToWide(folder + "/new.txt"), big), OutputFailure::DiskFull);
  EXPECT_EQ(Names(folder), (std::set<std::string>{"old.txt"})) << "neither an empty nor a cut-off file";

  // The stream's own failure is ignored on purpose: it writes until no room is left, which is the
  // state the probe needs.
  std::ofstream(folder + "/filler", std::ios::binary) << big;  // fills what is left
  EXPECT_EQ(ProbeOutputFolder(Utf8ToWide(folder)), OutputFailure::DiskFull);
}

}  // namespace
