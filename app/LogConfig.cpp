#include "LogConfig.h"

#include <log4cplus/configurator.h>
#include <log4cplus/initializer.h>
#include <log4cplus/logger.h>

#include <vector>

#include "common/Settings.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/partfile.h"
#include "platform/paths.h"

bool HasNonAsciiChars(const std::wstring& path) {
  // Up to four bytes a character (GB18030 forms of what GBK lacks), plus the terminator.
  const int size = static_cast<int>(path.size()) * 4 + 2;
  std::vector<char> ansi(size, '\0');
  if (WideCharToMultiByte(CP_THREAD_ACP, 0, path.c_str(), -1, ansi.data(), size, nullptr, nullptr) == 0)
    return false;
  for (std::size_t i = 0; ansi[i] != '\0' && ansi[i + 1] != '\0'; ++i) {
    if (static_cast<unsigned char>(ansi[i]) >= 0x80 && static_cast<unsigned char>(ansi[i + 1]) >= 0x80) return true;
  }
  return false;
}

LogConfig LogPlacesFor(const std::wstring& programPath, const std::wstring& fallbackFolder) {
  const std::size_t dot = programPath.rfind(L'.');
  const std::size_t separator = programPath.find_last_of(L"/\\");
  // A dot inside a folder name is not an extension: the program file "ZROCR" has none.
  const bool hasExtension = dot != std::wstring::npos && (separator == std::wstring::npos || dot > separator);
  const std::wstring stem = hasExtension ? programPath.substr(0, dot + 1) : programPath + L".";
  LogConfig config{stem + L"properties", stem + L"log"};
  auto fallBack = [&](std::wstring& path, const wchar_t* extension) {
    if (!HasNonAsciiChars(path)) return;
    CreateDirectoryW(fallbackFolder.c_str(), nullptr);
    path = PathJoin(fallbackFolder, PathStem(PathFileName(path)) + extension);
  };
  fallBack(config.logPath, L".log");
  fallBack(config.propertiesPath, L".properties");
  return config;
}

std::string LogPropertiesText(const std::wstring& logPath) {
  // No "Locale=chs" line: no such locale exists here, and log4cplus would
  // complain about it on every start. The file path is written in UTF-8, the
  // file system's encoding, so that log4cplus opens the file that was meant.
  static const char* const kLines[] = {
      "log4cplus.rootLogger=DEBUG,ALL_MSGS",
      "",
      "log4cplus.appender.ALL_MSGS=log4cplus::RollingFileAppender",
      "log4cplus.appender.ALL_MSGS.Schedule=DAILY",
      "log4cplus.appender.ALL_MSGS.MaxFileSize=1MB",
      "log4cplus.appender.ALL_MSGS.MaxBackupIndex=10",
      "log4cplus.appender.ALL_MSGS.CreateDirs=true",
  };
  std::string text;
  for (const char* line : kLines) text += std::string(line) + "\r\n";
  text += "log4cplus.appender.ALL_MSGS.File=" + WideToUtf8(logPath) + "\r\n";
  text += "log4cplus.appender.ALL_MSGS.layout=log4cplus::PatternLayout\r\n";
  text += "log4cplus.appender.ALL_MSGS.layout.ConversionPattern=%D:%d{%Y-%m-%d %H:%M:%S,%q} [%-4t] %-5p %-6c{2} - %m {%-4l}%n\r\n";
  return text;
}

void InitLogConfig(LogConfig& out) {
  const std::wstring fallbackFolder =
      Utf8ToWide(ReadSetting("log", "fallback_folder", WideToUtf8(PathJoin(GetTempFolder(), L"log"))));
  out = LogPlacesFor(GetProgramPath(), fallbackFolder);
  WriteWholeFile(out.propertiesPath, LogPropertiesText(out.logPath));
  log4cplus::initialize();
  log4cplus::PropertyConfigurator::doConfigure(WideToUtf8(out.propertiesPath),
                                               log4cplus::Logger::getDefaultHierarchy(), 0);
}

std::wstring GetLogFilePath(const LogConfig& config) { return config.logPath; }
