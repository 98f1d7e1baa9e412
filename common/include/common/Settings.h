// The system's settings: one file, "settings.ini", in the program folder.
// Service addresses, keys and the certificate authority file live there; each
// caller passes the default that applies when the file or the key is missing.
// Secrets read here must never be logged.
#pragma once

#include <string>

// Defaults; the addresses point at the stand-in services on loopback.
inline constexpr char kDefaultOcrUrl[] = "http://127.0.0.1:18480";                // [ocr] url
inline constexpr char kDefaultOcrSignKey[] = "ZrocrOcrSignKey0123456789abcdefg";  // [ocr] sign_key
inline constexpr char kDefaultServiceUrl[] = "http://127.0.0.1:18480";            // [service] url
inline constexpr char kDefaultServiceCipherKey[] = "Hx3RkP8wZq2LbN6t";            // [service] cipher_key
inline constexpr char kDefaultServiceSignText[] = "zrocr-stats#2026!";            // [service] sign_text
// [statistics] url and [feedback] url default to the [service] url.
inline constexpr char kDefaultUpdateUrl[] = "https://127.0.0.1:18443";            // [update] url
inline constexpr char kDefaultCaFile[] = "";  // [update] ca_file; empty: the system's authorities
inline constexpr char kDefaultToolsUrl[] = "http://127.0.0.1:18480";              // [tools] url

// The value of the key in UTF-8, or `fallback` when the file, the section or
// the key is missing. A key present with an empty value gives "".
std::string ReadSetting(const std::string& section, const std::string& key, const std::string& fallback);
// The settings file's full path (ANSI).
std::string SettingsFilePath();
