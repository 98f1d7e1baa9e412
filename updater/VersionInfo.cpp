/*
 * Reads a file's version record through the Win32 version calls and formats its fixed part as
 * text.
 */
#include "VersionInfo.h"

#include <cstdio>
#include <vector>

#include "platform/win32.h"
#include "platform/resource.h"

std::string GetFileVersionStringA(const std::wstring& path) {
  DWORD handle = 0;
  DWORD size = GetFileVersionInfoSizeW(path.c_str(), &handle);
  if (size == 0) return {};
  std::vector<BYTE> block(size);
  if (!GetFileVersionInfoW(path.c_str(), handle, size, block.data())) return {};
  VS_FIXEDFILEINFO* info = nullptr;
  UINT length = 0;
  if (!VerQueryValueW(block.data(), L"\\", reinterpret_cast<LPVOID*>(&info), &length) || !info) return {};
  char text[64];
  std::snprintf(text, sizeof text, "%d.%d.%d.%d", static_cast<int>(info->dwFileVersionMS >> 16),
                static_cast<int>(info->dwFileVersionMS & 0xFFFF), static_cast<int>(info->dwFileVersionLS >> 16),
                static_cast<int>(info->dwFileVersionLS & 0xFFFF));
  return text;
}
