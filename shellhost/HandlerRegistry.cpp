/*
 * Reads and prunes the keys below HKEY_CLASSES_ROOT that lead from a selected item to its handler.
 * A lookup takes two steps: the handler entry for the item's kind gives a class id, and that
 * class's InprocServer32 key gives the library. ClassKeys lists the whole tree, while
 * RemoveEmptyClassKeys and ClassesRootEmpty go by the counts that Holds reports.
 */
#include "HandlerRegistry.h"

#include <vector>

#include "platform/paths.h"
#include "platform/registry.h"

namespace {

std::optional<std::wstring> ReadDefaultText(const std::wstring& keyName) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CLASSES_ROOT, keyName.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return std::nullopt;
  wchar_t text[1024] = {};
  // One character is held back from the size, so the text ends in a zero even when the stored
  // value does not; stored data of more than 1023 characters fails the query and counts as
  // nothing.
  DWORD size = sizeof(text) - sizeof(wchar_t), type = 0;
  LSTATUS status = RegQueryValueExW(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(text), &size);
  RegCloseKey(key);
  if (status != ERROR_SUCCESS || type != REG_SZ) return std::nullopt;
  return std::wstring(text);
}

constexpr std::pair<DWORD, DWORD> kNothing{0, 0};

// Counts of a key's subkeys and values; nothing when it cannot be read.
std::optional<std::pair<DWORD, DWORD>> Holds(const std::wstring& keyName) {
  HKEY key = HKEY_CLASSES_ROOT;
  if (!keyName.empty() && RegOpenKeyExW(HKEY_CLASSES_ROOT, keyName.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
    return std::nullopt;
  DWORD subKeys = 0, values = 0;
  LSTATUS status = RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, &values, nullptr,
                                    nullptr, nullptr, nullptr);
  RegCloseKey(key);
  if (status != ERROR_SUCCESS) return std::nullopt;
  return std::make_pair(subKeys, values);
}

void AddSubKeys(const std::wstring& keyName, std::set<std::wstring>& keys) {
  HKEY key = HKEY_CLASSES_ROOT;
  if (!keyName.empty() && RegOpenKeyExW(HKEY_CLASSES_ROOT, keyName.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
    return;
  std::vector<std::wstring> names;
  wchar_t name[256];
  for (DWORD index = 0;; ++index) {
    // The call overwrites length with the name's length, so it is set to the buffer's size again
    // each round.
    DWORD length = static_cast<DWORD>(std::size(name));
    if (RegEnumKeyExW(key, index, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    names.push_back(keyName.empty() ? name : keyName + L"\\" + name);
  }
  RegCloseKey(key);
  for (const std::wstring& child : names) {
    keys.insert(child);
    AddSubKeys(child, keys);
  }
}

// Where the handler for every file ("*") or for folders ("Directory") is named.
std::wstring HandlerKey(const std::wstring& kind) { return kind + L"\\shellex\\ContextMenuHandlers\\" + kHandlerName; }

}  // namespace

std::optional<RegisteredHandler> FindRegisteredHandler(const std::wstring& firstItem) {
  // A path that names no existing folder, a missing one included, is looked up as a file.
  const std::wstring kind = PathIsDirectoryW(firstItem.c_str()) ? L"Directory" : L"*";
  std::optional<std::wstring> classText = ReadDefaultText(HandlerKey(kind));
  if (!classText) return std::nullopt;
  RegisteredHandler handler;
  if (FAILED(CLSIDFromString(classText->c_str(), &handler.classId))) return std::nullopt;
  std::optional<std::wstring> library = ReadDefaultText(L"CLSID\\" + *classText + L"\\InprocServer32");
  if (!library || library->empty()) return std::nullopt;
  handler.libraryPath = *library;
  return handler;
}

bool AnyHandlerRegistered() {
  // Only the handler entry counts here; FindRegisteredHandler may still find no class or library
  // behind it.
  return ReadDefaultText(HandlerKey(L"*")).has_value() || ReadDefaultText(HandlerKey(L"Directory")).has_value();
}

std::set<std::wstring> ClassKeys() {
  std::set<std::wstring> keys;
  AddSubKeys(L"", keys);
  return keys;
}

void RemoveEmptyClassKeys(const std::vector<std::wstring>& keys) {
  // Subkeys must come before their parents: with "a\\b" ahead of "a", a can be empty by the time
  // it is looked at. A key that cannot be read gives nothing, which never equals kNothing, and
  // stays.
  for (const std::wstring& key : keys)
    if (Holds(key) == kNothing) RegDeleteKeyW(HKEY_CLASSES_ROOT, key.c_str());
}

bool ClassesRootEmpty() { return Holds(L"") == kNothing; }
