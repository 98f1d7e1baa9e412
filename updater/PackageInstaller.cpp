#include "PackageInstaller.h"

#include <minizip/unzip.h>

#include <cerrno>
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

fs::path UnpackedPathOf(const fs::path& unpackFolder, const ArchiveItem& item) {
  return unpackFolder / "items" / WideToUtf8(item.name);
}

// Unpacks every file item before anything in the install folder is touched, so that a
// damaged item or one whose sizes lie (the reader stops at the declared size and the
// checksum then fails) refuses the whole package.
bool UnpackAll(unzFile archive, const std::vector<ArchiveItem>& items, const fs::path& unpackFolder) {
  std::size_t index = 0;
  for (int status = unzGoToFirstFile(archive); status == UNZ_OK && index < items.size();
       status = unzGoToNextFile(archive), ++index) {
    if (items[index].directory) continue;
    int result = ExtractCurrentItem(archive, UnpackedPathOf(unpackFolder, items[index]));
    if (result != UNZ_OK) {
      UPDATER_LOG("message_wnd", INFO) << WideToUtf8(items[index].name) << " " << ZipErrorText(result);
      UPDATER_LOG("message_wnd", ERROR) << "package item cannot be unpacked, nothing installed";
      return false;
    }
  }
  return index == items.size();
}

// What the copies changed in the install folder, so that a failed copy can undo them.
class InstallChanges {
 public:
  explicit InstallChanges(fs::path backupFolder) : backupFolder_(std::move(backupFolder)) {}

  void FolderMade(const fs::path& folder) { madeFolders_.push_back(folder); }
  // Keeps the old content of target, when there is one, before it is replaced. A hard
  // link beside the file costs nothing and never crosses a file system.
  bool BeforeReplacing(const fs::path& target) {
    std::error_code error;
    if (!fs::exists(target, error)) {
      replaced_.push_back({target, {}});
      return true;
    }
    fs::path backup = target;
    backup += ".old-" + std::to_string(replaced_.size()) + "-" + backupFolder_.filename().string();
    fs::create_hard_link(target, backup, error);
    if (error) fs::copy_file(target, backup, fs::copy_options::overwrite_existing, error);
    if (error) return false;
    replaced_.push_back({target, backup});
    return true;
  }
  void Undo() {
    std::error_code ignored;
    for (auto change = replaced_.rbegin(); change != replaced_.rend(); ++change) {
      if (change->backup.empty()) fs::remove(change->target, ignored);
      else fs::rename(change->backup, change->target, ignored);
    }
    for (auto folder = madeFolders_.rbegin(); folder != madeFolders_.rend(); ++folder) fs::remove(*folder, ignored);
    replaced_.clear();
    madeFolders_.clear();
  }
  void Keep() {
    std::error_code ignored;
    for (const auto& change : replaced_)
      if (!change.backup.empty()) fs::remove(change.backup, ignored);
    replaced_.clear();
    madeFolders_.clear();
  }

 private:
  struct Replaced {
    fs::path target, backup;  // backup empty: the target did not exist
  };
  fs::path backupFolder_;
  std::vector<Replaced> replaced_;
  std::vector<fs::path> madeFolders_;
};

void MakeFolders(const fs::path& folder, InstallChanges& changes) {
  std::error_code error;
  if (folder.empty() || fs::exists(folder, error)) return;
  MakeFolders(folder.parent_path(), changes);
  if (fs::create_directory(folder, error)) changes.FolderMade(folder);
}

bool InstallItem(const ArchiveItem& item, const fs::path& unpackFolder, const std::wstring& installFolder,
                 InstallChanges& changes) {
  std::wstring target = installFolder + L"/" + item.name;
  fs::path nativeTarget = WideToUtf8(target);
  if (item.directory) {
    MakeFolders(nativeTarget.has_filename() ? nativeTarget : nativeTarget.parent_path(), changes);
    return true;
  }
  bool targetStuck = false;
  int error = changes.BeforeReplacing(nativeTarget)
                  ? ReplaceFileWhole(Utf8ToWide(UnpackedPathOf(unpackFolder, item).string()), target, &targetStuck)
                  : EIO;
  if (targetStuck) LogLine(target + L" delfile fail " + std::to_wstring(error));
  if (error != 0) LogLine(target + L" copy fail " + std::to_wstring(error));
  else LogLine(target + L" copy ok");
  return error == 0;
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
  InstallResult result = InstallResult::kInstalled;
  if (!UnpackAll(archive.get(), items, unpackFolder)) {
    result = InstallResult::kItemFailed;
  } else {
    InstallChanges changes(unpackFolder);
    for (const ArchiveItem& item : items) {
      if (InstallItem(item, unpackFolder, job.installFolder, changes)) continue;
      changes.Undo();
      UPDATER_LOG("message_wnd", ERROR) << "package not installed, the install folder is as it was";
      result = InstallResult::kCopyFailed;
      break;
    }
    if (result == InstallResult::kInstalled) changes.Keep();
  }
  std::error_code ignored;
  fs::remove_all(unpackFolder, ignored);
  return result;
}
