#include "platform/codepage.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>
#include <map>

#include "platform/lasterror.h"

namespace {

constexpr wchar_t kReplacementCharacter = 0xFFFD;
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

// The iconv charset behind a Windows code page. Code page 936 is written as GB18030,
// GBK's superset: GBK characters keep their bytes and every other character takes its
// GB18030 form, so one decoder reads every file we write. The one GBK character whose
// bytes differ, the euro sign, is therefore written A2 E3, never CP936's lone 0x80,
// which GB18030 refuses; that byte is still read as the euro sign, as files written
// on Windows hold it.
struct Charset {
  const char* iconvName = nullptr;  // null for UTF-8, which we code ourselves
  bool readsLoneEuro = false;
};

bool LookUpCodePage(UINT codePage, Charset* charset) {
  switch (codePage) {
    case CP_ACP:
    case CP_OEMCP:
    case CP_THREAD_ACP:
    case CP_GBK:
      *charset = {kGb18030Charset, true};
      return true;
    case CP_GB18030:
      *charset = {kGb18030Charset, false};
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

constexpr unsigned char kLoneEuroByte = 0x80;

// Decodes a multibyte charset through iconv. glibc stops at the first byte it
// cannot map: we put '?' in its place ourselves and carry on, as Windows does.
bool DecodeMultiByte(const Charset& charset, std::string_view in, std::wstring& out) {
  iconv_t descriptor = ThreadIconv(kWideCharset, charset.iconvName);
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
    unsigned char byte = static_cast<unsigned char>(*input);
    if (charset.readsLoneEuro && byte == kLoneEuroByte) {
      out.push_back(L'\u20AC');
      ++input;
      --inputLeft;
      continue;
    }
    valid = false;
    out.push_back(L'?');
    // A character cut short by the end of the input costs its first byte only: what
    // follows is read again on its own, as a digit of a cut four-byte form is a digit.
    size_t skip = (errno == EILSEQ && inputLeft >= 2 && IsGbkLead(byte) &&
                   IsGbkTrail(static_cast<unsigned char>(input[1])))
                      ? 2
                      : 1;
    input += skip;
    inputLeft -= skip;
  }
  return valid;
}

// Encodes into a multibyte charset; a character with no form there (a lone
// surrogate) becomes the default character. glibc fails with EILSEQ instead, so we
// substitute here.
bool EncodeMultiByte(const Charset& charset, std::wstring_view in, std::string& out,
                     std::string_view defaultChar, bool& usedDefault) {
  usedDefault = false;
  iconv_t descriptor = ThreadIconv(charset.iconvName, kWideCharset);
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
    usedDefault = true;
    out.append(defaultChar);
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
  bool valid = charset.iconvName ? DecodeMultiByte(charset, input, converted) : DecodeUtf8(input, converted);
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
      (!charset.iconvName && (defaultChar || usedDefaultChar))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::wstring_view input(wide, InputLength(wide, wideCount));
  std::string converted;
  if (charset.iconvName) {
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
  if (charset.iconvName)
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
  if (charset.iconvName)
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
