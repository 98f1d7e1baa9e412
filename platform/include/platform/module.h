// Loadable modules (shared libraries) with the Windows module functions. An HMODULE
// is the library's loader handle; the null module is the running program.
#pragma once

#include <string>

#include "platform/wintypes.h"

#define ERROR_BAD_EXE_FORMAT 193L
#define GET_MODULE_HANDLE_EX_FLAG_PIN 0x00000001
#define GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT 0x00000002
#define GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS 0x00000004

// A path with a folder is loaded as it stands; a bare file name is looked for in the
// program folder first (as Windows searches the application folder first), then
// along the loader's usual paths. ERROR_MOD_NOT_FOUND when there is no such file,
// ERROR_BAD_EXE_FORMAT when the file is not a loadable library.
HMODULE LoadLibraryA(LPCSTR fileName);
HMODULE LoadLibraryW(LPCWSTR fileName);
HMODULE LoadLibraryExW(LPCWSTR fileName, HANDLE reserved, DWORD flags);
BOOL FreeLibrary(HMODULE module);
// ERROR_PROC_NOT_FOUND for a name the module does not export.
FARPROC GetProcAddress(HMODULE module, LPCSTR procName);
// Null gives the program; a name gives an already loaded library, else null.
HMODULE GetModuleHandleA(LPCSTR moduleName);
HMODULE GetModuleHandleW(LPCWSTR moduleName);
BOOL GetModuleHandleExW(DWORD flags, LPCWSTR moduleName, HMODULE* module);
// Full path of the module's file (the program for null), truncated to the buffer
// with ERROR_INSUFFICIENT_BUFFER as Windows does.
DWORD GetModuleFileNameA(HMODULE module, LPSTR fileName, DWORD size);
DWORD GetModuleFileNameW(HMODULE module, LPWSTR fileName, DWORD size);

#define LoadLibrary LoadLibraryW
#define LoadLibraryEx LoadLibraryExW
#define GetModuleHandle GetModuleHandleW
#define GetModuleHandleEx GetModuleHandleExW
#define GetModuleFileName GetModuleFileNameW

// The module whose code or data holds the address: a library finds its own handle
// with GetModuleOfAddress(reinterpret_cast<const void*>(&SomeFunctionOfIt)).
HMODULE GetModuleOfAddress(const void* address);
// Full path of the module's file; "" if the handle is not a loaded module.
std::wstring GetModulePath(HMODULE module);
// Base address of a module's image, the key under which its resources are kept.
const void* GetModuleBase(HMODULE module);
