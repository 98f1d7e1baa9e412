// The MFC file classes: CFile over a file handle and CFileFind over FindFirstFile.
// Failures are return values here: Open returns FALSE (and fills the exception
// object if one is given), Write returns FALSE; nothing throws.
#pragma once

#include <memory>
#include <vector>

#include "platform/cstring.h"
#include "platform/files.h"

class CFileException {
 public:
  enum {
    none = 0,
    genericException = 1,
    fileNotFound = 2,
    badPath = 3,
    tooManyOpenFiles = 4,
    accessDenied = 5,
    invalidFile = 6,
    removeCurrentDir = 7,
    directoryFull = 8,
    badSeek = 9,
    hardIO = 10,
    sharingViolation = 11,
    lockViolation = 12,
    diskFull = 13,
    endOfFile = 14,
  };
  int m_cause = none;
  LONG m_lOsError = 0;
  CString m_strFileName;
};

class CFile {
 public:
  enum OpenFlags : UINT {
    modeRead = 0x00000,
    modeWrite = 0x00001,
    modeReadWrite = 0x00002,
    shareCompat = 0x00000,
    shareExclusive = 0x00010,
    shareDenyWrite = 0x00020,
    shareDenyRead = 0x00030,
    shareDenyNone = 0x00040,
    modeNoInherit = 0x00080,
    modeCreate = 0x01000,
    modeNoTruncate = 0x02000,
    typeText = 0x04000,  // accepted; CFile itself never translates line ends
    typeBinary = 0x08000,
  };
  enum SeekPosition : UINT { begin = 0x0, current = 0x1, end = 0x2 };

  CFile() = default;
  CFile(const CFile&) = delete;
  CFile& operator=(const CFile&) = delete;
  virtual ~CFile();

  virtual BOOL Open(LPCWSTR fileName, UINT openFlags, CFileException* error = nullptr);
  virtual UINT Read(void* buffer, UINT count);
  virtual BOOL Write(const void* buffer, UINT count);
  virtual ULONGLONG GetLength() const;
  virtual void SetLength(ULONGLONG length);
  virtual ULONGLONG Seek(LONGLONG offset, UINT from);
  void SeekToBegin() { Seek(0, begin); }
  ULONGLONG SeekToEnd() { return Seek(0, end); }
  virtual ULONGLONG GetPosition() const;
  virtual void Flush();
  virtual void Close();
  CString GetFilePath() const { return path_; }
  CString GetFileName() const;

  HANDLE m_hFile = INVALID_HANDLE_VALUE;

 private:
  CString path_;
};

class CFileFind {
 public:
  CFileFind() = default;
  CFileFind(const CFileFind&) = delete;
  CFileFind& operator=(const CFileFind&) = delete;
  virtual ~CFileFind() = default;

  // Starts a search; the first FindNextFile moves onto the first match. The
  // usual loop: for (BOOL more = f.FindFile(p); more;) { more = f.FindNextFile(); ... }
  BOOL FindFile(LPCWSTR pattern = nullptr, DWORD flags = 0);
  // Moves onto the next match; returns FALSE when that match is the last one (its
  // data can still be read).
  BOOL FindNextFile();
  void Close();

  CString GetFileName() const;
  CString GetFilePath() const;
  CString GetFileTitle() const;
  CString GetRoot() const;
  ULONGLONG GetLength() const;
  BOOL IsDirectory() const;
  BOOL IsDots() const;
  BOOL IsHidden() const;
  BOOL IsReadOnly() const;

 private:
  const WIN32_FIND_DATAW* Current() const;
  std::wstring folder_;
  std::vector<WIN32_FIND_DATAW> found_;
  int index_ = -1;
};
