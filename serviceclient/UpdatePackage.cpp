/*
 * Applies an update package that already lies in the program's update folder, and cleans up after
 * earlier updates. ApplyUpdatePackage checks the package name and then the MD5, and only after
 * that unpacks the archive or starts the installer. Files that could not be replaced, and an
 * installer the user confirmed, are noted in update.ini as Ret1, Ret2 and so on.
 * DeleteUpdateLeftovers reads the same keys back, so writers and reader must keep one numbering.
 */
#include "UpdatePackage.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "ModuleFolders.h"
#include "TextConversion.h"
#include "common/Md5.h"
#include "common/PackageArchive.h"
#include "platform/partfile.h"
#include "platform/win32.h"

namespace Talk2Svr {
namespace {

namespace fs = std::filesystem;

// Writes the item to the target through a part file beside it, so that the target
// is replaced only by complete content (and keeps its mode: a program stays runnable).
bool ExtractCurrentItem(unzFile archive, const package_archive::Item& item, const fs::path& target) {
  std::error_code error;
  if (item.directory) {
    // create_directories also returns false for a folder that exists already, so success is judged
    // by is_directory.
    fs::create_directories(target, error);
    return fs::is_directory(target, error);
  }
  fs::create_directories(target.parent_path(), error);
  CPartFile part(target.string());
  return part.Created() && package_archive::ExtractCurrentItem(archive, part.PartPath()) == UNZ_OK && part.Commit();
}

std::wstring RandomAsideStem() {
  constexpr char kAlphabet[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::srand(static_cast<unsigned>(GetTickCount()));
  std::wstring stem;
  for (int i = 0; i < 12; ++i) stem.push_back(static_cast<wchar_t>(kAlphabet[std::rand() % 36]));
  return stem;
}

std::wstring LeftoverListPath(const std::wstring& programFolder, const wchar_t* file) {
  return UpdateFolder(programFolder) + L"/" + file;
}

UpdatePackageResult ApplyZipPackage(const UpdatePackageJob& job, const std::wstring& packagePath) {
  // Written before the archive is opened, so the entry is set whatever result is returned below.
  WritePrivateProfileStringA("info", "packdt", WideToAnsiString(job.info.ver).c_str(), job.mainIniPath.c_str());
  package_archive::Archive archive(WideToUtf8(packagePath));
  // Every name is checked before the first item is written.
  const package_archive::ItemList list = package_archive::ListItems(archive.get(), job.unpackedSizeLimit);
  switch (list.verdict) {
    case package_archive::Listing::kListed: break;
    case package_archive::Listing::kUnreadable: return UpdatePackageResult::kArchiveUnreadable;
    case package_archive::Listing::kUnsafeName: return UpdatePackageResult::kUnsafeItemName;
    case package_archive::Listing::kTooLarge: return UpdatePackageResult::kTooLarge;
  }

  const std::wstring updateIni = LeftoverListPath(job.programFolder, L"update.ini");
  const std::wstring errorIni = LeftoverListPath(job.programFolder, L"error.ini");
  int failures = 0;
  // The archive's cursor and the list advance together: each turn extracts the entry the cursor
  // stands on under the name of the current list item. A turn that skipped unzGoToNextFile would
  // put content under the wrong name.
  int status = unzGoToFirstFile(archive.get());
  for (const package_archive::Item& item : list.items) {
    if (status != UNZ_OK) break;
    const fs::path target = fs::path(WideToUtf8(job.programFolder)) / WideToUtf8(item.name);
    if (!ExtractCurrentItem(archive.get(), item, target)) {
      ++failures;
      const std::wstring extension = target.has_extension() ? Utf8ToWide(target.extension().string()) : L"";
      // Windows often lets a file in use be renamed though not overwritten. Moving it aside frees
      // the name for the second extraction, for which the cursor still stands on the same entry.
      const std::wstring aside = job.programFolder + L"/" + RandomAsideStem() + extension;
      std::error_code error;
      fs::rename(target, fs::path(WideToUtf8(aside)), error);
      if (error) {
        WritePrivateProfileStringW(L"delete", item.name.c_str(), L"", errorIni.c_str());
      }
      ExtractCurrentItem(archive.get(), item, target);
      // Written whether or not the rename worked, so the numbers stay unbroken: a second failure
      // in this package becomes Ret2, and DeleteUpdateLeftovers would stop at a missing number.
      WritePrivateProfileStringW(L"delete", FormatWString(L"Ret%d", failures).c_str(), aside.c_str(),
                                 updateIni.c_str());
    }
    status = unzGoToNextFile(archive.get());
  }
  return UpdatePackageResult::kApplied;
}

}  // namespace

// A setupurl ending in packages/setup.zip gives setup.zip; one that ends in a slash gives an empty
// name, which ApplyUpdatePackage refuses.
std::wstring UpdatePackageName(const tag_Check_Update_Info& info) {
  if (!info.setupname.empty()) return info.setupname;
  const size_t slash = info.setupurl.rfind(L'/');
  return slash == std::wstring::npos ? info.setupurl : info.setupurl.substr(slash + 1);
}

std::wstring UpdateFolder(const std::wstring& programFolder) { return programFolder + L"/update"; }

UpdatePackageResult ApplyUpdatePackage(const UpdatePackageJob& job) {
  const std::wstring folder = UpdateFolder(job.programFolder);
  std::error_code error;
  fs::create_directories(fs::path(WideToUtf8(folder)), error);
  const std::wstring packageName = UpdatePackageName(job.info);
  // A name from the service must stay inside the update folder.
  if (packageName.empty() || !package_archive::IsSafeItemName(WideToUtf8(packageName)) ||
      packageName.find_first_of(L"/\\") != std::wstring::npos) {
    return UpdatePackageResult::kDigestMismatch;
  }
  const std::wstring packagePath = folder + L"/" + packageName;
  if (FileMd5Hex(WideToAnsiString(packagePath)) != job.info.md5) return UpdatePackageResult::kDigestMismatch;

  if (job.info.iszip) return ApplyZipPackage(job, packagePath);

  const bool started = RunProgramElevated(packagePath.c_str(), job.info.param.c_str());
  // The installer may still be running here, so its file is only listed, for a later
  // DeleteUpdateLeftovers to delete; an unconfirmed one is not listed.
  if (job.confirmed) {
    WritePrivateProfileStringW(L"delete", L"Ret1", packagePath.c_str(),
                               LeftoverListPath(job.programFolder, L"update.ini").c_str());
  }
  return started ? UpdatePackageResult::kInstallerStarted : UpdatePackageResult::kInstallerFailed;
}

void DeleteUpdateLeftovers(const std::wstring& programFolder) {
  const std::string updateIni = WideToAnsiString(LeftoverListPath(programFolder, L"update.ini"));
  // With Ret1, Ret2 and Ret4 listed, the loop deletes two files and ends at n = 3; the Ret4 entry
  // then goes with the ini file.
  for (int n = 1;; ++n) {
    char value[1024] = {};
    GetPrivateProfileStringA("delete", FormatString("Ret%d", n).c_str(), "", value, sizeof(value), updateIni.c_str());
    if (value[0] == '\0') break;
    DeleteFileA(value);
  }
  DeleteFileA(updateIni.c_str());
}

}  // namespace Talk2Svr
