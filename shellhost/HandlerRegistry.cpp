#include "HandlerRegistry.h"

#include "platform/paths.h"
#include "platform/registry.h"

namespace {

std::optional<std::wstring> ReadDefaultText(const std::wstring& keyName) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CLASSES_ROOT, keyName.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return std::nullopt;
  wchar_t text[1024] = {};
  DWORD size = sizeof(text) - sizeof(wchar_t), type = 0;
  LSTATUS status = RegQueryValueExW(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(text), &size);
  RegCloseKey(key);
  if (status != ERROR_SUCCESS || type != REG_SZ) return std::nullopt;
  return std::wstring(text);
}

}  // namespace

std::optional<RegisteredHandler> FindRegisteredHandler(const std::wstring& firstItem) {
  const std::wstring kind = PathIsDirectoryW(firstItem.c_str()) ? L"Directory" : L"*";
  std::optional<std::wstring> classText =
      ReadDefaultText(kind + L"\\shellex\\ContextMenuHandlers\\" + kHandlerName);
  if (!classText) return std::nullopt;
  RegisteredHandler handler;
  if (FAILED(CLSIDFromString(classText->c_str(), &handler.classId))) return std::nullopt;
  std::optional<std::wstring> library = ReadDefaultText(L"CLSID\\" + *classText + L"\\InprocServer32");
  if (!library || library->empty()) return std::nullopt;
  handler.libraryPath = *library;
  return handler;
}
