// The program's log set-up: where the log4cplus properties file and the log
// file lie, the properties written there, and the configuration read back.
#pragma once

#include <string>

struct LogConfig {
  std::wstring propertiesPath;
  std::wstring logPath;
};

// Fills both paths from the program's own path, writes the properties file and
// configures log4cplus from it.
void InitLogConfig(LogConfig& out);
// True when the path, in the ANSI code page, holds a double-byte character.
bool HasNonAsciiChars(const std::wstring& path);
std::wstring GetLogFilePath(const LogConfig& config);
// The properties text for a log path, one line per entry, lines ended by CR LF.
std::string LogPropertiesText(const std::wstring& logPath);
// The two paths for a program path, with the fallback folder used for a path
// that fails the non-ASCII test (the folder is created then).
LogConfig LogPlacesFor(const std::wstring& programPath, const std::wstring& fallbackFolder);
