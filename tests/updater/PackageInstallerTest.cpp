// Installing a ZIP package over a scratch install folder: verification, item names,
// folders, and old files kept whole when a new one cannot be produced.
#include <gtest/gtest.h>

#include <functional>

#include "LogHelper.h"
#include "PackageInstaller.h"
#include "TestSupport.h"
#include "platform/codepage.h"

namespace {

using namespace updater_test;

TEST(IsSafeItemName, RefusesNamesThatLeaveTheFolder) {
  struct {
    const char* name;
    bool safe;
  } const cases[] = {{"ZROCR", true},          {"dir/", true},          {"dir/sub/a.txt", true},
                     {"a..b/c..", true},       {"..", false},           {"../escape.txt", false},
                     {"dir/../../x", false},   {"dir\\..\\x", false},   {"/etc/passwd", false},
                     {"\\windows\\x", false},  {"C:\\x", false},        {"c:x", false},
                     {"", false}};
  for (const auto& c : cases) EXPECT_EQ(package_archive::IsSafeItemName(c.name), c.safe) << c.name;
}

class InstallTest : public testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(install_);
    fs::create_directories(download_);
  }

  InstallResult Install(const std::string& digest,
                        std::uint64_t unpackedSizeLimit = package_archive::kLargestUnpackedPackage) {
    PackageInstallJob job{Utf8ToWide(package_.string()), Utf8ToWide(download_.string() + "/"),
                          Utf8ToWide(install_.string()), digest, unpackedSizeLimit};
    return InstallZipPackage(job);
  }

  std::vector<std::string> InstallFolderEntries() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(install_))
      names.push_back(fs::relative(entry.path(), install_).string());
    std::sort(names.begin(), names.end());
    return names;
  }

  TempFolder folder_;
  fs::path install_ = folder_.path() / "install";
  fs::path download_ = folder_.path() / "download";
  fs::path package_ = download_ / "u.zip";
};

// Folder items are optional: many packers list only files, whose folders are made.
TEST_F(InstallTest, CopiesEveryItemAndReplacesOldFiles) {
  WriteText(install_ / "ZROCR", "old program");
  WriteText(install_ / "keep.txt", "untouched");
  WriteZip(package_, {{"ZROCR", "new program"}, {"skins/", ""}, {"skins/main.xml", "<Window/>"},
                      {"skins\\dark.xml", "backslash"}, {"lib/plugins/a.so", "plugin"}});
  EXPECT_EQ(Install(Sha256Hex(package_)), InstallResult::kInstalled);
  EXPECT_EQ(ReadText(install_ / "ZROCR"), "new program");
  EXPECT_EQ(ReadText(install_ / "skins" / "main.xml"), "<Window/>");
  EXPECT_EQ(ReadText(install_ / "skins" / "dark.xml"), "backslash");
  EXPECT_EQ(ReadText(install_ / "lib" / "plugins" / "a.so"), "plugin");
  EXPECT_EQ(ReadText(install_ / "keep.txt"), "untouched");
  EXPECT_EQ(InstallFolderEntries(), (std::vector<std::string>{"ZROCR", "keep.txt", "lib", "lib/plugins",
                                                              "lib/plugins/a.so", "skins", "skins/dark.xml",
                                                              "skins/main.xml"}));
  // The unpacked copies are gone; only the package stays in the download folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(download_), fs::directory_iterator()), 1);
}

// A package is installed whole or not at all: an item whose folder is a file in the
// install folder cannot be copied, what was copied before it is put back and the
// folders made for it, listed or not, go again.
TEST_F(InstallTest, CopyFailurePutsBackWhatWasCopied) {
  WriteText(install_ / "b.txt", "old b");
  WriteText(install_ / "blocked", "a file where the package wants a folder");
  WriteZip(package_, {{"b.txt", "new b"}, {"new/", ""}, {"new/c.txt", "c"}, {"made/deep/d.txt", "d"},
                      {"blocked/a.txt", "a"}});
  EXPECT_EQ(Install(Sha256Hex(package_)), InstallResult::kCopyFailed);
  EXPECT_EQ(InstallFolderEntries(), (std::vector<std::string>{"b.txt", "blocked"}));
  EXPECT_EQ(ReadText(install_ / "b.txt"), "old b");
  EXPECT_EQ(std::distance(fs::directory_iterator(download_), fs::directory_iterator()), 1);
}

// A package that is not the published one, or whose digest is not published, or that
// is not an archive, or that holds a name leaving the install folder, writes nothing.
TEST_F(InstallTest, RefusedPackagesWriteNothing) {
  WriteText(install_ / "ZROCR", "old program");
  struct {
    std::vector<ZipItem> items;
    const char* digest;  // "" none, "true" the package's own, else that text
    InstallResult result;
  } const cases[] = {
      {{{"ZROCR", "new"}}, "", InstallResult::kDigestMismatch},
      {{{"ZROCR", "new"}}, "0000000000000000000000000000000000000000000000000000000000000000",
       InstallResult::kDigestMismatch},
      {{{"ZROCR", "new"}, {"../escape.txt", "out"}}, "true", InstallResult::kUnsafeItemName},
      {{{"ZROCR", "new"}, {"/tmp/absolute.txt", "out"}}, "true", InstallResult::kUnsafeItemName},
      {{{"ZROCR", "new"}, {"a/..\\..\\escape.txt", "out"}}, "true", InstallResult::kUnsafeItemName},
      // Names the reader cannot hold whole, at and past its buffer.
      {{{"ZROCR", "new"}, {std::string(1024, 'n'), "out"}}, "true", InstallResult::kUnsafeItemName},
      {{{"ZROCR", "new"}, {std::string(4096, 'n'), "out"}}, "true", InstallResult::kUnsafeItemName},
      {{{"ZROCR", "new"}, {std::string(5000, 'n'), "out"}}, "true", InstallResult::kUnsafeItemName},
      {{{"ZROCR", "new"}, {"", "out"}}, "true", InstallResult::kUnsafeItemName},
  };
  for (const auto& c : cases) {
    WriteZip(package_, c.items);
    std::string digest = std::string(c.digest) == "true" ? Sha256Hex(package_) : c.digest;
    EXPECT_EQ(Install(digest), c.result);
    EXPECT_EQ(InstallFolderEntries(), std::vector<std::string>{"ZROCR"});
    EXPECT_EQ(ReadText(install_ / "ZROCR"), "old program");
    EXPECT_FALSE(fs::exists(folder_.path() / "escape.txt"));
  }
  WriteText(package_, "this is not a zip archive");
  EXPECT_EQ(Install(Sha256Hex(package_)), InstallResult::kNotAnArchive);
  EXPECT_EQ(InstallFolderEntries(), std::vector<std::string>{"ZROCR"});
}

// A small package whose items declare more than the limit is refused before anything
// is written; one that fits is installed.
TEST_F(InstallTest, UnpackedSizeIsBoundedByTheDeclaredSizes) {
  WriteText(install_ / "ZROCR", "old program");
  WriteZip(package_, {{"ZROCR", "new"}, {"zeros.bin", std::string(3 << 20, '\0')}});
  ASSERT_LT(fs::file_size(package_), 64u << 10);
  EXPECT_EQ(Install(Sha256Hex(package_), 2 << 20), InstallResult::kTooLarge);
  EXPECT_EQ(InstallFolderEntries(), std::vector<std::string>{"ZROCR"});
  EXPECT_EQ(ReadText(install_ / "ZROCR"), "old program");
  EXPECT_EQ(Install(Sha256Hex(package_), 4 << 20), InstallResult::kInstalled);
  EXPECT_EQ(fs::file_size(install_ / "zeros.bin"), 3u << 20);
}

// An item that cannot be unpacked (its data do not match its checksum, or it inflates
// past the size it declares) refuses the whole package: every old file stays, nothing
// new appears, and the reader's word for the failure is logged.
TEST_F(InstallTest, ItemThatCannotBeUnpackedRefusesThePackage) {
  TempFolder logFolder;
  LogHelper::Init("install", logFolder.path().string() + "/", kLogInfo, 10);
  const std::string contentA(4000, 'A'), contentB(4000, 'B');
  struct {
    const char* fault;
    std::function<void()> spoil;
  } const cases[] = {
      {"one byte of its data changed",
       [&] {
         std::string bytes = ReadText(package_);
         bytes[30 + 5 + 10] ^= 0x01;
         WriteText(package_, bytes);
       }},
      {"8 MiB of zeros declared as 100 bytes", [&] { DeclareSize(package_, "b.txt", 100); }},
  };
  for (const auto& c : cases) {
    fs::remove_all(install_);
    fs::create_directories(install_);
    WriteText(install_ / "a.txt", "old a");
    WriteText(install_ / "b.txt", "old b");
    WriteZip(package_, {{"a.txt", contentA}, {"b.txt", std::string(8 << 20, '\0')}, {"c.txt", contentB}});
    c.spoil();
    EXPECT_EQ(Install(Sha256Hex(package_)), InstallResult::kItemFailed) << c.fault;
    EXPECT_EQ(InstallFolderEntries(), (std::vector<std::string>{"a.txt", "b.txt"})) << c.fault;
    EXPECT_EQ(ReadText(install_ / "a.txt"), "old a") << c.fault;
    EXPECT_EQ(ReadText(install_ / "b.txt"), "old b") << c.fault;
  }
  LogHelper::Shutdown();
  EXPECT_NE(ReadText(logFolder.path() / "install.log").find("crc error"), std::string::npos);
}

}  // namespace
