/*
 * Turns callers' paths into UTF-8 with forward slashes, and errno values into Windows error codes,
 * for the file functions built on top.
 */
#include "PathText.h"

#include <cerrno>

#include "platform/codepage.h"
#include "platform/lasterror.h"
#include "platform/paths.h"

namespace platform {

std::string NativePath(std::wstring_view path) { return WideToUtf8(ToNativeSeparators(path)); }

std::string NativePathFromAnsi(std::string_view ansiPath) { return NativePath(AnsiToWide(ansiPath)); }

// Several errno values share a code, so the mapping cannot be reversed. A value without a case,
// such as ELOOP, gives ERROR_INVALID_FUNCTION.
DWORD ErrorFromErrno(int error) {
  switch (error) {
    case 0: return ERROR_SUCCESS;
    // ENOENT does not tell a missing file from a missing folder; callers that know it is the
    // folder, such as MakeDirectory, set ERROR_PATH_NOT_FOUND themselves.
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS: return ERROR_ACCESS_DENIED;
    case EEXIST: return ERROR_ALREADY_EXISTS;
    case ENOTEMPTY: return ERROR_DIR_NOT_EMPTY;
    case ENOSPC:
    case EDQUOT: return ERROR_DISK_FULL;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case EBADF: return ERROR_INVALID_HANDLE;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    case EBUSY:
    case ETXTBSY: return ERROR_SHARING_VIOLATION;
    case EIO: return ERROR_WRITE_FAULT;
    default: return ERROR_INVALID_FUNCTION;
  }
}

void SetLastErrorFromErrno(int error) { SetLastError(ErrorFromErrno(error)); }

void SetLastErrorFromErrno() { SetLastErrorFromErrno(errno); }

}  // namespace platform
