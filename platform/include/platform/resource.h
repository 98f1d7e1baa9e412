// Resources embedded in a module (the program or a shared library) and read by
// type and name as on Windows: FindResource, LoadResource, LockResource,
// SizeofResource. Files are embedded at build time with the CMake function
//   zrocr_embed_resource(TARGET TYPE NAME FILE)
// e.g. zrocr_embed_resource(ZROCR RES 110 skins/main.zip); each module finds only
// its own resources, as with Windows module handles. Numeric names and types are
// written as numbers, text ones as text (compared without regard to case).
//
// Version information: zrocr_embed_version(TARGET VERSION a.b.c.d [STRINGS key
// value ...]) records a version in the module file; GetFileVersionInfo reads it
// from any such file by path, loaded or not, and VerQueryValue reads "\" (the
// VS_FIXEDFILEINFO), "\VarFileInfo\Translation" and
// "\StringFileInfo\<language><code page>\<key>".
#pragma once

#include <cstddef>

#include "platform/wintypes.h"

// Spelled exactly as in platform/input.h, which defines them for cursors too.
#define MAKEINTRESOURCEW(i) (reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(static_cast<WORD>(i))))
#define MAKEINTRESOURCE(i) MAKEINTRESOURCEW(i)
#define IS_INTRESOURCE(r) ((reinterpret_cast<ULONG_PTR>(r) >> 16) == 0)
#define MAKEINTRESOURCEA(i) (reinterpret_cast<LPCSTR>(static_cast<ULONG_PTR>(static_cast<WORD>(i))))
#define RT_ICON MAKEINTRESOURCE(3)
#define RT_BITMAP MAKEINTRESOURCE(2)
#define RT_RCDATA MAKEINTRESOURCE(10)
#define RT_GROUP_ICON MAKEINTRESOURCE(14)
#define RT_VERSION MAKEINTRESOURCE(16)
#define ERROR_RESOURCE_DATA_NOT_FOUND 1812L
#define ERROR_RESOURCE_TYPE_NOT_FOUND 1813L
#define ERROR_RESOURCE_NAME_NOT_FOUND 1814L

// hModule null means the program. ERROR_RESOURCE_NAME_NOT_FOUND when missing.
HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type);
HRSRC FindResourceA(HMODULE module, LPCSTR name, LPCSTR type);
HRSRC FindResourceExW(HMODULE module, LPCWSTR type, LPCWSTR name, WORD language);
HGLOBAL LoadResource(HMODULE module, HRSRC resource);
// The bytes stay valid while the module is loaded; nothing is to be freed.
LPVOID LockResource(HGLOBAL resource);
DWORD SizeofResource(HMODULE module, HRSRC resource);
BOOL FreeResource(HGLOBAL resource);

#define FindResource FindResourceW
#define FindResourceEx FindResourceExW

// ---- Version information ----

#define VS_FFI_SIGNATURE 0xFEEF04BDu
#define VS_FFI_STRUCVERSION 0x00010000u
#define VOS_NT_WINDOWS32 0x00040004u
#define VFT_APP 0x00000001u
#define VFT_DLL 0x00000002u

struct VS_FIXEDFILEINFO {
  DWORD dwSignature = 0;
  DWORD dwStrucVersion = 0;
  DWORD dwFileVersionMS = 0;
  DWORD dwFileVersionLS = 0;
  DWORD dwProductVersionMS = 0;
  DWORD dwProductVersionLS = 0;
  DWORD dwFileFlagsMask = 0;
  DWORD dwFileFlags = 0;
  DWORD dwFileOS = 0;
  DWORD dwFileType = 0;
  DWORD dwFileSubtype = 0;
  DWORD dwFileDateMS = 0;
  DWORD dwFileDateLS = 0;
};

// 0 with ERROR_RESOURCE_TYPE_NOT_FOUND when the file carries no version record.
DWORD GetFileVersionInfoSizeW(LPCWSTR fileName, LPDWORD handle);
DWORD GetFileVersionInfoSizeA(LPCSTR fileName, LPDWORD handle);
BOOL GetFileVersionInfoW(LPCWSTR fileName, DWORD handle, DWORD length, LPVOID data);
BOOL GetFileVersionInfoA(LPCSTR fileName, DWORD handle, DWORD length, LPVOID data);
// Points into the block GetFileVersionInfo filled; *length counts characters for
// text and bytes for the other values.
BOOL VerQueryValueW(LPCVOID block, LPCWSTR subBlock, LPVOID* buffer, UINT* length);

#define GetFileVersionInfoSize GetFileVersionInfoSizeW
#define GetFileVersionInfo GetFileVersionInfoW
#define VerQueryValue VerQueryValueW

// Called by the code that zrocr_embed_resource generates, when the module is loaded
// and unloaded.
void RegisterEmbeddedResource(const char* type, const char* name, const void* data, std::size_t size);
void UnregisterEmbeddedResource(const void* data);
