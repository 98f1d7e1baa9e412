// Applying the update package that the service offers: verified by its MD5, a ZIP
// archive's items copied over the program folder, or an installer started. Files that
// cannot be replaced are moved aside and listed in update\update.ini, which the next
// start clears.
#pragma once

#include <cstdint>
#include <string>

#include "common/PackageArchive.h"
#include "serviceclient/CheckUpdateInfo.h"

namespace Talk2Svr {

struct UpdatePackageJob {
  std::wstring programFolder;  // without a trailing separator
  std::string mainIniPath;     // where "packdt" goes
  tag_Check_Update_Info info;
  bool confirmed = false;      // started from the upgrade window
  std::uint64_t unpackedSizeLimit = package_archive::kLargestUnpackedPackage;
};

enum class UpdatePackageResult {
  kApplied,             // every item was written, or moved aside and listed
  kDigestMismatch,      // missing package or another MD5: nothing was written
  kUnsafeItemName,      // an item would land outside the program folder: nothing was written
  kArchiveUnreadable,   // not a ZIP archive, or its directory is damaged: nothing was written
  kTooLarge,            // its items declare more than the unpacked-size limit: nothing was written
  kInstallerStarted,
  kInstallerFailed,
};

// "setupname", else the last part of "setupurl".
std::wstring UpdatePackageName(const tag_Check_Update_Info& info);
std::wstring UpdateFolder(const std::wstring& programFolder);

UpdatePackageResult ApplyUpdatePackage(const UpdatePackageJob& job);

// Deletes the files listed in update\update.ini ("Ret1", "Ret2", ... up to the first
// gap), then update.ini itself.
void DeleteUpdateLeftovers(const std::wstring& programFolder);

}  // namespace Talk2Svr
