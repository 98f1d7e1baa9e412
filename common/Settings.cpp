/*
 * Reads values from settings.ini in the program folder, in UTF-8 for callers and ANSI for the
 * profile calls.
 */
#include "common/Settings.h"

#include <vector>

#include "platform/codepage.h"
#include "platform/paths.h"
#include "platform/profile.h"

std::string SettingsFilePath() { return WideToAnsi(PathJoin(GetProgramFolder(), L"settings.ini")); }

std::string ReadSetting(const std::string& section, const std::string& key, const std::string& fallback) {
  // A value nobody writes tells a missing key from an empty one.
  static const char kMissing[] = "\x01missing\x01";
  const std::string file = SettingsFilePath();
  const std::string ansi_section = Utf8ToAnsi(section);
  const std::string ansi_key = Utf8ToAnsi(key);
  for (DWORD size = 256;; size *= 2) {
    std::vector<char> value(size, '\0');
    DWORD length = GetPrivateProfileStringA(ansi_section.c_str(), ansi_key.c_str(), kMissing, value.data(), size,
                                            file.c_str());
    // A value cut to fit returns size - 1, so with 256 a length of 254 is whole and 255 is retried
    // with 512. At 1 MiB the text is taken as it is, which ends the loop.
    if (length + 1 < size || size >= (1u << 20)) {
      std::string text(value.data(), length);
      return text == kMissing ? fallback : AnsiToUtf8(text);
    }
  }
}
