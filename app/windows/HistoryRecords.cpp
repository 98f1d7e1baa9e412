#include "HistoryRecords.h"

#include "platform/win32.h"

UINT ReadHistoryCount(const std::wstring& section, const std::wstring& iniPath) {
  return ::GetPrivateProfileIntW(section.c_str(), L"Count", 0, iniPath.c_str());
}

std::wstring ReadHistoryEntry(const std::wstring& section, int index, const std::wstring& iniPath) {
  wchar_t buffer[512] = {};
  std::wstring key = std::to_wstring(index + 1);
  ::GetPrivateProfileStringW(section.c_str(), key.c_str(), L"", buffer, 512, iniPath.c_str());
  return buffer;
}

std::optional<HistoryRecord> SplitHistoryEntry(const std::wstring& entry) {
  size_t last = entry.rfind(L',');
  if (last == std::wstring::npos || last == 0) return std::nullopt;
  size_t before = entry.rfind(L',', last - 1);
  if (before == std::wstring::npos) return std::nullopt;
  return HistoryRecord{entry.substr(0, before), entry.substr(before + 1, last - before - 1), entry.substr(last + 1)};
}

std::wstring ShortHistoryFileName(const std::wstring& path) {
  // Paths recorded here use "/", records carried over from Windows "\".
  size_t separator = path.find_last_of(L"/\\");
  if (separator == std::wstring::npos) return L"";
  std::wstring name = path.substr(separator + 1);
  if (name.size() <= 20) return name;
  return name.substr(0, 10) + L"***" + name.substr(name.size() - 6);
}
