#include "platform/codepage.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>
#include <map>

#include "platform/lasterror.h"

namespace {

constexpr wchar_t kReplacementCharacter = 0xFFFD;
constexpr const char* kAnsiCharset = "CP936";
constexpr const char* kGb18030Charset = "GB18030";
constexpr const char* kWideCharset = "WCHAR_T";

// iconv descriptors keep conversion state, so each thread keeps its own set.
class IconvCache {
 public:
  ~IconvCache() {
    for (auto& [key, descriptor] : descriptors_) iconv_close(descriptor);
  }
  iconv_t Get(const char* to, const char* from) {
    std::string key = std::string(from) + ">" + to;
    auto found = descriptors_.find(key);
    if (found != descriptors_.end()) {
      iconv(found->second, nullptr, nullptr, nullptr, nullptr);
      return found->second;
    }
    iconv_t descriptor = iconv_open(to, from);
    if (descriptor == reinterpret_cast<iconv_t>(-1)) return descriptor;
    descriptors_.emplace(key, descriptor);
    return descriptor;
  }

 private:
  std::map<std::string, iconv_t> descriptors_;
};

iconv_t ThreadIconv(const char* to, const char* from) {
  thread_local IconvCache cache;
  return cache.Get(to, from);
}

// The iconv charsets behind a Windows code page. Code page 936 is GBK, whose
// characters keep their bytes (0x80 stays the euro sign); a character GBK lacks takes
// its GB18030 form, GBK's superset, instead of being lost as '?'.
struct Charset {
  const char* primary = nullptr;    // null for UTF-8, which we code ourselves
  const char* extension = nullptr;  // tried for what the primary charset cannot code
};

bool LookUpCodePage(UINT codePage, Charset* charset) {
  switch (codePage) {
    case CP_ACP:
    case CP_OEMCP:
    case CP_THREAD_ACP:
    case CP_GBK:
      *charset = {kAnsiCharset, kGb18030Charset};
      return true;
    case CP_GB18030:
      *charset = {kGb18030Charset, nullptr};
      return true;
    case CP_UTF8:
      *charset = {};
      return true;
    default:
      return false;
  }
}

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Decodes UTF-8, replacing each maximal ill-formed subsequence with U+FFFD as the
// Unicode standard recommends. Returns false when anything was replaced.
bool DecodeUtf8(std::string_view in, std::wstring& out) {
  bool valid = true;
  size_t i = 0;
  while (i < in.size()) {
    unsigned char lead = static_cast<unsigned char>(in[i]);
    if (lead < 0x80) {
      out.push_back(lead);
      ++i;
      continue;
    }
    int extra = 0;
    unsigned int codePoint = 0;
    unsigned char low = 0x80, high = 0xBF;  // bounds of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
      extra = 1;
      codePoint = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      extra = 2;
      codePoint = lead & 0x0F;
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      extra = 3;
      codePoint = lead & 0x07;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    } else {
      out.push_back(kReplacementCharacter);
      valid = false;
      ++i;
      continue;
    }
    size_t j = i + 1;
    bool complete = true;
    for (int k = 0; k < extra; ++k, ++j) {
      if (j >= in.size()) {
        complete = false;
        break;
      }
      unsigned char byte = static_cast<unsigned char>(in[j]);
      bool inRange = k == 0 ? (byte >= low && byte <= high) : IsContinuation(byte);
      if (!inRange) {
        complete = false;
        break;
      }
      codePoint = (codePoint << 6) | (byte & 0x3F);
    }
    if (!complete) {
      out.push_back(kReplacementCharacter);
      valid = false;
      i = j;  // skip the well-formed prefix as one unit
      continue;
    }
    out.push_back(static_cast<wchar_t>(codePoint));
    i = j;
  }
  return valid;
}

bool IsCodePoint(unsigned int value) { return value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF); }

bool EncodeUtf8(std::wstring_view in, std::string& out) {
  bool valid = true;
  for (wchar_t character : in) {
    unsigned int value = static_cast<unsigned int>(character);
    if (!IsCodePoint(value)) {
      value = kReplacementCharacter;
      valid = false;
    }
    if (value < 0x80) {
      out.push_back(static_cast<char>(value));
    } else if (value < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (value >> 6)));
      out.push_back(static_cast<char>(0x80 | (value & 0x3F)));
    } else if (value < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (value >> 12)));
      out.push_back(static_cast<char>(0x80 | ((value >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (value & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (value >> 18)));
      out.push_back(static_cast<char>(0x80 | ((value >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((value >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (value & 0x3F)));
    }
  }
  return valid;
}

bool IsGbkLead(unsigned char byte) { return byte >= 0x81 && byte <= 0xFE; }
bool IsGbkTrail(unsigned char byte) { return byte >= 0x40 && byte <= 0xFE && byte != 0x7F; }
bool IsGb18030Digit(unsigned char byte) { return byte >= 0x30 && byte <= 0x39; }

// Converts exactly `length` bytes (or one character) through the charset; true when all
// of the input became output.
bool ConvertWhole(const char* to, const char* from, const char* input, size_t length, char* output,
                  size_t* outputLength) {
  iconv_t descriptor = ThreadIconv(to, from);
  if (descriptor == reinterpret_cast<iconv_t>(-1)) return false;
  char* in = const_cast<char*>(input);
  size_t inLeft = length;
  char* out = output;
  size_t outLeft = *outputLength;
  bool whole = iconv(descriptor, &in, &inLeft, &out, &outLeft) != static_cast<size_t>(-1) && inLeft == 0;
  iconv(descriptor, nullptr, nullptr, nullptr, nullptr);
  *outputLength -= outLeft;
  return whole;
}

// One character of the extension charset at the start of the input: a GB18030
// four-byte form or a two-byte one GBK leaves unassigned. Returns its byte count, 0 if none.
size_t DecodeExtension(const char* extension, const char* input, size_t inputLeft, std::wstring& out) {
  const auto byte = [&](size_t at) { return static_cast<unsigned char>(input[at]); };
  size_t length = 0;
  if (inputLeft >= 4 && IsGbkLead(byte(0)) && IsGb18030Digit(byte(1)) && IsGbkLead(byte(2)) &&
      IsGb18030Digit(byte(3)))
    length = 4;
  else if (inputLeft >= 2 && IsGbkLead(byte(0)) && IsGbkTrail(byte(1)))
    length = 2;
  if (length == 0) return 0;
  wchar_t character[2];
  size_t produced = sizeof(character);
  if (!ConvertWhole(kWideCharset, extension, input, length, reinterpret_cast<char*>(character), &produced) ||
      produced != sizeof(wchar_t))
    return 0;
  out.push_back(character[0]);
  return length;
}

// Decodes a multibyte charset through iconv. glibc stops at the first byte it
// cannot map: the extension charset gets a try there, then we put '?' in its place
// ourselves and carry on, as Windows does.
bool DecodeMultiByte(const Charset& charset, std::string_view in, std::wstring& out) {
  iconv_t descriptor = ThreadIconv(kWideCharset, charset.primary);
  if (descriptor == reinterpret_cast<iconv_t>(-1)) return false;
  bool valid = true;
  char* input = const_cast<char*>(in.data());
  size_t inputLeft = in.size();
  wchar_t chunk[256];
  while (inputLeft > 0) {
    char* output = reinterpret_cast<char*>(chunk);
    size_t outputLeft = sizeof(chunk);
    size_t result = iconv(descriptor, &input, &inputLeft, &output, &outputLeft);
    out.append(chunk, (sizeof(chunk) - outputLeft) / sizeof(wchar_t));
    if (result != static_cast<size_t>(-1) || errno == E2BIG) continue;
    iconv(descriptor, nullptr, nullptr, nullptr, nullptr);
    if (size_t taken = charset.extension ? DecodeExtension(charset.extension, input, inputLeft, out) : 0) {
      input += taken;
      inputLeft -= taken;
      continue;
    }
    valid = false;
    out.push_back(L'?');
    unsigned char byte = static_cast<unsigned char>(*input);
    size_t skip = (errno == EILSEQ && inputLeft >= 2 && IsGbkLead(byte) &&
                   IsGbkTrail(static_cast<unsigned char>(input[1])))
                      ? 2
                      : 1;
    if (errno == EINVAL) skip = inputLeft;  // a truncated character at the end
    input += skip;
    inputLeft -= skip;
  }
  return valid;
}

// Encodes into a multibyte charset; a character with no form there becomes the
// default character. glibc fails with EILSEQ instead, so we substitute here.
bool EncodeMultiByte(const Charset& charset, std::wstring_view in, std::string& out,
                     std::string_view defaultChar, bool& usedDefault) {
  usedDefault = false;
  iconv_t descriptor = ThreadIconv(charset.primary, kWideCharset);
  if (descriptor == reinterpret_cast<iconv_t>(-1)) return false;
  char* input = reinterpret_cast<char*>(const_cast<wchar_t*>(in.data()));
  size_t inputLeft = in.size() * sizeof(wchar_t);
  char chunk[1024];
  while (inputLeft > 0) {
    char* output = chunk;
    size_t outputLeft = sizeof(chunk);
    size_t result = iconv(descriptor, &input, &inputLeft, &output, &outputLeft);
    out.append(chunk, sizeof(chunk) - outputLeft);
    if (result != static_cast<size_t>(-1) || errno == E2BIG) continue;
    iconv(descriptor, nullptr, nullptr, nullptr, nullptr);
    size_t skip = inputLeft < sizeof(wchar_t) ? inputLeft : sizeof(wchar_t);
    char extended[8];
    size_t extendedLength = sizeof(extended);
    if (charset.extension && skip == sizeof(wchar_t) &&
        ConvertWhole(charset.extension, kWideCharset, input, skip, extended, &extendedLength)) {
      out.append(extended, extendedLength);
    } else {
      usedDefault = true;
      out.append(defaultChar);
    }
    input += skip;
    inputLeft -= skip;
  }
  return true;
}

template <typename Char>
int InputLength(const Char* text, int count) {
  if (count >= 0) return count;
  return static_cast<int>(std::char_traits<Char>::length(text)) + 1;  // with the terminator
}

// Copies a finished conversion out with the Windows buffer rules: a zero-sized
// buffer asks for the length; a short buffer fails with ERROR_INSUFFICIENT_BUFFER.
template <typename String>
int CopyOut(const String& converted, typename String::value_type* buffer, int bufferCount) {
  if (converted.size() > static_cast<size_t>(INT32_MAX)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  int length = static_cast<int>(converted.size());
  if (bufferCount == 0) return length;
  if (length > bufferCount) {
    std::copy(converted.begin(), converted.begin() + bufferCount, buffer);
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::copy(converted.begin(), converted.end(), buffer);
  return length;
}

}  // namespace

UINT GetACP() { return ZROCR_ANSI_CODE_PAGE; }
UINT GetOEMCP() { return ZROCR_ANSI_CODE_PAGE; }

int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR multiByte, int multiByteCount,
                        LPWSTR wide, int wideCount) {
  Charset charset;
  if (!multiByte || multiByteCount == 0 || multiByteCount < -1 || wideCount < 0 ||
      (wideCount > 0 && !wide) || !LookUpCodePage(codePage, &charset)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::string_view input(multiByte, InputLength(multiByte, multiByteCount));
  std::wstring converted;
  bool valid = charset.primary ? DecodeMultiByte(charset, input, converted) : DecodeUtf8(input, converted);
  if (!valid && (flags & MB_ERR_INVALID_CHARS)) {
    SetLastError(ERROR_NO_UNICODE_TRANSLATION);
    return 0;
  }
  return CopyOut(converted, wide, wideCount);
}

int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR wide, int wideCount,
                        LPSTR multiByte, int multiByteCount, LPCSTR defaultChar,
                        BOOL* usedDefaultChar) {
  Charset charset;
  if (!wide || wideCount == 0 || wideCount < -1 || multiByteCount < 0 ||
      (multiByteCount > 0 && !multiByte) || !LookUpCodePage(codePage, &charset) ||
      (!charset.primary && (defaultChar || usedDefaultChar))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::wstring_view input(wide, InputLength(wide, wideCount));
  std::string converted;
  if (charset.primary) {
    std::string_view substitute = defaultChar ? std::string_view(defaultChar, strnlen(defaultChar, 2)) : "?";
    bool usedDefault = false;
    EncodeMultiByte(charset, input, converted, substitute, usedDefault);
    if (usedDefaultChar) *usedDefaultChar = usedDefault ? TRUE : FALSE;
  } else if (!EncodeUtf8(input, converted) && (flags & WC_ERR_INVALID_CHARS)) {
    SetLastError(ERROR_NO_UNICODE_TRANSLATION);
    return 0;
  }
  return CopyOut(converted, multiByte, multiByteCount);
}

std::wstring MultiByteToWide(std::string_view text, UINT codePage) {
  Charset charset;
  std::wstring converted;
  if (!LookUpCodePage(codePage, &charset)) return converted;
  if (charset.primary)
    DecodeMultiByte(charset, text, converted);
  else
    DecodeUtf8(text, converted);
  return converted;
}

std::string WideToMultiByte(std::wstring_view text, UINT codePage) {
  Charset charset;
  std::string converted;
  if (!LookUpCodePage(codePage, &charset)) return converted;
  bool usedDefault = false;
  if (charset.primary)
    EncodeMultiByte(charset, text, converted, "?", usedDefault);
  else
    EncodeUtf8(text, converted);
  return converted;
}

std::wstring Utf8ToWide(std::string_view utf8) { return MultiByteToWide(utf8, CP_UTF8); }
std::string WideToUtf8(std::wstring_view wide) { return WideToMultiByte(wide, CP_UTF8); }
std::wstring AnsiToWide(std::string_view ansi) { return MultiByteToWide(ansi, CP_ACP); }
std::string WideToAnsi(std::wstring_view wide) { return WideToMultiByte(wide, CP_ACP); }
std::string AnsiToUtf8(std::string_view ansi) { return WideToUtf8(AnsiToWide(ansi)); }
std::string Utf8ToAnsi(std::string_view utf8) { return WideToAnsi(Utf8ToWide(utf8)); }

std::optional<std::string> AnsiToUtf8Exact(std::string_view ansi) {
  Charset charset;
  LookUpCodePage(CP_ACP, &charset);
  std::wstring wide;
  if (!DecodeMultiByte(charset, ansi, wide)) return std::nullopt;
  return WideToUtf8(wide);
}

size_t Utf16Length(std::wstring_view wide) {
  size_t units = 0;
  for (wchar_t character : wide) units += static_cast<unsigned int>(character) > 0xFFFF ? 2 : 1;
  return units;
}
