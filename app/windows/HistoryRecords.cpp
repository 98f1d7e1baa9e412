#include "HistoryRecords.h"

#include <algorithm>
#include <cstdint>
#include <cctype>
#include <string_view>
#include <filesystem>
#include <limits>
#include <system_error>

#include "platform/codepage.h"
#include "platform/profile.h"
#include "platform/profile_section.h"
#include "platform/win32.h"

namespace {

// The longest entry the window reads, as its 512-character buffer held it.
constexpr size_t kEntryLength = 511;
// A main.ini this large is not one the program wrote; its history is not read.
constexpr std::uintmax_t kLargestIniFile = 64u << 20;

// The number a key names when it is written as GetPrivateProfileString would be asked
// for it: decimal without leading zeros or signs.
std::optional<UINT> RecordNumber(std::string_view key) {
  if (key.empty() || key.size() > 10 || key[0] == '0') return std::nullopt;
  unsigned long long number = 0;
  for (char character : key) {
    if (character < '0' || character > '9') return std::nullopt;
    number = number * 10 + static_cast<unsigned>(character - '0');
  }
  if (number > std::numeric_limits<UINT>::max()) return std::nullopt;
  return static_cast<UINT>(number);
}

// "Count" in any case; a key with bytes beyond ASCII is never it.
bool IsCountKey(std::string_view key) {
  return key.size() == 5 && std::equal(key.begin(), key.end(), "count", [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) == b;
         });
}

// Where an entry splits: its last comma and the last one before it.
template <typename Char>
std::optional<std::pair<size_t, size_t>> SplittingCommas(std::basic_string_view<Char> entry) {
  const size_t last = entry.rfind(Char(','));
  if (last == entry.npos || last == 0) return std::nullopt;
  const size_t before = entry.rfind(Char(','), last - 1);
  if (before == entry.npos) return std::nullopt;
  return std::make_pair(before, last);
}

}  // namespace

HistorySection::HistorySection(const std::wstring& section, const std::wstring& iniPath) {
  std::error_code error;
  const auto size = std::filesystem::file_size(std::filesystem::path(WideToUtf8(iniPath)), error);
  if (error || size == 0 || size > kLargestIniFile) return;
  bool countSeen = false;
  // The records stay where the file's bytes were read: no second copy of them.
  ForEachProfileSectionEntry(section, iniPath, bytes_, [&](std::string_view key, std::string_view value) {
    if (IsCountKey(key)) {
      // The first of two keys of one name is the one the profile functions read.
      if (!countSeen) count_ = ProfileIntFromText(AnsiToWide(value), 0);
      countSeen = true;
    } else if (auto number = RecordNumber(key)) {
      records_.push_back(Stored{*number, static_cast<size_t>(value.data() - bytes_.data()), value.size()});
    }
    return true;
  });
  // Key order; of two keys of one number the first in the file stays.
  std::stable_sort(records_.begin(), records_.end(),
                   [](const Stored& a, const Stored& b) { return a.number < b.number; });
  records_.erase(std::unique(records_.begin(), records_.end(),
                             [](const Stored& a, const Stored& b) { return a.number == b.number; }),
                 records_.end());
  records_.shrink_to_fit();
}

const HistorySection::Stored* HistorySection::Find(UINT number) const {
  auto found = std::lower_bound(records_.begin(), records_.end(), number,
                                [](const Stored& record, UINT key) { return record.number < key; });
  return found != records_.end() && found->number == number ? &*found : nullptr;
}

std::wstring HistorySection::Decode(const Stored& record) const {
  std::wstring entry = AnsiToWide(std::string_view(bytes_).substr(record.offset, record.length));
  if (entry.size() > kEntryLength) entry.resize(kEntryLength);
  return entry;
}

std::wstring HistorySection::ReadHistoryEntry(UINT index) const {
  if (index == std::numeric_limits<UINT>::max()) return L"";
  const Stored* record = Find(index + 1);
  return record ? Decode(*record) : L"";
}

std::vector<UINT> HistorySection::RecordIndexes() const {
  std::vector<UINT> indexes;
  for (const Stored& record : records_) {
    if (record.number > count_) break;
    indexes.push_back(record.number - 1);
  }
  return indexes;
}

std::vector<UINT> HistorySection::ListedIndexes() const {
  std::vector<UINT> indexes;
  for (const Stored& record : records_) {
    if (record.number > count_) break;
    // A comma byte is never part of a multibyte character, so an entry short enough
    // to need no cut is checked in its bytes; a longer one is decoded and cut first.
    const std::string_view bytes = std::string_view(bytes_).substr(record.offset, record.length);
    const bool complete = bytes.size() <= kEntryLength ? SplittingCommas(bytes).has_value()
                                                       : SplittingCommas(std::wstring_view(Decode(record))).has_value();
    if (complete) indexes.push_back(record.number - 1);
  }
  return indexes;
}

std::optional<HistoryRecord> SplitHistoryEntry(const std::wstring& entry) {
  const auto commas = SplittingCommas(std::wstring_view(entry));
  if (!commas) return std::nullopt;
  const auto [before, last] = *commas;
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
