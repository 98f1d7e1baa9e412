#include "workflow/OutputFile.h"

#include <atomic>

#include "platform/files.h"
#include "platform/lasterror.h"
#include "platform/paths.h"
#include "platform/process.h"

namespace {

OutputFailure FailureOfLastError() {
  return GetLastError() == ERROR_DISK_FULL ? OutputFailure::DiskFull : OutputFailure::FolderNotWritable;
}

// A name beside path that no other writer of the same output picks.
std::wstring PartFileName(const std::wstring& path) {
  static std::atomic<unsigned> serial{0};
  return path + L"." + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++serial) + L".part";
}

}  // namespace

OutputFailure WriteOutputFile(const std::wstring& path, const std::string& bytes) {
  const std::wstring part = PartFileName(path);
  HANDLE file = CreateFileW(part.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return FailureOfLastError();
  DWORD written = 0;
  // No flush: the local file systems reserve space as they are written to, so
  // a full disk shows here, and a flush stalls for seconds on a busy disk.
  bool complete = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                  written == bytes.size();
  OutputFailure failure = complete ? OutputFailure::None : FailureOfLastError();
  CloseHandle(file);
  if (complete && !MoveFileExW(part.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING)) {
    failure = FailureOfLastError();
    complete = false;
  }
  if (!complete) DeleteFileW(part.c_str());
  return failure;
}

OutputFailure ProbeOutputFolder(const std::wstring& folder) {
  const std::wstring probe = PartFileName(PathJoin(folder, L".zrocr-probe"));
  HANDLE file = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return FailureOfLastError();
  // One block of content: an empty file still fits on a full disk.
  const std::string block(4096, '\0');
  DWORD written = 0;
  const bool fits = WriteFile(file, block.data(), static_cast<DWORD>(block.size()), &written, nullptr) &&
                    written == block.size();
  const OutputFailure failure = fits ? OutputFailure::None : FailureOfLastError();
  CloseHandle(file);
  DeleteFileW(probe.c_str());
  return failure;
}
