// An update package as both programs unpack it: the updater's installer (the package
// checked by its SHA-256, then every item copied over the install folder) and the
// service client's (checked by its MD5, then copied over the program folder). The
// digests are those of the input, so every input reaches the unpacking.
#include <filesystem>
#include <string>

#include "FuzzSupport.h"
#include "PackageDigest.h"
#include "PackageInstaller.h"
#include "UpdatePackage.h"
#include "common/Md5.h"
#include "common/TextConversion.h"

namespace {

std::wstring Wide(const std::string& path) { return UTF82Unicode(path); }

void InstallWithTheUpdater(const std::uint8_t* data, std::size_t size) {
  const std::string download = fuzz::FreshFolder("updater-download");
  const std::string package = download + "/package.zip";
  fuzz::WriteFile(package, data, size);
  PackageInstallJob job;
  job.downloadPath = Wide(package);
  job.downloadFolder = Wide(fuzz::FreshFolder("updater-unpack"));
  job.installFolder = Wide(fuzz::FreshFolder("updater-install"));
  job.expectedSha256 = Sha256OfFile(job.downloadPath);
  InstallZipPackage(job);
}

void ApplyWithTheServiceClient(const std::uint8_t* data, std::size_t size) {
  const std::string program = fuzz::FreshFolder("service-program");
  Talk2Svr::UpdatePackageJob job;
  job.programFolder = Wide(program);
  job.mainIniPath = program + "/main.ini";
  job.info.iszip = true;
  job.info.setupname = L"package.zip";
  const std::wstring folder = Talk2Svr::UpdateFolder(job.programFolder);
  std::filesystem::create_directories(WideToAcp(folder));  // the scratch path is plain ASCII
  const std::string package = WideToAcp(folder) + "/package.zip";
  fuzz::WriteFile(package, data, size);
  job.info.md5 = FileMd5Hex(package);
  Talk2Svr::ApplyUpdatePackage(job);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  InstallWithTheUpdater(data, size);
  ApplyWithTheServiceClient(data, size);
  return 0;
}
