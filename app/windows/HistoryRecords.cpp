#include "HistoryRecords.h"

#include <algorithm>
#include <cstdint>
#include <cwctype>
#include <cwchar>
#include <filesystem>
#include <limits>
#include <system_error>

#include "platform/codepage.h"
#include "platform/win32.h"

namespace {

// The longest entry the window reads, as its 512-character buffer held it.
constexpr size_t kEntryLength = 511;
// A main.ini this large is not one the program wrote; its history is not read.
constexpr std::uintmax_t kLargestIniFile = 64u << 20;

// Each character of the file comes from at least one byte, so its size in characters
// and two closing nulls hold any section of it: one read, whatever the file holds.
std::vector<wchar_t> ReadSectionLines(const std::wstring& section, const std::wstring& iniPath) {
  std::error_code error;
  const auto bytes = std::filesystem::file_size(std::filesystem::path(WideToUtf8(iniPath)), error);
  if (error || bytes == 0 || bytes > kLargestIniFile) return {};
  std::vector<wchar_t> lines(static_cast<size_t>(bytes) + 2);
  ::GetPrivateProfileSectionW(section.c_str(), lines.data(), static_cast<DWORD>(lines.size()), iniPath.c_str());
  return lines;
}

// The number a key names when it is written as GetPrivateProfileString would be asked
// for it: decimal without leading zeros or signs.
std::optional<UINT> RecordNumber(const std::wstring& key) {
  if (key.empty() || key.size() > 10 || key[0] == L'0') return std::nullopt;
  unsigned long long number = 0;
  for (wchar_t character : key) {
    if (character < L'0' || character > L'9') return std::nullopt;
    number = number * 10 + static_cast<unsigned>(character - L'0');
  }
  if (number > std::numeric_limits<UINT>::max()) return std::nullopt;
  return static_cast<UINT>(number);
}

bool IsCountKey(const std::wstring& key) {
  return key.size() == 5 && std::equal(key.begin(), key.end(), L"count",
                                       [](wchar_t a, wchar_t b) { return static_cast<wchar_t>(std::towlower(a)) == b; });
}

}  // namespace

HistorySection::HistorySection(const std::wstring& section, const std::wstring& iniPath) {
  const std::vector<wchar_t> lines = ReadSectionLines(section, iniPath);
  bool countSeen = false;
  for (const wchar_t* line = lines.data(); !lines.empty() && *line; line += wcslen(line) + 1) {
    const std::wstring text = line;
    const size_t equals = text.find(L'=');
    if (equals == std::wstring::npos) continue;
    const std::wstring key = text.substr(0, equals), value = text.substr(equals + 1);
    if (IsCountKey(key)) {
      // The first of two keys of one name is the one the profile functions read.
      if (!countSeen) count_ = ProfileIntFromText(value, 0);
      countSeen = true;
    } else if (auto number = RecordNumber(key)) {
      records_.emplace(*number, value.substr(0, kEntryLength));
    }
  }
}

std::wstring HistorySection::ReadHistoryEntry(UINT index) const {
  if (index == std::numeric_limits<UINT>::max()) return L"";
  auto found = records_.find(index + 1);
  return found == records_.end() ? L"" : found->second;
}

std::vector<UINT> HistorySection::RecordIndexes() const {
  std::vector<UINT> indexes;
  for (const auto& [number, entry] : records_) {
    if (number > count_) break;
    indexes.push_back(number - 1);
  }
  return indexes;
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
