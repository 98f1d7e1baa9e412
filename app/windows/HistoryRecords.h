// Reading the history records that the main window keeps in main.ini: one section
// per OCR mode, "Count" records under the keys "1" to Count, each "date,input,output".
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/wintypes.h"

// One mode's history section, read from the file once. The file is outside input: its
// Count may promise billions of records, so only the records that exist are visited.
class HistorySection {
 public:
  HistorySection(const std::wstring& section, const std::wstring& iniPath);

  // "Count" as GetPrivateProfileInt reads it; 0 when missing.
  UINT ReadHistoryCount() const { return count_; }
  // Record `index` counted from 0 (key index + 1), cut to 511 characters; "" when missing.
  std::wstring ReadHistoryEntry(UINT index) const;
  // The indexes of the records that exist below Count, in key order.
  std::vector<UINT> RecordIndexes() const;

 private:
  UINT count_ = 0;
  std::map<UINT, std::wstring> records_;  // by key number, the first of duplicate keys
};

struct HistoryRecord {
  std::wstring date;
  std::wstring inputPath;
  std::wstring outputPath;
};
// Splits at the last comma and again at the last comma before it, so a date may
// hold commas but the paths may not; an entry with fewer than two commas is none.
std::optional<HistoryRecord> SplitHistoryEntry(const std::wstring& entry);
// The file name a row shows: the part after the last separator ("" without one),
// names over 20 characters cut to their first 10, "***" and their last 6.
std::wstring ShortHistoryFileName(const std::wstring& path);
