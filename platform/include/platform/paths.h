// Folders, paths and file-system operations. Paths handed to these functions may
// use "\" or "/" as separators; paths they produce use "/". W forms take wide text,
// A forms ANSI (code page 936) text; on disk, names are UTF-8.
#pragma once

#include <string>
#include <string_view>

#include "platform/files.h"

#define MOVEFILE_REPLACE_EXISTING 0x00000001
#define MOVEFILE_COPY_ALLOWED 0x00000002
#define MOVEFILE_WRITE_THROUGH 0x00000008

#define ERROR_BUFFER_OVERFLOW 111L
#define ERROR_DISK_FULL 112L
#define ERROR_DIR_NOT_EMPTY 145L
#define ERROR_FILENAME_EXCED_RANGE 206L
#define ERROR_DIRECTORY 267L

#define CSIDL_DESKTOP 0x0000
#define CSIDL_PERSONAL 0x0005
#define CSIDL_DESKTOPDIRECTORY 0x0010
#define CSIDL_APPDATA 0x001a
#define CSIDL_LOCAL_APPDATA 0x001c
#define CSIDL_COMMON_APPDATA 0x0023
#define CSIDL_FLAG_CREATE 0x8000

#define _MAX_DRIVE 3
#define _MAX_DIR 256
#define _MAX_FNAME 256
#define _MAX_EXT 256

DWORD GetTempPathA(DWORD bufferLength, LPSTR buffer);
DWORD GetTempPathW(DWORD bufferLength, LPWSTR buffer);
UINT GetTempFileNameA(LPCSTR pathName, LPCSTR prefix, UINT unique, LPSTR tempFileName);
UINT GetTempFileNameW(LPCWSTR pathName, LPCWSTR prefix, UINT unique, LPWSTR tempFileName);
DWORD GetCurrentDirectoryA(DWORD bufferLength, LPSTR buffer);
DWORD GetCurrentDirectoryW(DWORD bufferLength, LPWSTR buffer);
BOOL SetCurrentDirectoryA(LPCSTR path);
BOOL SetCurrentDirectoryW(LPCWSTR path);
BOOL CreateDirectoryA(LPCSTR path, LPSECURITY_ATTRIBUTES attributes);
BOOL CreateDirectoryW(LPCWSTR path, LPSECURITY_ATTRIBUTES attributes);
BOOL RemoveDirectoryA(LPCSTR path);
BOOL RemoveDirectoryW(LPCWSTR path);
BOOL DeleteFileA(LPCSTR path);
BOOL DeleteFileW(LPCWSTR path);
BOOL CopyFileA(LPCSTR existingPath, LPCSTR newPath, BOOL failIfExists);
BOOL CopyFileW(LPCWSTR existingPath, LPCWSTR newPath, BOOL failIfExists);
BOOL MoveFileA(LPCSTR existingPath, LPCSTR newPath);
BOOL MoveFileW(LPCWSTR existingPath, LPCWSTR newPath);
BOOL MoveFileExA(LPCSTR existingPath, LPCSTR newPath, DWORD flags);
BOOL MoveFileExW(LPCWSTR existingPath, LPCWSTR newPath, DWORD flags);
DWORD GetFileAttributesA(LPCSTR path);
DWORD GetFileAttributesW(LPCWSTR path);
BOOL SetFileAttributesA(LPCSTR path, DWORD attributes);
BOOL SetFileAttributesW(LPCWSTR path, DWORD attributes);
BOOL PathFileExistsA(LPCSTR path);
BOOL PathFileExistsW(LPCWSTR path);
BOOL PathIsDirectoryA(LPCSTR path);
BOOL PathIsDirectoryW(LPCWSTR path);
// CSIDL_DESKTOP(DIRECTORY) is the XDG desktop folder; CSIDL_(LOCAL_)APPDATA the
// configuration folder ($XDG_CONFIG_HOME); CSIDL_PERSONAL the home folder.
BOOL SHGetSpecialFolderPathA(HWND owner, LPSTR path, int folder, BOOL create);
BOOL SHGetSpecialFolderPathW(HWND owner, LPWSTR path, int folder, BOOL create);
// Splits at the last separator and the last dot; there are no drives here, so
// drive is always empty. Buffers follow the _MAX_* sizes.
void _wsplitpath(const wchar_t* path, wchar_t* drive, wchar_t* dir, wchar_t* fileName, wchar_t* extension);
void _splitpath(const char* path, char* drive, char* dir, char* fileName, char* extension);

#define GetTempPath GetTempPathW
#define GetTempFileName GetTempFileNameW
#define GetCurrentDirectory GetCurrentDirectoryW
#define SetCurrentDirectory SetCurrentDirectoryW
#define CreateDirectory CreateDirectoryW
#define RemoveDirectory RemoveDirectoryW
#define DeleteFile DeleteFileW
#define CopyFile CopyFileW
#define MoveFile MoveFileW
#define MoveFileEx MoveFileExW
#define GetFileAttributes GetFileAttributesW
#define SetFileAttributes SetFileAttributesW
#define PathFileExists PathFileExistsW
#define PathIsDirectory PathIsDirectoryW
#define SHGetSpecialFolderPath SHGetSpecialFolderPathW

// ---- Folders of this system (no trailing separator) ----

// The running executable's full path.
std::wstring GetProgramPath();
// The folder of the running executable, where every deliverable lies.
std::wstring GetProgramFolder();
// $TMPDIR or /tmp.
std::wstring GetTempFolder();
// The XDG desktop folder (user-dirs.dirs), else $HOME/Desktop.
std::wstring GetDesktopFolder();
// $XDG_CONFIG_HOME, else $HOME/.config: where Windows would use APPDATA.
std::wstring GetConfigFolder();
// A folder only this user can enter (mode 0700), for every temporary file of the
// system. Created on first use; a squatted or loosely protected folder of the
// usual name is never used.
std::wstring GetPrivateTempFolder();
// Creates a new empty file in the private temp folder (or in `folder`, one of its own
// folders) under a name nobody else can have chosen, e.g. "prefix-4f2a9c1e.ext";
// returns its path, or "" on failure.
std::wstring CreateUniqueTempFile(std::wstring_view prefix, std::wstring_view extension,
                                  std::wstring_view folder = {});
// Creates a new folder (mode 0700) in the private temp folder; "" on failure.
std::wstring CreateUniqueTempFolder(std::wstring_view prefix);
// A new folder "<prefix>-XXXXXX" in the private temp folder that this process owns:
// `mark` (a named mutex) stays open while the owner lives, so RemoveOrphanedTempFolders
// of a later process leaves it alone until then. "" on failure.
std::wstring CreateOwnedTempFolder(std::wstring_view prefix, HANDLE* mark);
// Removes the "<prefix>-*" folders of the private temp folder whose owner has ended
// (closed its mark, exited, or was killed).
void RemoveOrphanedTempFolders(std::wstring_view prefix);

// ---- Path text (accept "/" and "\" when parsing, write "/") ----

bool IsPathSeparator(wchar_t character);
// Turns every "\" into "/".
std::wstring ToNativeSeparators(std::wstring_view path);
// Joins with exactly one "/" between the parts; an empty part is skipped.
std::wstring PathJoin(std::wstring_view folder, std::wstring_view name);
// Everything before the last separator ("" when there is none; "/" for "/x").
std::wstring PathFolder(std::wstring_view path);
// Everything after the last separator.
std::wstring PathFileName(std::wstring_view path);
// The file name's last extension with its dot (".tar.gz" gives ".gz"), or "".
std::wstring PathExtension(std::wstring_view path);
// The file name without its last extension.
std::wstring PathStem(std::wstring_view path);
// The path with its extension replaced (extension given with its dot, or "").
std::wstring PathReplaceExtension(std::wstring_view path, std::wstring_view extension);
// Creates the folder and any missing parents; true if it exists afterwards.
bool CreateFolderTree(std::wstring_view path);
// Deletes a folder with everything in it; true if it is gone afterwards.
bool DeleteFolderTree(std::wstring_view path);
