#include "PackageInstaller.h"

#include <minizip/unzip.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <vector>

#include "FileRoutines.h"
#include "LogHelper.h"
#include "PackageDigest.h"
#include "platform/codepage.h"

namespace fs = std::filesystem;

namespace {

constexpr unsigned kUtf8NameFlag = 0x800;
constexpr unsigned long kDosDirectoryAttribute = 0x10;

struct ArchiveItem {
  std::wstring name;  // with "/" as the separator
  bool directory = false;
};

// The reader's own words for a failed item, as the log shows them.
const char* ZipErrorText(int code) {
  switch (code) {
    case UNZ_CRCERROR: return "crc error";
    case UNZ_BADZIPFILE: return "bad zip file";
    case UNZ_ERRNO: return "read or write error";
    case UNZ_INTERNALERROR: return "internal error";
    case UNZ_PARAMERROR: return "parameter error";
    default: return "unknown error";
  }
}

struct ArchiveCloser {
  void operator()(void* archive) const { unzClose(archive); }
};
using Archive = std::unique_ptr<void, ArchiveCloser>;

// Reads every item's name first, so that an unsafe name refuses the whole package
// before a single byte is written; sums the sizes the items declare.
bool ListItems(unzFile archive, std::vector<ArchiveItem>& items, std::string& unsafeName, std::uint64_t& declared) {
  declared = 0;
  for (int status = unzGoToFirstFile(archive); status != UNZ_END_OF_LIST_OF_FILE; status = unzGoToNextFile(archive)) {
    if (status != UNZ_OK) return false;
    unz_file_info64 info{};
    char name[4096];
    if (unzGetCurrentFileInfo64(archive, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK) return false;
    // The reader leaves a name that fills the buffer without its zero; no path is that long.
    std::string rawName = info.size_filename < sizeof name ? std::string(name, info.size_filename)
                                                           : std::string(name, sizeof name);
    declared += info.uncompressed_size;
    if (info.size_filename >= sizeof name || !IsSafeItemName(rawName)) {
      unsafeName = rawName.empty() ? "(an empty name)" : rawName;
      return true;
    }
    ArchiveItem item;
    item.name = (info.flag & kUtf8NameFlag) ? Utf8ToWide(rawName) : AnsiToWide(rawName);
    ReplaceAll(L"\\", L"/", item.name);
    item.directory = item.name.ends_with(L'/') || (info.external_fa & kDosDirectoryAttribute) != 0;
    items.push_back(std::move(item));
  }
  return true;
}

int ExtractCurrentItem(unzFile archive, const fs::path& temporaryPath) {
  std::error_code error;
  fs::create_directories(temporaryPath.parent_path(), error);
  if (unzOpenCurrentFile(archive) != UNZ_OK) return UNZ_BADZIPFILE;
  std::ofstream out(temporaryPath, std::ios::binary | std::ios::trunc);
  int status = out ? UNZ_OK : UNZ_ERRNO;
  char buffer[1 << 16];
  while (status == UNZ_OK) {
    int read = unzReadCurrentFile(archive, buffer, sizeof buffer);
    if (read < 0) status = read;
    if (read <= 0) break;
    if (!out.write(buffer, read)) status = UNZ_ERRNO;
  }
  int closed = unzCloseCurrentFile(archive);
  if (status == UNZ_OK) status = closed;
  out.close();
  if (status == UNZ_OK && !out) status = UNZ_ERRNO;
  return status;
}

fs::path NewPrivateFolder(const std::wstring& parent) {
  std::mt19937_64 generator{std::random_device{}()};
  for (int attempt = 0; attempt < 16; ++attempt) {
    fs::path folder = fs::path(WideToUtf8(parent)) / ("unpack-" + std::to_string(generator()));
    std::error_code error;
    if (fs::create_directories(folder, error)) {
      fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, error);
      return folder;
    }
  }
  return {};
}

void LogLine(const std::wstring& text) { LogHelper::Write(text.c_str(), kLogInfo); }

void InstallItem(unzFile archive, const ArchiveItem& item, const fs::path& unpackFolder, const std::wstring& installFolder) {
  std::wstring target = installFolder + L"/" + item.name;
  if (item.directory) {
    std::error_code error;
    fs::create_directories(WideToUtf8(target), error);
    return;
  }
  fs::path temporaryPath = unpackFolder / WideToUtf8(item.name);
  int status = ExtractCurrentItem(archive, temporaryPath);
  std::error_code ignored;
  if (status != UNZ_OK) {
    UPDATER_LOG("message_wnd", INFO) << WideToUtf8(item.name) << " " << ZipErrorText(status);
    fs::remove(temporaryPath, ignored);
    return;
  }
  bool targetStuck = false;
  int error = ReplaceFileWhole(Utf8ToWide(temporaryPath.string()), target, &targetStuck);
  if (targetStuck) LogLine(target + L" delfile fail " + std::to_wstring(error));
  if (error != 0) LogLine(target + L" copy fail " + std::to_wstring(error));
  else LogLine(target + L" copy ok");
  fs::remove(temporaryPath, ignored);
}

}  // namespace

bool IsSafeItemName(const std::string& name) {
  if (name.empty() || name.front() == '/' || name.front() == '\\') return false;
  if (name.size() >= 2 && name[1] == ':') return false;
  std::size_t start = 0;
  for (;;) {
    std::size_t end = name.find_first_of("/\\", start);
    std::string part = name.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (part == "..") return false;
    if (end == std::string::npos) return true;
    start = end + 1;
  }
}

InstallResult InstallZipPackage(const PackageInstallJob& job) {
  if (!VerifyPackageDigest(job.downloadPath, job.expectedSha256)) {
    UPDATER_LOG("message_wnd", ERROR) << "package digest mismatch, nothing installed";
    return InstallResult::kDigestMismatch;
  }
  Archive archive(unzOpen64(WideToUtf8(job.downloadPath).c_str()));
  std::vector<ArchiveItem> items;
  std::string unsafeName;
  std::uint64_t declared = 0;
  if (!archive || !ListItems(archive.get(), items, unsafeName, declared)) {
    UPDATER_LOG("message_wnd", ERROR) << "package is not a zip archive, nothing installed";
    return InstallResult::kNotAnArchive;
  }
  if (!unsafeName.empty()) {
    UPDATER_LOG("message_wnd", ERROR) << "package item outside the install folder refused: " << unsafeName;
    return InstallResult::kUnsafeItemName;
  }
  if (declared > job.unpackedSizeLimit) {
    UPDATER_LOG("message_wnd", ERROR) << "package unpacks to " << declared << " bytes, more than the limit of "
                                      << job.unpackedSizeLimit << ", nothing installed";
    return InstallResult::kTooLarge;
  }
  if (!PathExists(job.installFolder, true)) {
    std::error_code error;
    fs::create_directories(WideToUtf8(job.installFolder), error);
  }
  fs::path unpackFolder = NewPrivateFolder(job.downloadFolder);
  if (unpackFolder.empty()) {
    UPDATER_LOG("message_wnd", ERROR) << "no folder to unpack the package into, nothing installed";
    return InstallResult::kNoUnpackFolder;
  }
  std::size_t index = 0;
  for (int status = unzGoToFirstFile(archive.get()); status == UNZ_OK && index < items.size();
       status = unzGoToNextFile(archive.get()), ++index)
    InstallItem(archive.get(), items[index], unpackFolder, job.installFolder);
  std::error_code ignored;
  fs::remove_all(unpackFolder, ignored);
  return InstallResult::kInstalled;
}
