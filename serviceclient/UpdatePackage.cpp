#include "UpdatePackage.h"

#include <minizip/unzip.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "ModuleFolders.h"
#include "TextConversion.h"
#include "common/Md5.h"
#include "platform/win32.h"

namespace Talk2Svr {
namespace {

namespace fs = std::filesystem;

class Archive {
 public:
  explicit Archive(const std::string& path) : handle_(unzOpen64(path.c_str())) {}
  ~Archive() {
    if (handle_) unzClose(handle_);
  }
  Archive(const Archive&) = delete;
  Archive& operator=(const Archive&) = delete;
  unzFile get() const { return handle_; }

 private:
  unzFile handle_;
};

// The current item's name and declared size; a name longer than the buffer comes back
// empty, which no check lets through, rather than cut to a name of another item.
std::string CurrentItemName(unzFile archive, std::uint64_t& declaredSize) {
  unz_file_info64 info{};
  char name[1024] = {};
  if (unzGetCurrentFileInfo64(archive, &info, name, sizeof(name) - 1, nullptr, 0, nullptr, 0) != UNZ_OK) return {};
  declaredSize = info.uncompressed_size;
  if (info.size_filename >= sizeof(name)) return {};
  return std::string(name, info.size_filename);
}

bool IsSafeItemName(const std::string& name) {
  if (name.empty() || name.front() == '/' || name.front() == '\\') return false;
  if (name.size() > 1 && name[1] == ':') return false;  // a drive letter
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find_first_of("/\\", start);
    if (end == std::string::npos) end = name.size();
    if (name.compare(start, end - start, "..") == 0 && end - start == 2) return false;
    start = end + 1;
  }
  return true;
}

// Every item name, or empty with a verdict when one is unsafe, the archive unreadable,
// or the items declare more than the limit (the reader never yields more than an item declares).
bool ListItems(unzFile archive, std::uint64_t limit, std::vector<std::string>& names, UpdatePackageResult& verdict) {
  if (!archive) {
    verdict = UpdatePackageResult::kArchiveUnreadable;
    return false;
  }
  std::uint64_t declared = 0;
  for (int status = unzGoToFirstFile(archive); status == UNZ_OK; status = unzGoToNextFile(archive)) {
    std::uint64_t itemSize = 0;
    const std::string name = CurrentItemName(archive, itemSize);
    if (!IsSafeItemName(name)) {
      verdict = UpdatePackageResult::kUnsafeItemName;
      return false;
    }
    declared += itemSize;
    names.push_back(name);
  }
  if (declared > limit) {
    verdict = UpdatePackageResult::kTooLarge;
    return false;
  }
  return true;
}

// Writes the current item to the target through a temporary file beside it, so that
// the target is replaced only by complete content.
bool ExtractCurrentItem(unzFile archive, const std::string& name, const fs::path& target) {
  std::error_code error;
  if (name.back() == '/' || name.back() == '\\') {
    fs::create_directories(target, error);
    return fs::is_directory(target, error);
  }
  fs::create_directories(target.parent_path(), error);
  if (unzOpenCurrentFile(archive) != UNZ_OK) return false;
  const fs::path temporary = target.string() + ".helmpart";
  bool complete = false;
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    char buffer[65536];
    int read = 0;
    while (out && (read = unzReadCurrentFile(archive, buffer, sizeof(buffer))) > 0) out.write(buffer, read);
    complete = out.good() && read == 0;
  }
  complete = unzCloseCurrentFile(archive) == UNZ_OK && complete;
  if (complete) {
    fs::rename(temporary, target, error);
    complete = !error;
  }
  if (!complete) fs::remove(temporary, error);
  return complete;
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
  WritePrivateProfileStringA("info", "packdt", WideToAnsiString(job.info.ver).c_str(), job.mainIniPath.c_str());
  Archive archive(WideToUtf8String(packagePath));
  std::vector<std::string> names;
  UpdatePackageResult verdict = UpdatePackageResult::kApplied;
  // Every name is checked before the first item is written.
  if (!ListItems(archive.get(), job.unpackedSizeLimit, names, verdict)) return verdict;

  const std::wstring updateIni = LeftoverListPath(job.programFolder, L"update.ini");
  const std::wstring errorIni = LeftoverListPath(job.programFolder, L"error.ini");
  int failures = 0;
  int status = unzGoToFirstFile(archive.get());
  for (const std::string& name : names) {
    if (status != UNZ_OK) break;
    const fs::path target = fs::path(WideToUtf8String(job.programFolder)) / name;
    if (!ExtractCurrentItem(archive.get(), name, target)) {
      ++failures;
      const std::wstring extension = target.has_extension() ? Utf8ToWideString(target.extension().string()) : L"";
      const std::wstring aside = job.programFolder + L"/" + RandomAsideStem() + extension;
      std::error_code error;
      fs::rename(target, fs::path(WideToUtf8String(aside)), error);
      if (error) {
        WritePrivateProfileStringW(L"delete", Utf8ToWideString(name).c_str(), L"", errorIni.c_str());
      }
      ExtractCurrentItem(archive.get(), name, target);
      WritePrivateProfileStringW(L"delete", FormatWString(L"Ret%d", failures).c_str(), aside.c_str(),
                                 updateIni.c_str());
    }
    status = unzGoToNextFile(archive.get());
  }
  return UpdatePackageResult::kApplied;
}

}  // namespace

std::wstring UpdatePackageName(const tag_Check_Update_Info& info) {
  if (!info.setupname.empty()) return info.setupname;
  const size_t slash = info.setupurl.rfind(L'/');
  return slash == std::wstring::npos ? info.setupurl : info.setupurl.substr(slash + 1);
}

std::wstring UpdateFolder(const std::wstring& programFolder) { return programFolder + L"/update"; }

UpdatePackageResult ApplyUpdatePackage(const UpdatePackageJob& job) {
  const std::wstring folder = UpdateFolder(job.programFolder);
  std::error_code error;
  fs::create_directories(fs::path(WideToUtf8String(folder)), error);
  const std::wstring packageName = UpdatePackageName(job.info);
  // A name from the service must stay inside the update folder.
  if (packageName.empty() || !IsSafeItemName(WideToUtf8String(packageName)) ||
      packageName.find_first_of(L"/\\") != std::wstring::npos) {
    return UpdatePackageResult::kDigestMismatch;
  }
  const std::wstring packagePath = folder + L"/" + packageName;
  if (FileMd5Hex(WideToAnsiString(packagePath)) != job.info.md5) return UpdatePackageResult::kDigestMismatch;

  if (job.info.iszip) return ApplyZipPackage(job, packagePath);

  const bool started = RunProgramElevated(packagePath.c_str(), job.info.param.c_str());
  if (job.confirmed) {
    WritePrivateProfileStringW(L"delete", L"Ret1", packagePath.c_str(),
                               LeftoverListPath(job.programFolder, L"update.ini").c_str());
  }
  return started ? UpdatePackageResult::kInstallerStarted : UpdatePackageResult::kInstallerFailed;
}

void DeleteUpdateLeftovers(const std::wstring& programFolder) {
  const std::string updateIni = WideToAnsiString(LeftoverListPath(programFolder, L"update.ini"));
  for (int n = 1;; ++n) {
    char value[1024] = {};
    GetPrivateProfileStringA("delete", FormatString("Ret%d", n).c_str(), "", value, sizeof(value), updateIni.c_str());
    if (value[0] == '\0') break;
    DeleteFileA(value);
  }
  DeleteFileA(updateIni.c_str());
}

}  // namespace Talk2Svr
