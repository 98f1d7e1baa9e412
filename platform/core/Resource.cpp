/*
 * Keeps a table of resources linked into modules and serves it through the Windows resource calls.
 * Registration finds the owning module from the data's address; a lookup matches module base, type
 * and name, and returns the table entry itself as the HRSRC. LoadResource and LockResource then
 * hand out the registered data without a copy, so the data must outlive its use, and unregistering
 * it makes its HRSRC values invalid.
 */
#include "platform/resource.h"

#include <dlfcn.h>

#include <algorithm>
#include <list>
#include <mutex>
#include <string>

#include "platform/codepage.h"
#include "platform/lasterror.h"
#include "platform/module.h"

namespace {

struct EmbeddedResource {
  const void* moduleBase;
  // Registration stores type and name unchanged and Find compares them exactly, so both must
  // already have the form that ResourceKey produces.
  std::string type;  // "#110" or upper-case text
  std::string name;
  const void* data;
  std::size_t size;
};

struct ResourceTable {
  std::mutex lock;
  std::list<EmbeddedResource> resources;  // a list keeps HRSRC values stable
};

ResourceTable& Table() {
  static auto* table = new ResourceTable;
  return *table;
}

template <typename Char>
std::string ResourceKey(const Char* id) {
  // Must come first: such an id is a small number in a pointer's place and must not be read as
  // text.
  if (IS_INTRESOURCE(id)) return "#" + std::to_string(reinterpret_cast<ULONG_PTR>(id));
  std::string key;
  if constexpr (sizeof(Char) == 1)
    key = WideToUtf8(AnsiToWide(id));
  else
    key = WideToUtf8(id);
  // "#110" names resource 110 as MAKEINTRESOURCE(110) does; leading zeros aside.
  if (key.size() > 1 && key[0] == '#' && key.find_first_not_of("0123456789", 1) == std::string::npos)
    return "#" + std::to_string(std::stoul(key.substr(1)));
  for (char& c : key)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return key;
}

HRSRC Find(HMODULE module, const std::string& name, const std::string& type) {
  const void* base = GetModuleBase(module);
  ResourceTable& table = Table();
  std::lock_guard guard(table.lock);
  // Remembers whether the module has this type at all, which picks the error code.
  bool typeSeen = false;
  for (auto& resource : table.resources) {
    if (resource.moduleBase != base || resource.type != type) continue;
    typeSeen = true;
    if (resource.name == name) return reinterpret_cast<HRSRC>(&resource);
  }
  SetLastError(typeSeen ? ERROR_RESOURCE_NAME_NOT_FOUND : ERROR_RESOURCE_TYPE_NOT_FOUND);
  return nullptr;
}

}  // namespace

void RegisterEmbeddedResource(const char* type, const char* name, const void* data, std::size_t size) {
  // Zeroed first, so the base is null if dladdr finds no module for the address.
  Dl_info info{};
  dladdr(data, &info);
  ResourceTable& table = Table();
  std::lock_guard guard(table.lock);
  table.resources.push_back({info.dli_fbase, type, name, data, size});
}

void UnregisterEmbeddedResource(const void* data) {
  ResourceTable& table = Table();
  std::lock_guard guard(table.lock);
  table.resources.remove_if([data](const EmbeddedResource& resource) { return resource.data == data; });
}

HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type) {
  if (!name || !type) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return Find(module, ResourceKey(name), ResourceKey(type));
}

HRSRC FindResourceA(HMODULE module, LPCSTR name, LPCSTR type) {
  if (!name || !type) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return Find(module, ResourceKey(name), ResourceKey(type));
}

// Takes type before name, the reverse of FindResourceW, and ignores the language.
HRSRC FindResourceExW(HMODULE module, LPCWSTR type, LPCWSTR name, WORD) { return FindResourceW(module, name, type); }

HGLOBAL LoadResource(HMODULE, HRSRC resource) {
  if (!resource) {
    SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return nullptr;
  }
  return const_cast<void*>(reinterpret_cast<EmbeddedResource*>(resource)->data);
}

LPVOID LockResource(HGLOBAL resource) { return resource; }

DWORD SizeofResource(HMODULE, HRSRC resource) {
  if (!resource) {
    SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return 0;
  }
  return static_cast<DWORD>(reinterpret_cast<EmbeddedResource*>(resource)->size);
}

// Nothing was allocated, so there is nothing to free; FALSE is the Windows result for success.
BOOL FreeResource(HGLOBAL) { return FALSE; }
