/*
 * Formats printf-style text for char and wchar_t under Windows argument rules. Format walks the
 * format string once, takes the arguments in order and builds the whole result as a string; the
 * wrappers differ in how they hand it out. CopyUser32 cuts it at 1023 characters, CopyBounded
 * refuses text that doesn't fit, and _snwprintf copies what fits and may leave out the terminator.
 * The buffer size therefore has no influence on the formatting itself.
 */
#include "platform/format.h"

#include <cstdio>
#include <cstring>
#include <cwchar>

#include "platform/codepage.h"

namespace {

template <typename Char>
bool IsDigit(Char c) {
  return c >= Char('0') && c <= Char('9');
}

// Copies each char to one Char, which is right only for ASCII; other text must go through
// OtherText.
template <typename Char>
std::basic_string<Char> Widen(const std::string& ascii) {
  return std::basic_string<Char>(ascii.begin(), ascii.end());
}

// Text of the other width, converted through the ANSI code page.
std::wstring OtherText(const char* text) { return AnsiToWide(text); }
std::string OtherText(const wchar_t* text) { return WideToAnsi(text); }

// One conversion at a time: numbers go through the C library's narrow snprintf,
// whose output is ASCII; text and characters are handled here, so that the width
// of the argument follows the Windows rules and not glibc's.
template <typename Char>
std::basic_string<Char> Format(const Char* format, va_list arguments) {
  using String = std::basic_string<Char>;
  using Other = std::conditional_t<sizeof(Char) == 1, wchar_t, char>;
  String out;
  if (!format) return out;
  va_list args;
  // Works on a copy, so the caller's list isn't advanced and the caller still ends its own.
  va_copy(args, arguments);
  for (const Char* p = format; *p; ++p) {
    if (*p != Char('%')) {
      out.push_back(*p);
      continue;
    }
    // start stays on the '%', so that an unfinished or unknown conversion can be copied out as it
    // was written.
    const Char* start = p++;
    if (*p == Char('%')) {
      out.push_back(Char('%'));
      continue;
    }
    // The test against 128 keeps a wide character such as U+012B, whose low byte is 0x2B, from
    // passing as '+'. The test of *p is needed because strchr also finds the terminating zero.
    std::string flags;
    while (*p && std::strchr("-+ #0", static_cast<char>(*p)) && static_cast<unsigned>(*p) < 128) flags.push_back(static_cast<char>(*p++));
    // -1 means not given, which differs from 0: "%.0f" prints no decimals, while "%f" prints six.
    int width = -1, precision = -1;
    if (*p == Char('*')) {
      width = va_arg(args, int);
      // As in C, a negative '*' width means left alignment: -8 becomes the flag '-' and a width of
      // 8.
      if (width < 0) {
        flags.push_back('-');
        width = -width;
      }
      ++p;
    } else if (IsDigit(*p)) {
      width = 0;
      while (IsDigit(*p)) width = width * 10 + (*p++ - Char('0'));
    }
    if (*p == Char('.')) {
      ++p;
      precision = 0;
      if (*p == Char('*')) {
        // A negative value counts as no precision, because every later test asks for precision >=
        // 0.
        precision = va_arg(args, int);
        ++p;
      } else {
        while (IsDigit(*p)) precision = precision * 10 + (*p++ - Char('0'));
      }
    }
    // Length: 'h' narrow, 'l'/'w' wide for text; sizes for numbers.
    enum { kNone, kShort, kChar, kLong, kLongLong, kSize, kLongDouble } size = kNone;
    // These record only an explicit prefix. The text cases combine them with the letter and the
    // width of Char, while size serves the numbers.
    bool narrowText = false, wideText = false;
    if (*p == Char('h')) {
      ++p;
      size = kShort;
      narrowText = true;
      if (*p == Char('h')) {
        ++p;
        size = kChar;
      }
    } else if (*p == Char('l')) {
      ++p;
      size = kLong;
      wideText = true;
      if (*p == Char('l')) {
        ++p;
        size = kLongLong;
      }
    } else if (*p == Char('w')) {
      ++p;
      wideText = true;
    } else if (*p == Char('L')) {
      ++p;
      size = kLongDouble;
    } else if (*p == Char('z') || *p == Char('j') || *p == Char('t')) {
      ++p;
      size = kSize;
    } else if (*p == Char('I')) {
      // The Windows prefixes: "I64" reads a long long, "I32" an int, and a bare "I" an argument as
      // wide as size_t. p[1] is looked at only if p[0] matched, so the test doesn't run past the
      // terminator.
      ++p;
      if (p[0] == Char('6') && p[1] == Char('4')) {
        p += 2;
        size = kLongLong;
      } else if (p[0] == Char('3') && p[1] == Char('2')) {
        p += 2;
        size = kNone;
      } else {
        size = kSize;
      }
    }
    Char type = *p;
    // The format ended inside a conversion; what there is of it is copied, so "50%" comes out as
    // "50%".
    if (!type) {
      out.append(start, p);
      break;
    }
    // Rebuilt without a length prefix, which the number cases add to suit the type they pass:
    // "%-08I64x" becomes "%-08", then "%-08llx".
    std::string spec = "%" + flags;
    if (width >= 0) spec += std::to_string(width);
    if (precision >= 0) spec += "." + std::to_string(precision);
    char buffer[512];
    // Lays out what snprintf doesn't: text, characters and pointers. Precision cuts strings only,
    // and does so before the width is filled: "%6.3s" with "abcdef" gives three spaces and "abc".
    // Lengths count characters of the output width, after conversion, and the fill is a space even
    // with the '0' flag.
    auto pad = [&](String text) {
      if (precision >= 0 && (type == Char('s') || type == Char('S')) && text.size() > static_cast<size_t>(precision))
        text.resize(precision);
      if (width > 0 && text.size() < static_cast<size_t>(width)) {
        if (flags.find('-') != std::string::npos)
          text.append(width - text.size(), Char(' '));
        else
          text.insert(0, width - text.size(), Char(' '));
      }
      out += text;
    };
    switch (type) {
      case 'd':
      case 'i':
      case 'u':
      case 'o':
      case 'x':
      case 'X': {
        bool isSigned = type == Char('d') || type == Char('i');
        // Integers are printed as long long whatever their prefix; size only decides how the
        // argument is fetched and narrowed.
        std::string numberSpec = spec + "ll" + static_cast<char>(type);
        long long value = 0;
        switch (size) {
          case kLongLong: value = va_arg(args, long long); break;
          case kSize: value = static_cast<long long>(va_arg(args, std::size_t)); break;
          case kLong: value = isSigned ? va_arg(args, long) : static_cast<long long>(va_arg(args, unsigned long)); break;
          // Short and char arguments arrive promoted to int, so they are read here as well.
          // Reading the unsigned kinds as unsigned int keeps the upper half zero: -1 under "%u"
          // prints 4294967295.
          default: value = isSigned ? va_arg(args, int) : static_cast<long long>(va_arg(args, unsigned int)); break;
        }
        // Drops the bits beyond the stated size: 70000 under "%hd" prints 4464, and 300 under
        // "%hhu" prints 44.
        if (size == kShort) value = isSigned ? static_cast<short>(value) : static_cast<unsigned short>(value);
        if (size == kChar) value = isSigned ? static_cast<signed char>(value) : static_cast<unsigned char>(value);
        if (!isSigned && size != kLongLong && size != kSize && size != kLong) value = static_cast<unsigned int>(value);
        std::snprintf(buffer, sizeof(buffer), numberSpec.c_str(), value);
        out += Widen<Char>(buffer);
        break;
      }
      case 'f':
      case 'F':
      case 'e':
      case 'E':
      case 'g':
      case 'G':
      case 'a':
      case 'A': {
        // The type fetched must match what the caller passed, or this and the following arguments
        // would be misread. A float arrives as double.
        if (size == kLongDouble) {
          std::snprintf(buffer, sizeof(buffer), (spec + "L" + static_cast<char>(type)).c_str(), va_arg(args, long double));
        } else {
          std::snprintf(buffer, sizeof(buffer), (spec + static_cast<char>(type)).c_str(), va_arg(args, double));
        }
        out += Widen<Char>(buffer);
        break;
      }
      case 'p': {
        // Pointers print as 16 uppercase digits without "0x", so 0x1000 gives 0000000000001000.
        // Flags and precision don't change the digits; pad applies the width.
        std::snprintf(buffer, sizeof(buffer), "%016llX", static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(va_arg(args, void*))));
        pad(Widen<Char>(buffer));
        break;
      }
      case 'c':
      case 'C': {
        // Own width unless 'h'/'l' says otherwise; 'C' swaps, as on Windows.
        bool own = type == Char('c') ? !(sizeof(Char) == 1 ? wideText : narrowText) : (sizeof(Char) == 1 ? narrowText : wideText);
        int value = va_arg(args, int);
        String text;
        if (own) {
          text.push_back(static_cast<Char>(value));
        } else {
          // The zero in the second element makes the single character a terminated string, as
          // OtherText expects.
          Other other[2] = {static_cast<Other>(value), 0};
          text = OtherText(other);
        }
        pad(text);
        break;
      }
      case 's':
      case 'S': {
        // own means the argument has the width of the format. In a wide format "%s" and "%lS" take
        // wchar_t, "%hs" and "%S" take char; in a narrow format "%s" and "%hS" take char, "%ls"
        // and "%S" take wchar_t.
        bool own = type == Char('s') ? !(sizeof(Char) == 1 ? wideText : narrowText) : (sizeof(Char) == 1 ? narrowText : wideText);
        String text;
        if (own) {
          const Char* value = va_arg(args, const Char*);
          text = value ? String(value) : Widen<Char>("(null)");
        } else {
          const Other* value = va_arg(args, const Other*);
          text = value ? OtherText(value) : Widen<Char>("(null)");
        }
        pad(text);
        break;
      }
      // The argument is still taken, so that the conversions after it read their own.
      case 'n':
        (void)va_arg(args, void*);  // never written through
        break;
      default:
        out.append(start, p + 1);
        break;
    }
  }
  va_end(args);
  return out;
}

// All or nothing: four characters need a count of at least 5 for the terminator. Text that doesn't
// fit leaves an empty string and returns -1.
template <typename Char>
int CopyBounded(const std::basic_string<Char>& text, Char* buffer, size_t count) {
  if (!buffer || count == 0) return -1;
  if (text.size() + 1 > count) {
    buffer[0] = 0;
    return -1;
  }
  std::copy(text.begin(), text.end(), buffer);
  buffer[text.size()] = 0;
  return static_cast<int>(text.size());
}

// No size is passed in, so the caller's buffer must hold up to 1024 characters: 1023 of text and
// the terminator. Longer text is cut, and the result is the count without the terminator.
template <typename Char>
int CopyUser32(const std::basic_string<Char>& text, Char* buffer) {
  if (!buffer) return 0;
  size_t count = std::min<size_t>(text.size(), 1023);
  std::copy(text.begin(), text.begin() + count, buffer);
  buffer[count] = 0;
  return static_cast<int>(count);
}

}  // namespace

std::wstring FormatWideV(const wchar_t* format, va_list arguments) { return Format(format, arguments); }
std::string FormatNarrowV(const char* format, va_list arguments) { return Format(format, arguments); }

std::wstring FormatWide(const wchar_t* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  std::wstring text = Format(format, arguments);
  va_end(arguments);
  return text;
}

std::string FormatNarrow(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  std::string text = Format(format, arguments);
  va_end(arguments);
  return text;
}

int wvsprintfW(LPWSTR buffer, LPCWSTR format, va_list arguments) { return CopyUser32(Format(format, arguments), buffer); }
int wvsprintfA(LPSTR buffer, LPCSTR format, va_list arguments) { return CopyUser32(Format(format, arguments), buffer); }

int wsprintfW(LPWSTR buffer, LPCWSTR format, ...) {
  va_list arguments;
  va_start(arguments, format);
  int result = wvsprintfW(buffer, format, arguments);
  va_end(arguments);
  return result;
}

int wsprintfA(LPSTR buffer, LPCSTR format, ...) {
  va_list arguments;
  va_start(arguments, format);
  int result = wvsprintfA(buffer, format, arguments);
  va_end(arguments);
  return result;
}

int vswprintf_s(wchar_t* buffer, size_t count, const wchar_t* format, va_list arguments) {
  return CopyBounded(Format(format, arguments), buffer, count);
}

int vsprintf_s(char* buffer, size_t count, const char* format, va_list arguments) {
  return CopyBounded(Format(format, arguments), buffer, count);
}

int swprintf_s(wchar_t* buffer, size_t count, const wchar_t* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  int result = vswprintf_s(buffer, count, format, arguments);
  va_end(arguments);
  return result;
}

int sprintf_s(char* buffer, size_t count, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  int result = vsprintf_s(buffer, count, format, arguments);
  va_end(arguments);
  return result;
}

int _snwprintf(wchar_t* buffer, size_t count, const wchar_t* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  std::wstring text = Format(format, arguments);
  va_end(arguments);
  if (!buffer) return -1;
  // With a count of 4, "abc" is terminated and returns 3, "abcd" fills the buffer without a
  // terminator and returns 4, and "abcde" leaves "abcd", also unterminated, and returns -1.
  size_t copied = std::min(text.size(), count);
  std::copy(text.begin(), text.begin() + copied, buffer);
  if (copied < count) buffer[copied] = 0;
  return text.size() > count ? -1 : static_cast<int>(text.size());
}
