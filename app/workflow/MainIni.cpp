#include "workflow/MainIni.h"

#include <limits>

#include <log4cplus/logger.h>
#include <log4cplus/loggingmacros.h>

#include "platform/paths.h"
#include "platform/profile.h"

namespace {

void LogInfo(const char* text) { LOG4CPLUS_INFO(log4cplus::Logger::getRoot(), text); }

}  // namespace

std::wstring MainIniPath(const std::wstring& programFolder) { return PathJoin(programFolder, L"main.ini"); }

std::wstring FormatHistoryRecord(const SYSTEMTIME& date, const std::wstring& source, const std::wstring& output) {
  return std::to_wstring(date.wYear) + L"-" + std::to_wstring(date.wMonth) + L"-" + std::to_wstring(date.wDay) +
         L"," + source + L"," + output;
}

bool WriteIniFile(const std::wstring& iniPath, const RECT& windowRect) {
  LogInfo(">>IN WriteIniFile...");
  const std::pair<const wchar_t*, LONG> values[] = {{L"sizeLeft", windowRect.left},
                                                     {L"sizeTop", windowRect.top},
                                                     {L"sizeRight", windowRect.right},
                                                     {L"sizeBottom", windowRect.bottom}};
  bool stored = true;
  for (const auto& [key, value] : values)
    stored = WritePrivateProfileStringW(L"Info", key, std::to_wstring(value).c_str(), iniPath.c_str()) && stored;
  LogInfo(">>OUT WriteIniFile...");
  return stored;
}

bool CHistoryRecords::WriteIniHistoryFile(const std::wstring& section, const std::wstring& source,
                                          const std::wstring& output) {
  SYSTEMTIME today{};
  GetLocalTime(&today);
  return WriteIniHistoryFile(section, source, output, today);
}

bool CHistoryRecords::WriteIniHistoryFile(const std::wstring& section, const std::wstring& source,
                                          const std::wstring& output, const SYSTEMTIME& date) {
  LogInfo(">>IN WriteIniHistoryFile...");
  const std::wstring record = FormatHistoryRecord(date, source, output);
  bool stored = false;
  // A line break in a file name would split the record and forge the next
  // line of the file; such a record is refused.
  if (record.find_first_of(L"\r\n") != std::wstring::npos) {
    LogInfo(">>OUT WriteIniHistoryFile...");
    return false;
  }
  {
    std::lock_guard<std::mutex> lock(historyLock_);
    // A count that is negative, not a number or at the end of the numbers restarts
    // the numbering.
    int count = static_cast<int>(GetPrivateProfileIntW(section.c_str(), L"Count", 0, iniPath_.c_str()));
    if (count < 0 || count == std::numeric_limits<int>::max()) count = 0;
    const std::wstring next = std::to_wstring(count + 1);
    // The record goes in before the count that makes it visible, so a failed
    // write never leaves a count pointing at a missing record.
    stored = WritePrivateProfileStringW(section.c_str(), next.c_str(), record.c_str(), iniPath_.c_str()) &&
             WritePrivateProfileStringW(section.c_str(), L"Count", next.c_str(), iniPath_.c_str());
  }
  LogInfo(">>OUT WriteIniHistoryFile...");
  return stored;
}
