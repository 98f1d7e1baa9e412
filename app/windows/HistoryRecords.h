// Reading the history records that the main window keeps in main.ini: one section
// per OCR mode, "Count" records under the keys "1" to Count, each "date,input,output".
#pragma once

#include <optional>
#include <string>

#include "platform/wintypes.h"

UINT ReadHistoryCount(const std::wstring& section, const std::wstring& iniPath);
// Record `index` counted from 0 (key index + 1); "" when it is missing.
std::wstring ReadHistoryEntry(const std::wstring& section, int index, const std::wstring& iniPath);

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
