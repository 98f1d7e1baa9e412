/*
 * Loads a library at run time and finds its functions by name, keeping the addresses found. One
 * mutex guards resolver and cache. Until a Load succeeds, lookups give null.
 */
#include "common/SDKInstance.h"

#include <cstdio>

#include "platform/lasterror.h"
#include "platform/module.h"

namespace testdll {

SDKInstance::SDKInstance() : resolver_([](const std::string&) -> void* { return nullptr; }) {}

// Does not call FreeLibrary: WebreqApi goes on using addresses after its local instance is gone.
SDKInstance::~SDKInstance() {
  cache_.clear();
  resolver_ = nullptr;
}

bool SDKInstance::Load(const char* path) {
  if (path == nullptr) return false;
  HMODULE module = LoadLibraryA(path);
  if (module == nullptr) {
    std::printf("LoadLibraryA error: %lu\n", static_cast<unsigned long>(GetLastError()));
    std::fflush(stdout);
    return false;
  }
  std::lock_guard lock(mutex_);
  module_ = module;
  resolver_ = [module](const std::string& name) {
    return reinterpret_cast<void*>(GetProcAddress(module, name.c_str()));
  };
  return true;
}

void* SDKInstance::GetProc(const std::string& name) {
  std::lock_guard lock(mutex_);
  if (auto cached = cache_.find(name); cached != cache_.end()) return cached->second;
  void* address = resolver_(name);
  // Misses are not kept, so a name asked before Load can still be found afterwards.
  if (address != nullptr) cache_[name] = address;
  return address;
}

}  // namespace testdll
