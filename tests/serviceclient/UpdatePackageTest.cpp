// The in-place upgrade against package fixtures in a private program folder: applied,
// refused with nothing changed, items moved aside, leftovers cleared at the next start.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "TempFolder.h"
#include "TestFiles.h"
#include "UpdatePackage.h"
#include "common/Md5.h"
#include "platform/profile.h"
#include "platform/shell.h"

using namespace Talk2Svr;
namespace fs = std::filesystem;

namespace {

// Each test works in a program folder one level below its temporary folder, so a file that climbs
// out through ".." still lands where the test can look for it.
class UpdatePackageTest : public testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(program() + "/update");
    std::ofstream(program() + "/ZROCR") << "old program";
  }
  // The launcher outlives a test, and the one set below refers to a local vector, so it has to be
  // taken out before the next test.
  void TearDown() override { SetShellLauncher(nullptr); }

  std::string program() const { return temp.path() + "/program"; }
  std::string updateIni() const { return program() + "/update/update.ini"; }

  // Puts the fixture in the update folder under the name the service gives.
  UpdatePackageJob JobFor(const std::string& fixture, bool iszip = true) {
    fs::create_directories(program() + "/update");
    const std::string package = program() + "/update/pkg.zip";
    fs::copy_file(std::string(ZROCR_TEST_FIXTURES) + "/" + fixture, package, fs::copy_options::overwrite_existing);
    UpdatePackageJob job;
    job.programFolder = Wide(program());
    job.mainIniPath = temp.path() + "/main.ini";
    job.info.setupurl = L"https://download.example/zrocr/pkg.zip";
    // The digest comes from the copied file itself, so a job is accepted as it stands, and a test
    // that wants a refusal has to alter one thing.
    job.info.md5 = FileMd5Hex(package);
    job.info.ver = L"20261217";
    job.info.iszip = iszip;
    return job;
  }

  std::string IniValue(const std::string& file, const char* section, const char* key) {
    char value[1024] = {};
    GetPrivateProfileStringA(section, key, "", value, sizeof(value), file.c_str());
    return value;
  }

  TempFolder temp;
};

// After success the version from the job stands in main.ini as packdt, no list of files to delete
// is left, and no .part file remains anywhere below the program folder.
TEST_F(UpdatePackageTest, AVerifiedArchiveReplacesTheProgramFilesWhole) {
  const UpdatePackageJob job = JobFor("update_package.zip");
  EXPECT_EQ(ApplyUpdatePackage(job), UpdatePackageResult::kApplied);
  EXPECT_EQ(ReadFile(program() + "/ZROCR"), "new program");
  EXPECT_EQ(ReadFile(program() + "/bin/a.dll"), "new library");
  EXPECT_EQ(IniValue(job.mainIniPath, "info", "packdt"), "20261217");
  EXPECT_FALSE(fs::exists(updateIni()));
  for (const auto& entry : fs::recursive_directory_iterator(program())) {
    EXPECT_NE(entry.path().extension(), ".part") << "a part file was left: " << entry.path();
  }
}

TEST_F(UpdatePackageTest, ARefusedPackageChangesNothing) {
  struct Case {
    const char* fixture;
    bool lowerCaseDigest;
    UpdatePackageResult result;
  };
  const std::vector<Case> cases = {
      {"update_package.zip", true, UpdatePackageResult::kDigestMismatch},  // the digest must match exactly
      {"zip_item_with_dotdot.zip", false, UpdatePackageResult::kUnsafeItemName},
      {"zip_item_absolute.zip", false, UpdatePackageResult::kUnsafeItemName},
      {"zip_item_long_name.zip", false, UpdatePackageResult::kUnsafeItemName},  // longer than the reader holds
      // The directory breaks off after two items: none of them is applied.
      {"zip_directory_damaged.zip", false, UpdatePackageResult::kArchiveUnreadable},
  };
  for (const Case& c : cases) {
    UpdatePackageJob job = JobFor(c.fixture);
    if (c.lowerCaseDigest) {
      // Lowering the letters leaves a digest for the same bytes that differs only as text, and
      // that alone must cause the refusal.
      for (char& ch : job.info.md5) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    }
    EXPECT_EQ(ApplyUpdatePackage(job), c.result) << c.fixture;
    EXPECT_EQ(ReadFile(program() + "/ZROCR"), "old program") << c.fixture;
    // The good package puts a file in bin, so a missing bin folder shows that a refusal came
    // before the first item was written.
    EXPECT_FALSE(fs::exists(program() + "/bin")) << c.fixture;
    EXPECT_FALSE(fs::exists(temp.path() + "/escaped.txt")) << c.fixture;
    EXPECT_FALSE(fs::exists("/tmp/helm_absolute_item.txt")) << c.fixture;
  }
  // Without the package in the update folder nothing happens either.
  UpdatePackageJob missing = JobFor("update_package.zip");
  // A setupname of its own takes the place of pkg.zip, and no such file is there. A missing
  // package is reported as a digest mismatch, not by a separate result.
  missing.info.setupname = L"other.zip";
  EXPECT_EQ(ApplyUpdatePackage(missing), UpdatePackageResult::kDigestMismatch);
  EXPECT_EQ(ReadFile(program() + "/ZROCR"), "old program");
}

// A 3 MB package of zeros packed small is refused under a 2 MB limit before anything is written.
TEST_F(UpdatePackageTest, UnpackedSizeIsBoundedByTheDeclaredSizes) {
  UpdatePackageJob job = JobFor("zip_declares_3mb.zip");
  // The package itself is far below the limit, so the refusal can only come from the unpacked
  // size.
  ASSERT_LT(fs::file_size(program() + "/update/pkg.zip"), 64u << 10);
  job.unpackedSizeLimit = 2 << 20;
  EXPECT_EQ(ApplyUpdatePackage(job), UpdatePackageResult::kTooLarge);
  EXPECT_EQ(ReadFile(program() + "/ZROCR"), "old program");
  EXPECT_FALSE(fs::exists(program() + "/zeros.bin"));
  // The item needs 3,145,728 bytes: more than the first limit of 2,097,152 and less than this one
  // of 4,194,304. The same job then succeeds, so the refusal left the package in place.
  job.unpackedSizeLimit = 4 << 20;
  EXPECT_EQ(ApplyUpdatePackage(job), UpdatePackageResult::kApplied);
  EXPECT_EQ(fs::file_size(program() + "/zeros.bin"), 3u << 20);
}

TEST_F(UpdatePackageTest, AnItemThatCannotBeReplacedMovesAsideAndIsClearedAtTheNextStart) {
  // A folder where the archive has a file: it cannot be replaced in place.
  fs::create_directories(program() + "/bin/a.dll");
  const UpdatePackageJob job = JobFor("update_package.zip");
  EXPECT_EQ(ApplyUpdatePackage(job), UpdatePackageResult::kApplied);
  EXPECT_EQ(ReadFile(program() + "/bin/a.dll"), "new library");
  // What stood in the way is renamed into the program folder under a 12-character name that keeps
  // its extension, and its path is listed as Ret1 for later deletion. It is moved whole, so the
  // folder is still a folder.
  const std::string aside = IniValue(updateIni(), "delete", "Ret1");
  ASSERT_FALSE(aside.empty());
  EXPECT_EQ(fs::path(aside).parent_path().string(), program());
  EXPECT_EQ(fs::path(aside).extension().string(), ".dll");
  EXPECT_EQ(fs::path(aside).stem().string().size(), 12u);
  EXPECT_TRUE(fs::is_directory(aside));
}

TEST_F(UpdatePackageTest, StartUpDeletesTheListedFilesUpToTheFirstGap) {
  std::vector<std::string> files;
  for (int i = 1; i <= 3; ++i) {
    files.push_back(program() + "/aside" + std::to_string(i) + ".dll");
    std::ofstream(files.back()) << "old";
  }
  WritePrivateProfileStringA("delete", "Ret1", files[0].c_str(), updateIni().c_str());
  WritePrivateProfileStringA("delete", "Ret2", files[1].c_str(), updateIni().c_str());
  // Ret3 is left out on purpose. Reading counts up from Ret1 and stops at the first missing
  // number, so the third file stays although it is listed, and update.ini is removed all the same.
  WritePrivateProfileStringA("delete", "Ret4", files[2].c_str(), updateIni().c_str());
  std::ofstream(program() + "/update/error.ini") << "[delete]\nbin/a.dll=\n";

  DeleteUpdateLeftovers(Wide(program()));
  EXPECT_FALSE(fs::exists(files[0]));
  EXPECT_FALSE(fs::exists(files[1]));
  EXPECT_TRUE(fs::exists(files[2]));  // behind the gap
  EXPECT_FALSE(fs::exists(updateIni()));
  EXPECT_TRUE(fs::exists(program() + "/update/error.ini"));
}

TEST_F(UpdatePackageTest, AConfirmedInstallerStartsAndIsListedForDeletion) {
  std::vector<ShellLaunch> launches;
  // The replacement only notes each launch and reports success, so no installer really runs.
  SetShellLauncher([&launches](const ShellLaunch& launch) {
    launches.push_back(launch);
    return true;
  });
  // With iszip false the same file is treated as an installer to start, not as an archive to
  // unpack.
  UpdatePackageJob job = JobFor("update_package.zip", false);
  job.info.param = L"/S";
  job.confirmed = true;
  EXPECT_EQ(ApplyUpdatePackage(job), UpdatePackageResult::kInstallerStarted);
  ASSERT_EQ(launches.size(), 1u);
  EXPECT_EQ(launches[0].verb, "runas");
  EXPECT_EQ(IniValue(updateIni(), "delete", "Ret1"), program() + "/update/pkg.zip");

  // The list from the confirmed run must go first, or the last check could not show that an
  // unconfirmed start adds none. Both runs report the same result.
  fs::remove(updateIni());
  job.confirmed = false;
  EXPECT_EQ(ApplyUpdatePackage(job), UpdatePackageResult::kInstallerStarted);
  EXPECT_FALSE(fs::exists(updateIni()));
}

}  // namespace
