// Loads a shared library and looks its entry points up by name through a
// cache. A library loaded here is never unloaded, so looked-up addresses stay
// valid for the life of the process.
#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <string>

#include "platform/wintypes.h"

namespace testdll {

class SDKInstance {
 public:
  SDKInstance();
  virtual ~SDKInstance();

  // False for a null path, or when the library cannot be loaded; the latter
  // prints "LoadLibraryA error: " and the system error code.
  bool Load(const char* path);
  // Null when nothing is loaded or the name is not exported. Only found
  // addresses are cached, so a missing name is asked for again each time.
  void* GetProc(const std::string& name);

 private:
  HMODULE module_ = nullptr;
  std::map<std::string, void*> cache_;
  std::function<void*(const std::string&)> resolver_;
  // One instance may be shared by several threads.
  std::mutex mutex_;
};

}  // namespace testdll
