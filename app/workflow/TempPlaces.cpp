/*
 * Makes the names and folders that recognition output is written under, and deletes the page files
 * again. GetOutFile_PngName returns a prefix, not a file: callers append page numbers and
 * extensions to it, and DeletePageFiles later takes the same prefix to find what was made. A fresh
 * GUID in the path keeps the output of separate calls apart. The cache folder and the MD5 text are
 * independent of that path.
 */
#include "workflow/TempPlaces.h"

#include <cwchar>
#include <cwctype>
#include <filesystem>

#include <log4cplus/logger.h>
#include <log4cplus/loggingmacros.h>

#include "common/Md5.h"
#include "platform/codepage.h"
#include "platform/com.h"
#include "platform/paths.h"
#include "workflow/FileLists.h"
#include "workflow/FolderFiles.h"
#include "workflow/SessionTemp.h"

namespace {

// CreateDirectoryW makes one level only, so the parent must already exist; callers create nested
// folders from the outside in.
bool EnsureFolder(const std::wstring& folder) {
  return PathIsDirectoryW(folder.c_str()) || CreateDirectoryW(folder.c_str(), nullptr);
}

}  // namespace

std::wstring FormatGuidText(const GUID& guid) {
  wchar_t text[128] = {};
  std::swprintf(text, 128, L"{%08X-%04X-%04x-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                static_cast<unsigned>(guid.Data1), guid.Data2, guid.Data3, guid.Data4[0], guid.Data4[1],
                guid.Data4[2], guid.Data4[3], guid.Data4[4], guid.Data4[5], guid.Data4[6], guid.Data4[7]);
  return text;
}

std::wstring GetNewGUID() {
  // Each thread initialises COM for itself around the creation.
  HRESULT initialised = CoInitialize(nullptr);
  GUID guid{};
  std::wstring text;
  if (SUCCEEDED(CoCreateGuid(&guid))) text = FormatGuidText(guid);
  // Only a successful CoInitialize may be balanced. S_FALSE (already initialised) counts as
  // success and needs it too, while a thread in another apartment mode gets a failure and must
  // keep its own initialisation.
  if (SUCCEEDED(initialised)) CoUninitialize();
  LOG4CPLUS_INFO(log4cplus::Logger::getRoot(), ">>获得的GUDI ：" << WideToUtf8(text));
  return text;
}

std::wstring GetOutFile_PngName(const std::wstring& path) {
  // The page folders lie in this run's folder: what a caller leaves in them (an empty
  // folder after a batch) goes with the run, or at the next start after a crash.
  std::wstring temp = SessionTempFolder();
  if (temp.empty()) temp = GetPrivateTempFolder();
  if (temp.empty()) return {};
  const std::wstring fallback = temp + L"/";
  std::wstring folder = temp + L"/ZROCR/";
  // If "ZROCR" cannot be made, the GUID folder is still tried directly below temp.
  if (!EnsureFolder(folder)) folder = fallback;
  const std::wstring guid = GetNewGUID();
  // Without a GUID the folder would be shared by every caller: fall back instead.
  if (!guid.empty() && EnsureFolder(folder + guid)) {
    folder += guid + L"/";
  } else {
    folder = fallback;
  }
  const std::wstring name = GetPathOrName(path, false);
  const size_t dot = name.rfind(L'.');
  std::wstring base;
  // "scan.v2.pdf" gives the base "scan.v2" and so a prefix ending in "scan.v2_". A name without a
  // dot loses its last four characters, and one of four or fewer leaves just "_".
  if (dot != std::wstring::npos) {
    base = name.substr(0, dot);
  } else if (name.size() > 4) {
    base = name.substr(0, name.size() - 4);
  }
  std::wstring result = folder + base + L"_";
  LOG4CPLUS_INFO(log4cplus::Logger::getRoot(), ">>返回路径：" << WideToUtf8(result));
  return result;
}

std::wstring GetMD5_SaveFilePath(const std::wstring& programFolder) {
  const std::wstring folder = PathJoin(programFolder, L"temp");
  if (!EnsureFolder(folder)) return {};
  return folder + L"/";
}

std::wstring GetFileMd5(const std::wstring& path) {
  const std::optional<Md5Digest> digest = FileMd5Digest(FileSystemPath(path));
  if (!digest) {
    LOG4CPLUS_ERROR(log4cplus::Logger::getRoot(), ">>CMD5Checksum::GetMD5: CFileException caught...");
    return {};
  }
  std::wstring text = Utf8ToWide(Md5ToHex(digest->data()));
  // Lower-cased here so the digest text has one spelling, whatever case Md5ToHex produces.
  for (wchar_t& digit : text) digit = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(digit)));
  return text;
}

void DeletePageFiles(const std::wstring& prefix) {
  const std::filesystem::path prefixPath = FileSystemPath(prefix);
  const std::filesystem::path folder = prefixPath.parent_path();
  const std::string stem = prefixPath.filename().string();
  // Every name contains the empty string, so an empty stem would match all files in the folder.
  if (stem.empty()) return;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    // Matches the stem anywhere in the name, so for "scan_" a file starting "PB_scan_" goes as
    // well. Subfolders are left alone.
    if (entry.is_regular_file(error) && entry.path().filename().string().find(stem) != std::string::npos)
      std::filesystem::remove(entry.path(), error);
  }
  std::filesystem::remove(folder, error);  // refuses a folder that still holds something
}
