// main.ini beside the program: the main window's rectangle, written at the
// confirmed exit, and one history section per OCR mode, to which every
// successful recognition run appends a record "year-month-day,source,output".
#pragma once

#include <mutex>
#include <string>

#include "platform/time.h"
#include "platform/wintypes.h"
#include "workflow/OcrModes.h"  // each mode's history section

// programFolder + "/main.ini".
std::wstring MainIniPath(const std::wstring& programFolder);

// "%d-%d-%d," of the date (no leading zeros), then source, ",", output.
std::wstring FormatHistoryRecord(const SYSTEMTIME& date, const std::wstring& source, const std::wstring& output);

// Writes "sizeLeft", "sizeTop", "sizeRight", "sizeBottom" of section "Info".
// False when any of the four could not be stored.
bool WriteIniFile(const std::wstring& iniPath, const RECT& windowRect);

// The history writer the main window keeps: its lock makes reading "Count" and
// writing the next record one step, so records written from several workers at
// once never share a number.
class CHistoryRecords {
 public:
  explicit CHistoryRecords(std::wstring iniPath) : iniPath_(std::move(iniPath)) {}

  // Appends one record with today's local date. False when the record or the
  // new count could not be stored (read-only folder, full disk).
  bool WriteIniHistoryFile(const std::wstring& section, const std::wstring& source, const std::wstring& output);
  // The same with a given date.
  bool WriteIniHistoryFile(const std::wstring& section, const std::wstring& source, const std::wstring& output,
                           const SYSTEMTIME& date);

  const std::wstring& IniPath() const { return iniPath_; }

 private:
  std::wstring iniPath_;
  std::mutex historyLock_;
};
