#include "platform/environment.h"

#include <cstdlib>
#include <cwctype>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <vector>

#include "PathText.h"
#include "platform/codepage.h"
#include "platform/lasterror.h"
#include "platform/paths.h"
#include "platform/process.h"

using namespace platform;

namespace {

// setenv and getenv are not safe against each other; every access goes through here.
std::mutex& EnvironmentLock() {
  // Never deleted, so code that runs while the process exits can still take the lock.
  static auto* lock = new std::mutex;
  return *lock;
}

bool SameName(std::wstring_view a, std::wstring_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (towupper(a[i]) != towupper(b[i])) return false;
  return true;
}

std::optional<std::wstring> Variable(std::wstring_view name) {
  {
    // The inner block frees the lock before the HOME lookup takes it again; std::mutex isn't
    // recursive. The value is converted while the lock is held, as a later setenv may invalidate
    // getenv's pointer.
    std::lock_guard guard(EnvironmentLock());
    const char* value = std::getenv(WideToUtf8(name).c_str());
    if (value) return Utf8ToWide(value);
  }
  // Reached only when the environment lacks the name. These names match in any case, while getenv
  // above is case-sensitive.
  if (SameName(name, L"TEMP") || SameName(name, L"TMP")) return GetTempFolder();
  if (SameName(name, L"APPDATA") || SameName(name, L"LOCALAPPDATA")) return GetConfigFolder();
  if (SameName(name, L"USERPROFILE")) {
    std::lock_guard guard(EnvironmentLock());
    const char* home = std::getenv("HOME");
    if (home) return Utf8ToWide(home);
  }
  return std::nullopt;
}

std::wstring Expand(std::wstring_view source) {
  std::wstring result;
  size_t position = 0;
  while (position < source.size()) {
    size_t open = source.find(L'%', position);
    // Without an opening sign the second search is skipped: npos + 1 wraps to 0 and could find a
    // sign already handled.
    size_t close = open == std::wstring_view::npos ? open : source.find(L'%', open + 1);
    if (close == std::wstring_view::npos) {
      result.append(source.substr(position));
      break;
    }
    result.append(source.substr(position, open - position));
    auto value = Variable(source.substr(open + 1, close - open - 1));
    // Inserted values aren't scanned again. With only B set, "%A%B%" fails on A, copies "%A" and
    // restarts at the second sign, which then opens %B%; the result is "%A" and B's value.
    if (value) {
      result += *value;
      position = close + 1;
    } else {
      result.push_back(L'%');  // the closing % may open the next name
      position = open + 1;
      result.append(source.substr(position, close - position));
      position = close;
    }
  }
  return result;
}

template <typename Char>
DWORD CopyExpanded(const std::basic_string<Char>& text, Char* destination, DWORD size) {
  // Counts the terminator, so "abc" needs 4. A smaller or null buffer is left untouched and the
  // caller gets the size to allocate.
  DWORD needed = static_cast<DWORD>(text.size() + 1);
  if (destination && size >= needed) {
    std::copy(text.begin(), text.end(), destination);
    destination[text.size()] = 0;
  }
  return needed;
}

BOOL SetVariable(const std::wstring& name, const std::optional<std::wstring>& value) {
  // An equals sign separates name from value in the environment, so it can't be part of a name.
  if (name.empty() || name.find(L'=') != std::wstring::npos) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::lock_guard guard(EnvironmentLock());
  // No value means remove the variable; an empty value still sets it.
  int result = value ? setenv(WideToUtf8(name).c_str(), WideToUtf8(*value).c_str(), 1) : unsetenv(WideToUtf8(name).c_str());
  if (result != 0) {
    SetLastErrorFromErrno();
    return FALSE;
  }
  return TRUE;
}

}  // namespace

DWORD GetEnvironmentVariableW(LPCWSTR name, LPWSTR buffer, DWORD size) {
  auto value = name ? Variable(name) : std::nullopt;
  if (!value) {
    SetLastError(ERROR_ENVVAR_NOT_FOUND);
    return 0;
  }
  return CopyToBufferOrSize<wchar_t>(*value, buffer, size);
}

DWORD GetEnvironmentVariableA(LPCSTR name, LPSTR buffer, DWORD size) {
  auto value = name ? Variable(AnsiToWide(name)) : std::nullopt;
  if (!value) {
    SetLastError(ERROR_ENVVAR_NOT_FOUND);
    return 0;
  }
  return CopyToBufferOrSize<char>(WideToAnsi(*value), buffer, size);
}

BOOL SetEnvironmentVariableW(LPCWSTR name, LPCWSTR value) {
  return SetVariable(std::wstring(ViewOrEmpty(name)), value ? std::optional<std::wstring>(value) : std::nullopt);
}

BOOL SetEnvironmentVariableA(LPCSTR name, LPCSTR value) {
  return SetVariable(AnsiToWide(ViewOrEmpty(name)), value ? std::optional<std::wstring>(AnsiToWide(value)) : std::nullopt);
}

DWORD ExpandEnvironmentStringsW(LPCWSTR source, LPWSTR destination, DWORD size) {
  return CopyExpanded(Expand(ViewOrEmpty(source)), destination, size);
}

DWORD ExpandEnvironmentStringsA(LPCSTR source, LPSTR destination, DWORD size) {
  // Sizes here count bytes after the conversion, so one Chinese character takes two or more.
  return CopyExpanded(WideToAnsi(Expand(AnsiToWide(ViewOrEmpty(source)))), destination, size);
}

LPWSTR GetCommandLineW() {
  // Built once, on the first call; later calls return the same pointer, which stays valid until
  // the process ends.
  static std::wstring* commandLine = [] {
    std::ifstream file("/proc/self/cmdline", std::ios::binary);
    std::string content((std::istreambuf_iterator<char>(file)), {});
    std::vector<std::wstring> arguments;
    size_t start = 0;
    // Each argument ends in a null, and empty ones are kept: "a", null, null, "b", null yields
    // "a", "" and "b".
    while (start < content.size()) {
      size_t end = content.find('\0', start);
      if (end == std::string::npos) end = content.size();
      arguments.push_back(Utf8ToWide(std::string_view(content).substr(start, end - start)));
      start = end + 1;
    }
    return new std::wstring(QuoteCommandLine(arguments));
  }();
  return commandLine->data();
}
