// Where a file manager finds the context-menu handler for a selection: the class id
// registered for every file ("*") or for folders ("Directory"), and the library that
// serves that class, as the extension's own registration wrote them; and the keys
// around them, so that those registering made can go again.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/com.h"

inline constexpr const wchar_t* kHandlerName = L"zrocrmenu64";

struct RegisteredHandler {
  CLSID classId{};
  std::wstring libraryPath;
};

// The handler that applies to the item: the folder entry for a folder, the entry for
// every file otherwise. Nothing when no entry, class or library is registered.
std::optional<RegisteredHandler> FindRegisteredHandler(const std::wstring& firstItem);
// Whether a file manager still finds a handler, for files or for folders.
bool AnyHandlerRegistered();

// Every key below HKEY_CLASSES_ROOT, by its path ("a\\b").
std::set<std::wstring> ClassKeys();
// Deletes each of the keys, in their order, that holds no subkey and no value.
void RemoveEmptyClassKeys(const std::vector<std::wstring>& keys);
// True when HKEY_CLASSES_ROOT holds no key and no value at all.
bool ClassesRootEmpty();
