/*
 * Maps the Win32 module calls onto the dynamic loader. An HMODULE is the loader's own dlopen
 * handle, and null stands for the running program in the lookups, though FreeLibrary refuses it.
 * Loading and finding by name both try the program's folder as well as the loader's search path
 * when the name has no slash. A successful load adds a reference for FreeLibrary to give back,
 * while the GetModuleHandle calls leave the count unchanged.
 */
#include "platform/module.h"

#include <dlfcn.h>
#include <link.h>
#include <sys/stat.h>

#include <filesystem>

#include "PathText.h"
#include "platform/codepage.h"
#include "platform/lasterror.h"
#include "platform/paths.h"

using namespace platform;

namespace {

// Opened once and kept. A symbol search on this handle also covers the libraries loaded at program
// start.
void* ProgramHandle() {
  static void* program = dlopen(nullptr, RTLD_LAZY);
  return program;
}

void* HandleOf(HMODULE module) { return module ? reinterpret_cast<void*>(module) : ProgramHandle(); }

link_map* LinkMapOf(HMODULE module) {
  link_map* map = nullptr;
  if (dlinfo(HandleOf(module), RTLD_DI_LINKMAP, &map) != 0) return nullptr;
  return map;
}

bool FileExists(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

HMODULE Load(const std::wstring& name) {
  if (name.empty()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::string path = NativePath(name);
  // dlopen looks up a bare name in its search path, which needn't include the program's folder, so
  // a regular file there is preferred. Otherwise the bare name goes on to the loader.
  if (path.find('/') == std::string::npos) {
    std::string beside = WideToUtf8(PathJoin(GetProgramFolder(), name));
    if (FileExists(beside)) path = beside;
  }
  // RTLD_NOW makes an unresolved function fail here rather than at its first call; RTLD_LOCAL
  // keeps the library's symbols from serving libraries loaded later.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    // A file that exists but won't load gives ERROR_BAD_EXE_FORMAT, even if the cause is a missing
    // dependency. A bare name gives ERROR_MOD_NOT_FOUND.
    bool present = path.find('/') != std::string::npos && FileExists(path);
    SetLastError(present ? ERROR_BAD_EXE_FORMAT : ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  return reinterpret_cast<HMODULE>(handle);
}

}  // namespace

HMODULE LoadLibraryW(LPCWSTR fileName) { return Load(std::wstring(ViewOrEmpty(fileName))); }
HMODULE LoadLibraryA(LPCSTR fileName) { return Load(AnsiToWide(ViewOrEmpty(fileName))); }
HMODULE LoadLibraryExW(LPCWSTR fileName, HANDLE, DWORD) { return LoadLibraryW(fileName); }

BOOL FreeLibrary(HMODULE module) {
  if (!module) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (dlclose(reinterpret_cast<void*>(module)) != 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}

FARPROC GetProcAddress(HMODULE module, LPCSTR procName) {
  if (!procName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  dlerror();
  void* symbol = dlsym(HandleOf(module), procName);
  if (!symbol) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  return reinterpret_cast<FARPROC>(symbol);
}

HMODULE GetModuleHandleW(LPCWSTR moduleName) {
  if (!moduleName) return reinterpret_cast<HMODULE>(ProgramHandle());
  std::string name = NativePath(moduleName);
  // RTLD_NOLOAD finds a library only if it is already loaded, but still adds a reference, which
  // the dlclose below gives back.
  void* handle = dlopen(name.c_str(), RTLD_LAZY | RTLD_NOLOAD);
  if (!handle && name.find('/') == std::string::npos) {
    std::string beside = WideToUtf8(PathJoin(GetProgramFolder(), moduleName));
    handle = dlopen(beside.c_str(), RTLD_LAZY | RTLD_NOLOAD);
  }
  if (!handle) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  dlclose(handle);  // the handle stays valid while the library stays loaded, as on Windows
  return reinterpret_cast<HMODULE>(handle);
}

HMODULE GetModuleHandleA(LPCSTR moduleName) {
  return moduleName ? GetModuleHandleW(AnsiToWide(moduleName).c_str()) : GetModuleHandleW(nullptr);
}

// With the FROM_ADDRESS flag moduleName isn't text but an address inside the module sought. No
// reference is added in either case.
BOOL GetModuleHandleExW(DWORD flags, LPCWSTR moduleName, HMODULE* module) {
  if (!module) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *module = (flags & GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS) ? GetModuleOfAddress(moduleName)
                                                              : GetModuleHandleW(moduleName);
  return *module != nullptr;
}

HMODULE GetModuleOfAddress(const void* address) {
  Dl_info info{};
  if (!address || !dladdr(address, &info)) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  // Recognised by its load base, the program gets the same handle as from
  // GetModuleHandleW(nullptr), so the two compare equal.
  if (info.dli_fbase == GetModuleBase(nullptr)) return reinterpret_cast<HMODULE>(ProgramHandle());
  void* handle = dlopen(info.dli_fname, RTLD_LAZY | RTLD_NOLOAD);
  if (!handle) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  dlclose(handle);
  return reinterpret_cast<HMODULE>(handle);
}

const void* GetModuleBase(HMODULE module) {
  link_map* map = LinkMapOf(module);
  Dl_info info{};
  // l_ld points at the module's dynamic section, so dladdr on it finds the module's start. l_addr
  // wouldn't do: it is an offset, and 0 for a program linked at a fixed address.
  if (!map || !map->l_ld || !dladdr(map->l_ld, &info)) return nullptr;
  return info.dli_fbase;
}

std::wstring GetModulePath(HMODULE module) {
  // The loader keeps an empty name for the program itself, so its path comes from elsewhere.
  if (!module || module == reinterpret_cast<HMODULE>(ProgramHandle()))
    return GetProgramPath();
  link_map* map = LinkMapOf(module);
  if (!map || !map->l_name || !*map->l_name) return std::wstring();
  std::error_code error;
  // A relative name is completed from the current folder at the time of this call; "a/../b" is
  // folded to "b" without following links.
  auto path = std::filesystem::absolute(map->l_name, error).lexically_normal();
  return Utf8ToWide(error ? std::string(map->l_name) : path.string());
}

namespace {
template <typename Char>
DWORD CopyModulePath(const std::basic_string<Char>& path, Char* fileName, DWORD size) {
  if (path.empty()) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return 0;
  }
  DWORD copied = CopyTruncated<Char>(path, fileName, size);
  // Returning the full size signals a cut path: 20 characters into a buffer of 10 return 10 with
  // ERROR_INSUFFICIENT_BUFFER.
  if (copied < path.size()) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return size;
  }
  return copied;
}
}  // namespace

DWORD GetModuleFileNameW(HMODULE module, LPWSTR fileName, DWORD size) {
  return CopyModulePath(GetModulePath(module), fileName, size);
}

DWORD GetModuleFileNameA(HMODULE module, LPSTR fileName, DWORD size) {
  std::wstring path = GetModulePath(module);
  // Converted before copying, so that size and result count ANSI characters. An empty path stays
  // empty and is reported as ERROR_MOD_NOT_FOUND.
  return CopyModulePath(path.empty() ? std::string() : WideToAnsi(path), fileName, size);
}
