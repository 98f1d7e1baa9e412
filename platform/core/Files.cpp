/*
 * Implements the Win32 file calls on POSIX descriptors. The create calls turn the name into a
 * native path, map access and disposition to open() flags, and register the descriptor as a
 * FileObject in the handle table; later calls look that object up and run the matching system call
 * on its descriptor. Failures set a last error and return the Win32 failure value. The file
 * position lives in the descriptor, so reads, writes, seeks and SetEndOfFile on one handle share
 * it.
 */
#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "KernelObject.h"
#include "PathText.h"
#include "platform/codepage.h"
#include "platform/lasterror.h"
#include "platform/paths.h"

using namespace platform;

namespace {

// Owns the descriptor and closes it when the last shared pointer goes. A call in progress holds
// its own pointer from LookUpFile, so a CloseHandle on another thread can't close the descriptor
// under it.
class FileObject : public KernelObject {
 public:
  explicit FileObject(int descriptor) : descriptor_(descriptor) {}
  ~FileObject() override { close(descriptor_); }
  int Descriptor() const { return descriptor_; }

 private:
  int descriptor_;
};

int OpenFlags(DWORD access, DWORD disposition, bool* valid) {
  *valid = true;
  int flags = O_CLOEXEC;
  // Only the generic bits count. GENERIC_EXECUTE is taken as reading, GENERIC_ALL as both, and an
  // access of 0 ends up as O_RDONLY.
  bool reads = access & (GENERIC_READ | GENERIC_ALL | GENERIC_EXECUTE);
  bool writes = access & (GENERIC_WRITE | GENERIC_ALL);
  flags |= reads && writes ? O_RDWR : writes ? O_WRONLY : O_RDONLY;
  switch (disposition) {
    // O_EXCL makes the existence test and the creation one atomic step; a second creator gets
    // EEXIST, which OpenFile reports as ERROR_FILE_EXISTS.
    case CREATE_NEW: return flags | O_CREAT | O_EXCL;
    case CREATE_ALWAYS: return flags | O_CREAT | O_TRUNC;
    case OPEN_EXISTING: return flags;
    case OPEN_ALWAYS: return flags | O_CREAT;
    case TRUNCATE_EXISTING: return flags | O_TRUNC;
    default: *valid = false; return flags;
  }
}

HANDLE OpenFile(const std::string& path, DWORD access, DWORD disposition) {
  bool valid = false;
  int flags = OpenFlags(access, disposition, &valid);
  if (!valid || path.empty()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  struct stat info {};
  // Has to be asked before open(), which with O_CREAT doesn't tell whether it made the file or
  // found it.
  bool existed = stat(path.c_str(), &info) == 0;
  // open() would accept a directory for reading, so directories are refused here whatever the
  // access.
  if (existed && S_ISDIR(info.st_mode)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
  }
  int descriptor = open(path.c_str(), flags, 0666);
  if (descriptor < 0) {
    // Copied at once, since later calls may change errno.
    int error = errno;
    // With O_CREAT a missing file would have been created, so ENOENT then means that a folder on
    // the way is missing.
    if (error == EEXIST)
      SetLastError(ERROR_FILE_EXISTS);
    else if (error == ENOENT && (flags & O_CREAT))
      SetLastError(ERROR_PATH_NOT_FOUND);
    else
      SetLastErrorFromErrno(error);
    return INVALID_HANDLE_VALUE;
  }
  HANDLE handle = OpenHandle(std::make_shared<FileObject>(descriptor));
  // Windows reports an existing file that was opened or overwritten this way.
  SetLastError(existed && (disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS) ? ERROR_ALREADY_EXISTS
                                                                                     : ERROR_SUCCESS);
  return handle;
}

// A live handle to another kind of object makes the cast return null without an error being set,
// so the error is set here too.
std::shared_ptr<FileObject> LookUpFile(HANDLE file) {
  auto object = LookUpHandleAs<FileObject>(file);
  if (!object) SetLastError(ERROR_INVALID_HANDLE);
  return object;
}

bool Seek(HANDLE file, LONGLONG distance, DWORD method, LONGLONG* position) {
  auto object = LookUpFile(file);
  if (!object) return false;
  // The SEEK_ constants aren't negative, which leaves -1 free to mark an unknown method.
  int whence = method == FILE_BEGIN ? SEEK_SET : method == FILE_CURRENT ? SEEK_CUR : method == FILE_END ? SEEK_END : -1;
  if (whence < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  // A position past the end is accepted; the file grows only with a later write or SetEndOfFile.
  // On failure *position stays unwritten.
  off_t result = lseek(object->Descriptor(), distance, whence);
  if (result < 0) {
    SetLastError(ERROR_NEGATIVE_SEEK);
    return false;
  }
  *position = result;
  return true;
}

}  // namespace

// Share mode, security attributes, file attributes and template are accepted but have no effect.
HANDLE CreateFileW(LPCWSTR fileName, DWORD desiredAccess, DWORD, LPSECURITY_ATTRIBUTES, DWORD creationDisposition,
                   DWORD, HANDLE) {
  return OpenFile(NativePath(ViewOrEmpty(fileName)), desiredAccess, creationDisposition);
}

HANDLE CreateFileA(LPCSTR fileName, DWORD desiredAccess, DWORD, LPSECURITY_ATTRIBUTES, DWORD creationDisposition,
                   DWORD, HANDLE) {
  return OpenFile(NativePathFromAnsi(ViewOrEmpty(fileName)), desiredAccess, creationDisposition);
}

BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD bytesToRead, LPDWORD bytesRead, LPOVERLAPPED overlapped) {
  if (bytesRead) *bytesRead = 0;
  auto object = LookUpFile(file);
  if (!object) return FALSE;
  // Overlapped requests are refused, and a null buffer is allowed only when no bytes are asked
  // for.
  if (overlapped || (!buffer && bytesToRead)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  DWORD total = 0;
  // read() may return less than asked, so it is repeated. Asking 100 bytes of a file with 70 left
  // gives 70, then 0, and the call succeeds with 70.
  while (total < bytesToRead) {
    ssize_t count = read(object->Descriptor(), static_cast<char*>(buffer) + total, bytesToRead - total);
    if (count < 0 && errno == EINTR) continue;
    // Bytes that arrived before the error are still reported along with FALSE.
    if (count < 0) {
      SetLastError(ERROR_READ_FAULT);
      if (bytesRead) *bytesRead = total;
      return FALSE;
    }
    if (count == 0) break;  // end of file: success with fewer bytes, as on Windows
    total += static_cast<DWORD>(count);
  }
  if (bytesRead) *bytesRead = total;
  return TRUE;
}

BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD bytesToWrite, LPDWORD bytesWritten, LPOVERLAPPED overlapped) {
  if (bytesWritten) *bytesWritten = 0;
  auto object = LookUpFile(file);
  if (!object) return FALSE;
  if (overlapped || (!buffer && bytesToWrite)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  DWORD total = 0;
  // Partial writes are continued from where they stopped: 100 bytes may go out as 60 and then 40.
  while (total < bytesToWrite) {
    ssize_t count = write(object->Descriptor(), static_cast<const char*>(buffer) + total, bytesToWrite - total);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) {
      SetLastError(errno == ENOSPC || errno == EDQUOT ? ERROR_DISK_FULL : ERROR_WRITE_FAULT);
      if (bytesWritten) *bytesWritten = total;
      return FALSE;
    }
    total += static_cast<DWORD>(count);
  }
  if (bytesWritten) *bytesWritten = total;
  return TRUE;
}

BOOL GetFileSizeEx(HANDLE file, PLARGE_INTEGER fileSize) {
  auto object = LookUpFile(file);
  if (!object) return FALSE;
  struct stat info {};
  if (fstat(object->Descriptor(), &info) != 0 || !fileSize) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  fileSize->QuadPart = info.st_size;
  return TRUE;
}

// Splits the 64-bit size in two: 0x100000005 gives a high part of 1 and a return value of 5.
DWORD GetFileSize(HANDLE file, LPDWORD fileSizeHigh) {
  LARGE_INTEGER size;
  if (!GetFileSizeEx(file, &size)) return INVALID_FILE_SIZE;
  if (fileSizeHigh) *fileSizeHigh = static_cast<DWORD>(size.QuadPart >> 32);
  SetLastError(ERROR_SUCCESS);  // lets a caller tell a size of 0xFFFFFFFF from a failure
  return static_cast<DWORD>(size.QuadPart);
}

DWORD SetFilePointer(HANDLE file, LONG distanceToMove, LONG* distanceToMoveHigh, DWORD moveMethod) {
  // With a high part, the low part goes through DWORD so that its sign bit isn't spread over the
  // high half: high -1 and low -10 combine to -10. Without one, the LONG is itself signed and
  // simply widened.
  LONGLONG distance = distanceToMoveHigh
                          ? static_cast<LONGLONG>((static_cast<ULONGLONG>(static_cast<DWORD>(*distanceToMoveHigh)) << 32) |
                                                  static_cast<DWORD>(distanceToMove))
                          : distanceToMove;
  LONGLONG position = 0;
  if (!Seek(file, distance, moveMethod, &position)) return INVALID_SET_FILE_POINTER;
  if (distanceToMoveHigh) *distanceToMoveHigh = static_cast<LONG>(position >> 32);
  // A low half of 0xFFFFFFFF is also INVALID_SET_FILE_POINTER; the cleared error marks it as
  // success.
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(position);
}

BOOL SetFilePointerEx(HANDLE file, LARGE_INTEGER distanceToMove, PLARGE_INTEGER newFilePointer, DWORD moveMethod) {
  LONGLONG position = 0;
  if (!Seek(file, distanceToMove.QuadPart, moveMethod, &position)) return FALSE;
  if (newFilePointer) newFilePointer->QuadPart = position;
  return TRUE;
}

BOOL SetEndOfFile(HANDLE file) {
  auto object = LookUpFile(file);
  if (!object) return FALSE;
  // Moving by 0 only asks for the position. ftruncate then cuts the file there, or extends it with
  // zeros if the position is past the end.
  off_t position = lseek(object->Descriptor(), 0, SEEK_CUR);
  if (position < 0 || ftruncate(object->Descriptor(), position) != 0) {
    SetLastErrorFromErrno();
    return FALSE;
  }
  return TRUE;
}

BOOL FlushFileBuffers(HANDLE file) {
  auto object = LookUpFile(file);
  if (!object) return FALSE;
  if (fsync(object->Descriptor()) != 0) {
    SetLastErrorFromErrno();
    return FALSE;
  }
  return TRUE;
}
