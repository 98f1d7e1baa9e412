// Reading the history records that the main window keeps in main.ini: one section
// per OCR mode, "Count" records under the keys "1" to Count, each "date,input,output".
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/wintypes.h"

// One mode's history section, read from the file once. A history only grows until the
// user clears it, so its records are kept as the file's bytes and each is decoded only
// when it is shown. The file is outside input too: its Count may
// promise billions of records, so only the records that exist are visited.
class HistorySection {
 public:
  HistorySection(const std::wstring& section, const std::wstring& iniPath);

  // "Count" as GetPrivateProfileInt reads it; 0 when missing.
  UINT ReadHistoryCount() const { return count_; }
  // Record `index` counted from 0 (key index + 1), cut to 511 characters; "" when missing.
  std::wstring ReadHistoryEntry(UINT index) const;
  // The indexes of the records that exist below Count, in key order.
  std::vector<UINT> RecordIndexes() const;
  // Of those, the records a list shows: the ones that split into date, input and output.
  std::vector<UINT> ListedIndexes() const;

 private:
  struct Stored {
    UINT number;  // the key
    size_t offset, length;  // in bytes_
  };
  const Stored* Find(UINT number) const;
  std::wstring Decode(const Stored& record) const;

  UINT count_ = 0;
  std::string bytes_;  // the file as read, in its code page; the records point into it
  std::vector<Stored> records_;  // by key number, the first of duplicate keys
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
