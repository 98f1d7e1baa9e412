// Path and error plumbing shared by the platform's file functions.
#pragma once

#include <string>
#include <string_view>

#include "platform/wintypes.h"

namespace platform {

// File-system paths are UTF-8 bytes with "/" separators. Callers written for
// Windows build paths with "\", so both separators are accepted on the way in.
std::string NativePath(std::wstring_view path);
std::string NativePathFromAnsi(std::string_view ansiPath);

// Sets the calling thread's last error from errno (or the given value) in Windows terms.
DWORD ErrorFromErrno(int error);
void SetLastErrorFromErrno(int error);
void SetLastErrorFromErrno();

// Copies text into a caller's buffer with the GetTempPath/GetCurrentDirectory
// convention: on success the length without the terminator; when the buffer is
// too small, the size needed including the terminator, and nothing is written.
template <typename Char>
DWORD CopyToBufferOrSize(std::basic_string_view<Char> text, Char* buffer, DWORD bufferLength) {
  if (!buffer || bufferLength < text.size() + 1) return static_cast<DWORD>(text.size() + 1);
  text.copy(buffer, text.size());
  buffer[text.size()] = 0;
  return static_cast<DWORD>(text.size());
}

// Copies text with the truncating convention (GetModuleFileName, profile strings):
// at most bufferLength - 1 characters and a terminator.
template <typename Char>
DWORD CopyTruncated(std::basic_string_view<Char> text, Char* buffer, DWORD bufferLength) {
  if (!buffer || bufferLength == 0) return 0;
  size_t count = std::min<size_t>(text.size(), bufferLength - 1);
  text.copy(buffer, count);
  buffer[count] = 0;
  return static_cast<DWORD>(count);
}

}  // namespace platform
