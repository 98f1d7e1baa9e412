// Where a file manager finds the context-menu handler for a selection: the class id
// registered for every file ("*") or for folders ("Directory"), and the library that
// serves that class, as the extension's own registration wrote them.
#pragma once

#include <optional>
#include <string>

#include "platform/com.h"

inline constexpr const wchar_t* kHandlerName = L"zrocrmenu64";

struct RegisteredHandler {
  CLSID classId{};
  std::wstring libraryPath;
};

// The handler that applies to the item: the folder entry for a folder, the entry for
// every file otherwise. Nothing when no entry, class or library is registered.
std::optional<RegisteredHandler> FindRegisteredHandler(const std::wstring& firstItem);
