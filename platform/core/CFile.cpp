/*
 * Wraps one Win32-style file handle with its path. Open sets both and Close resets both; in
 * between, the other methods work on the handle's single file position, so reads, writes and seeks
 * affect one another. Most failures show only as 0 or FALSE, with just Open filling in an
 * exception object.
 */
#include "platform/cfile.h"

#include "platform/lasterror.h"
#include "platform/paths.h"

namespace {

int CauseOf(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND: return CFileException::fileNotFound;
    case ERROR_PATH_NOT_FOUND: return CFileException::badPath;
    case ERROR_ACCESS_DENIED: return CFileException::accessDenied;
    case ERROR_SHARING_VIOLATION: return CFileException::sharingViolation;
    case ERROR_DISK_FULL: return CFileException::diskFull;
    default: return CFileException::genericException;
  }
}

}  // namespace

CFile::~CFile() { Close(); }

BOOL CFile::Open(LPCWSTR fileName, UINT openFlags, CFileException* error) {
  // An object can be reused: the earlier file is closed even when the new open fails.
  Close();
  // Read-write is tested first, and with neither write flag the file opens read-only.
  DWORD access = (openFlags & modeReadWrite) ? (GENERIC_READ | GENERIC_WRITE)
                 : (openFlags & modeWrite)   ? GENERIC_WRITE
                                             : GENERIC_READ;
  // modeCreate alone empties an existing file; with modeNoTruncate its content is kept. Without
  // modeCreate the file must exist.
  DWORD disposition = (openFlags & modeCreate) ? ((openFlags & modeNoTruncate) ? OPEN_ALWAYS : CREATE_ALWAYS) : OPEN_EXISTING;
  m_hFile = CreateFileW(fileName, access, 0, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (m_hFile == INVALID_HANDLE_VALUE) {
    // Saved at once and set again below, since filling in the exception could change the thread's
    // last error.
    DWORD lastError = GetLastError();
    if (error) {
      error->m_cause = CauseOf(lastError);
      error->m_lOsError = static_cast<LONG>(lastError);
      error->m_strFileName = fileName;
    }
    SetLastError(lastError);
    return FALSE;
  }
  path_ = fileName;
  return TRUE;
}

UINT CFile::Read(void* buffer, UINT count) {
  DWORD read = 0;
  // A failed read and the end of the file both return 0.
  if (!ReadFile(m_hFile, buffer, count, &read, nullptr)) return 0;
  return read;
}

BOOL CFile::Write(const void* buffer, UINT count) {
  DWORD written = 0;
  // A write that stores fewer bytes than asked counts as a failure.
  return WriteFile(m_hFile, buffer, count, &written, nullptr) && written == count;
}

ULONGLONG CFile::GetLength() const {
  LARGE_INTEGER size;
  return GetFileSizeEx(m_hFile, &size) ? static_cast<ULONGLONG>(size.QuadPart) : 0;
}

void CFile::SetLength(ULONGLONG length) {
  LARGE_INTEGER position, target;
  target.QuadPart = static_cast<LONGLONG>(length);
  LARGE_INTEGER zero;
  if (!SetFilePointerEx(m_hFile, zero, &position, FILE_CURRENT)) return;
  // SetEndOfFile cuts or extends at the current position, so the pointer has to move there first.
  SetFilePointerEx(m_hFile, target, nullptr, FILE_BEGIN);
  SetEndOfFile(m_hFile);
  SetFilePointerEx(m_hFile, position, nullptr, FILE_BEGIN);
}

ULONGLONG CFile::Seek(LONGLONG offset, UINT from) {
  LARGE_INTEGER distance, position;
  distance.QuadPart = offset;
  // Gives the new position from the start of the file; 0 can mean either the start or a failure.
  return SetFilePointerEx(m_hFile, distance, &position, from) ? static_cast<ULONGLONG>(position.QuadPart) : 0;
}

ULONGLONG CFile::GetPosition() const {
  LARGE_INTEGER zero, position;
  return SetFilePointerEx(m_hFile, zero, &position, FILE_CURRENT) ? static_cast<ULONGLONG>(position.QuadPart) : 0;
}

void CFile::Flush() { FlushFileBuffers(m_hFile); }

// Can be called repeatedly: once the handle is reset, a further call closes nothing. Open and the
// destructor rely on this.
void CFile::Close() {
  if (m_hFile != INVALID_HANDLE_VALUE) CloseHandle(m_hFile);
  m_hFile = INVALID_HANDLE_VALUE;
  path_.Empty();
}

CString CFile::GetFileName() const { return CString(PathFileName(path_.str())); }
