/*
 * Installs a ZIP package in stages, each of which must succeed before the next begins. The digest
 * is checked before the archive is opened, the item list before anything is unpacked, and all file
 * items are unpacked into a private folder before the first target is replaced. InstallItem then
 * copies one item at a time and records its changes in InstallChanges, which InstallZipPackage
 * undoes at the first failure or keeps after the last item.
 */
#include "PackageInstaller.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <random>
#include <vector>

#include "FileRoutines.h"
#include "LogHelper.h"
#include "PackageDigest.h"
#include "common/PackageArchive.h"
#include "platform/codepage.h"

namespace fs = std::filesystem;

namespace {

using package_archive::Item;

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

// Makes a randomly named folder that only its owner may enter. create_directories returns true
// only for a folder it has just made, so a name already in use leads to another try. After 16
// failures the path is empty, which the caller takes as a refusal.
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

fs::path UnpackedPathOf(const fs::path& unpackFolder, const Item& item) {
  return unpackFolder / "items" / WideToUtf8(item.name);
}

// Unpacks every file item before anything in the install folder is touched, so that a
// damaged item or one whose sizes lie (the reader stops at the declared size and the
// checksum then fails) refuses the whole package.
bool UnpackAll(unzFile archive, const std::vector<Item>& items, const fs::path& unpackFolder) {
  // The list and the archive are walked side by side, so items must be in archive order. Folder
  // items are skipped, but still advance both.
  std::size_t index = 0;
  for (int status = unzGoToFirstFile(archive); status == UNZ_OK && index < items.size();
       status = unzGoToNextFile(archive), ++index) {
    if (items[index].directory) continue;
    int result = package_archive::ExtractCurrentItem(archive, UnpackedPathOf(unpackFolder, items[index]));
    if (result != UNZ_OK) {
      UPDATER_LOG("message_wnd", INFO) << WideToUtf8(items[index].name) << " " << ZipErrorText(result);
      UPDATER_LOG("message_wnd", ERROR) << "package item cannot be unpacked, nothing installed";
      return false;
    }
  }
  // Catches a walk that broke off early: with 5 items and a failed step after the third, index is
  // 3 and the package is refused.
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
      // The empty backup tells Undo to delete the target instead of restoring it.
      replaced_.push_back({target, {}});
      return true;
    }
    fs::path backup = target;
    // The running number and the random folder name keep backups apart. The third change, to
    // app.exe, is kept as app.exe.old-2-unpack- followed by the random number.
    backup += ".old-" + std::to_string(replaced_.size()) + "-" + backupFolder_.filename().string();
    fs::create_hard_link(target, backup, error);
    // Not every file system supports hard links, so a full copy is the fallback. A link shares the
    // old content, so it preserves it only if the target is replaced by another file and not
    // written in place.
    if (error) fs::copy_file(target, backup, fs::copy_options::overwrite_existing, error);
    if (error) return false;
    replaced_.push_back({target, backup});
    return true;
  }
  void Undo() {
    std::error_code ignored;
    // Newest first matters when a package names one file twice: the second backup holds the first
    // copy, and only the first backup holds the original, which must therefore be restored last.
    for (auto change = replaced_.rbegin(); change != replaced_.rend(); ++change) {
      if (change->backup.empty()) fs::remove(change->target, ignored);
      else fs::rename(change->backup, change->target, ignored);
    }
    // Folders were recorded parent first, so the reverse order empties a parent before its own
    // turn. fs::remove leaves a folder that still has something in it.
    for (auto folder = madeFolders_.rbegin(); folder != madeFolders_.rend(); ++folder) fs::remove(*folder, ignored);
    replaced_.clear();
    madeFolders_.clear();
  }
  // Makes the installation final by deleting the backups. With the lists cleared, a later Undo
  // would change nothing.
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
  // Only its name is used, to build backup names; the backups themselves lie beside their targets.
  fs::path backupFolder_;
  std::vector<Replaced> replaced_;
  std::vector<fs::path> madeFolders_;
};

// Recurses up to the first folder that exists, then creates downwards. With a present, a/b/c
// records a/b and then a/b/c. Existing folders are not recorded, so Undo leaves them alone.
void MakeFolders(const fs::path& folder, InstallChanges& changes) {
  std::error_code error;
  if (folder.empty() || fs::exists(folder, error)) return;
  MakeFolders(folder.parent_path(), changes);
  if (fs::create_directory(folder, error)) changes.FolderMade(folder);
}

bool InstallItem(const Item& item, const fs::path& unpackFolder, const std::wstring& installFolder,
                 InstallChanges& changes) {
  std::wstring target = installFolder + L"/" + item.name;
  fs::path nativeTarget = WideToUtf8(target);
  if (item.directory) {
    // A folder name ending in a slash has no file name part, so parent_path merely drops the
    // slash: inst/data/ becomes inst/data.
    MakeFolders(nativeTarget.has_filename() ? nativeTarget : nativeTarget.parent_path(), changes);
    return true;
  }
  // Many packers list no folder items: a file's folders are made as it needs them.
  MakeFolders(nativeTarget.parent_path(), changes);
  bool targetStuck = false;
  // The backup has to exist before the target is replaced. If it cannot be made, the target is
  // left untouched and EIO marks the item as failed.
  int error = changes.BeforeReplacing(nativeTarget)
                  ? ReplaceFileWhole(Utf8ToWide(UnpackedPathOf(unpackFolder, item).string()), target, &targetStuck)
                  : EIO;
  if (targetStuck) LogLine(target + L" delfile fail " + std::to_wstring(error));
  if (error != 0) LogLine(target + L" copy fail " + std::to_wstring(error));
  else LogLine(target + L" copy ok");
  return error == 0;
}

}  // namespace

InstallResult InstallZipPackage(const PackageInstallJob& job) {
  if (!VerifyPackageDigest(job.downloadPath, job.expectedSha256)) {
    UPDATER_LOG("message_wnd", ERROR) << "package digest mismatch, nothing installed";
    return InstallResult::kDigestMismatch;
  }
  package_archive::Archive archive(WideToUtf8(job.downloadPath));
  const package_archive::ItemList list = package_archive::ListItems(archive.get(), job.unpackedSizeLimit);
  switch (list.verdict) {
    case package_archive::Listing::kListed: break;
    case package_archive::Listing::kUnreadable:
      UPDATER_LOG("message_wnd", ERROR) << "package is not a zip archive, nothing installed";
      return InstallResult::kNotAnArchive;
    case package_archive::Listing::kUnsafeName:
      UPDATER_LOG("message_wnd", ERROR) << "package item outside the install folder refused: " << list.unsafeName;
      return InstallResult::kUnsafeItemName;
    case package_archive::Listing::kTooLarge:
      UPDATER_LOG("message_wnd", ERROR) << "package unpacks to " << list.declared << " bytes, more than the limit of "
                                        << job.unpackedSizeLimit << ", nothing installed";
      return InstallResult::kTooLarge;
  }
  const std::vector<Item>& items = list.items;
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
    // The install folder goes through the same record, so if this run created it, a failed copy
    // removes it again.
    MakeFolders(WideToUtf8(job.installFolder), changes);
    for (const Item& item : items) {
      if (InstallItem(item, unpackFolder, job.installFolder, changes)) continue;
      // Undo covers the items copied before this one as well. The loop then stops, and later items
      // are never tried.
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
