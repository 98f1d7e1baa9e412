#include "workflow/OutputFile.h"

#include "platform/lasterror.h"
#include "platform/partfile.h"
#include "platform/paths.h"

namespace {

OutputFailure FailureOfLastError() {
  return GetLastError() == ERROR_DISK_FULL ? OutputFailure::DiskFull : OutputFailure::FolderNotWritable;
}

}  // namespace

OutputFailure WriteOutputFile(const std::wstring& path, const std::string& bytes) {
  return WriteWholeFile(path, bytes) ? OutputFailure::None : FailureOfLastError();
}

OutputFailure ProbeOutputFolder(const std::wstring& folder) {
  // A part file that is never committed: it goes when the probe ends.
  CPartFile probe(PathJoin(folder, L".zrocr-probe"));
  // One block of content: an empty file still fits on a full disk.
  return probe.Write(std::string(4096, '\0')) ? OutputFailure::None : FailureOfLastError();
}
