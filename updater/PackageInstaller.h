// Copies the items of a downloaded ZIP package over the install folder.
#pragma once

#include <cstdint>
#include <string>

#include "common/PackageArchive.h"

struct PackageInstallJob {
  std::wstring downloadPath;    // the package
  std::wstring downloadFolder;  // where items are unpacked before they are copied
  std::wstring installFolder;
  std::string expectedSha256;   // as published beside the package's address
  std::uint64_t unpackedSizeLimit = package_archive::kLargestUnpackedPackage;
};

enum class InstallResult {
  kInstalled,        // every item is in place
  kDigestMismatch,   // the package is not the one published; nothing was written
  kNotAnArchive,     // or its directory is damaged; nothing was written
  kUnsafeItemName,   // an item would land outside the install folder; nothing was written
  kNoUnpackFolder,   // no private folder to unpack into; nothing was written
  kTooLarge,         // its items declare more than the unpacked-size limit; nothing was written
  kItemFailed,       // an item could not be unpacked (damaged, or its sizes lie); nothing was written
  kCopyFailed,       // an item could not be put in place; what was put in place is undone
};

// Verifies the package, refuses one whose items declare more than the job's limit
// (the reader never yields more than an item declares), unpacks every item, and only
// when all unpacked whole copies them in the archive's order, making the folders each
// item needs whether or not the archive lists them, replacing each target
// only once its new content is complete. A package is installed whole or not at all:
// when a copy fails, the files replaced so far are put back and the files and folders
// made so far are removed. Each file item logs "<target> copy ok" or "<target> copy fail <code>".
InstallResult InstallZipPackage(const PackageInstallJob& job);
