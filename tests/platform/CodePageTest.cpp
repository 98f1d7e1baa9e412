/*
 * Tests conversion between wide text and the ANSI, GB18030 and UTF-8 code pages, through both the
 * string helpers and the Windows-style buffer functions. A table of exact pairs is run in both
 * directions, and iconv serves as an independent decoder for converted text and for a written ini
 * file. Further tests cover replacement characters, strict flags, buffer sizes and concurrent use.
 * Failures are read through GetLastError, which is often reset first so that an old code cannot
 * satisfy the check.
 */
#include <gtest/gtest.h>

#include <iconv.h>

#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "TestSupport.h"
#include "platform/codepage.h"
#include "platform/lasterror.h"
#include "platform/profile.h"

namespace {

// Both texts are string objects with their own length, so the embedded-null case is compared whole
// instead of stopping at the null.
struct ConversionCase {
  const char* what;
  UINT codePage;
  std::string bytes;
  std::wstring wide;
};

// Each pair converts both ways exactly.
const ConversionCase kRoundTrips[] = {
    {"ascii", CP_ACP, "abc 123", L"abc 123"},
    {"chinese in GBK", CP_ACP, "\xD6\xD0\xCE\xC4", L"\u4E2D\u6587"},
    {"GBK with 0x5C second byte", 936, "\x81\x5C" "a\\", L"\u4E57a\\"},
    {"euro sign in its GB18030 form, never CP936's lone byte", 936, "\xA2\xE3", L"\u20AC"},
    // Characters GBK lacks take their GB18030 forms instead of '?'.
    {"yen sign", CP_ACP, "\x81\x30\x84\x36", L"\u00A5"},
    {"superscript two", CP_ACP, "m\x81\x30\x85\x35", L"m\u00B2"},
    {"beyond the BMP", CP_ACP, "\x94\x39\xFC\x36", L"\U0001F600"},
    {"Thai and Hangul", CP_ACP, "\x81\x32\xCE\x39\x83\x36\x84\x33", L"\u0E01\uD55C"},
    {"GB18030 code page itself", CP_GB18030, "\xA2\xE3\x81\x30\x84\x36", L"\u20AC\u00A5"},
    {"chinese in UTF-8", CP_UTF8, "\xE4\xB8\xAD\xE6\x96\x87", L"\u4E2D\u6587"},
    {"beyond the BMP in UTF-8", CP_UTF8, "\xF0\x9F\x98\x80", L"\U0001F600"},
    {"embedded null", CP_UTF8, std::string("a\0b", 3), std::wstring(L"a\0b", 3)},
};

TEST(CodePage, ConvertsBothWays) {
  for (const auto& c : kRoundTrips) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(MultiByteToWide(c.bytes, c.codePage), c.wide);
    EXPECT_EQ(WideToMultiByte(c.wide, c.codePage), c.bytes);

    int length = static_cast<int>(c.bytes.size());
    // One extra element filled with # stands behind the expected text; it must survive, because
    // only an input length of -1 makes the conversion add a terminator.
    std::vector<wchar_t> wide(c.wide.size() + 1, L'#');
    ASSERT_EQ(MultiByteToWideChar(c.codePage, 0, c.bytes.data(), length, nullptr, 0), static_cast<int>(c.wide.size()));
    ASSERT_EQ(MultiByteToWideChar(c.codePage, 0, c.bytes.data(), length, wide.data(), static_cast<int>(c.wide.size())),
              static_cast<int>(c.wide.size()));
    EXPECT_EQ(std::wstring(wide.data(), c.wide.size()), c.wide);
    EXPECT_EQ(wide.back(), L'#') << "an explicit length adds no terminator";
  }
}

// Bytes decoded by iconv itself, as another program reads our files; nothing when the
// charset refuses them.
std::optional<std::wstring> DecodedBy(const char* charset, const std::string& bytes) {
  iconv_t descriptor = iconv_open("WCHAR_T", charset);
  if (descriptor == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  // A character takes at least one byte in the charsets used here, so one wide element per byte is
  // always room enough, and the extra one keeps the buffer non-empty.
  std::wstring wide(bytes.size() + 1, L'\0');
  char* in = const_cast<char*>(bytes.data());
  char* out = reinterpret_cast<char*>(wide.data());
  size_t inLeft = bytes.size(), outLeft = wide.size() * sizeof(wchar_t);
  // iconv returns -1 for an invalid or cut-off sequence, so a text counts as decoded only if the
  // call succeeded and consumed all input.
  const bool whole = iconv(descriptor, &in, &inLeft, &out, &outLeft) != static_cast<size_t>(-1) && inLeft == 0;
  iconv_close(descriptor);
  if (!whole) return std::nullopt;
  // outLeft is in bytes; dividing by the element size gives the unused elements to cut off.
  wide.resize(wide.size() - outLeft / sizeof(wchar_t));
  return wide;
}

class AnsiText : public TempFolderTest {};

// Every text written in the ANSI code page, by the conversion and by the ini writer,
// reads back whole through one decoder, GB18030, and GBK text keeps its GBK bytes.
TEST_F(AnsiText, WrittenTextReadsBackThroughGb18030) {
  struct Case {
    const char* what;
    std::wstring text;
    bool gbk;  // a GBK decoder reads it too, byte for byte
  };
  const Case cases[] = {
      {"euro sign", L"\u20AC 100", false},
      {"yen sign", L"\u00A5100", false},
      {"superscript two", L"m\u00B2", false},
      {"emoji", L"\U0001F600", false},
      {"a reply mixing them", L"\u4EF7\u683C \u00A5100 \u20AC \U0001F600", false},
      {"plain GBK", L"\u8BC6\u522B\u6587\u5B57 \u4E57 \u300A\u4E66\u300B", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string ansi = WideToAnsi(c.text);
    EXPECT_EQ(DecodedBy("GB18030", ansi), c.text);
    EXPECT_EQ(AnsiToWide(ansi), c.text);
    if (c.gbk) {
      EXPECT_EQ(DecodedBy("GBK", ansi), c.text);
    }

    const std::wstring ini = Path(L"written.ini");
    ASSERT_TRUE(WritePrivateProfileStringW(L"text", L"value", c.text.c_str(), ini.c_str()));
    // The raw file is decoded in one pass, so a value written in another encoding than GB18030
    // would make the decoder fail or the search below miss it.
    const std::string file = ReadFileBytes(NarrowPath(L"written.ini"));
    const auto read = DecodedBy("GB18030", file);
    ASSERT_TRUE(read.has_value()) << "the file mixes encodings";
    EXPECT_NE(read->find(L"value=" + c.text), std::wstring::npos);
  }
  // Files written before, with CP936's one byte for the euro sign, still read.
  EXPECT_EQ(AnsiToWide("\x80" "5"), L"\u20AC" L"5");
}

TEST(CodePage, OnlyWhatIsNoCharacterBecomesTheDefault) {
  // A lone surrogate has no form in any code page; everything else has a GB18030 one.
  const wchar_t text[] = {L'a', static_cast<wchar_t>(0xD800), L'\u00A5', L'\u4E2D', 0};
  EXPECT_EQ(WideToAnsi(text), "a?\x81\x30\x84\x36\xD6\xD0");

  BOOL usedDefault = FALSE;
  char buffer[16] = {};
  // Nine bytes are one for the letter, one for the star in place of the surrogate, four for the
  // yen sign, two for the Chinese character and one for the terminator.
  int written = WideCharToMultiByte(CP_ACP, 0, text, -1, buffer, sizeof(buffer), "*", &usedDefault);
  EXPECT_EQ(written, 9);
  EXPECT_STREQ(buffer, "a*\x81\x30\x84\x36\xD6\xD0");
  EXPECT_TRUE(usedDefault);

  // The flag starts as TRUE to show that a conversion needing no default character clears it.
  usedDefault = TRUE;
  WideCharToMultiByte(CP_ACP, 0, L"\U0001F600", -1, buffer, sizeof(buffer), nullptr, &usedDefault);
  EXPECT_FALSE(usedDefault);
}

TEST(CodePage, FourByteFormsFitAnExactBufferAndNoMore) {
  // Two characters beyond the BMP: eight bytes, and the bytes past them stay untouched.
  const std::wstring wide = L"\U0001F600\u00A5";
  char narrow[12];
  std::memset(narrow, '#', sizeof(narrow));
  // The input length 2 counts wchar_t elements, which are 32 bits wide on Linux, so the emoji is
  // one element and not a surrogate pair. Each of the two characters takes four bytes.
  ASSERT_EQ(WideCharToMultiByte(CP_ACP, 0, wide.data(), 2, nullptr, 0, nullptr, nullptr), 8);
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, wide.data(), 2, narrow, 8, nullptr, nullptr), 8);
  EXPECT_EQ(std::string(narrow, 8), "\x94\x39\xFC\x36\x81\x30\x84\x36");
  EXPECT_EQ(std::string(narrow + 8, 4), "####");
  SetLastError(0);
  // With seven bytes the second four-byte form no longer fits, and the call reports failure
  // instead of a partial count.
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, wide.data(), 2, narrow, 7, nullptr, nullptr), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
}

TEST(CodePage, BadInputIsReplacedOrRefused) {
  struct Case {
    const char* what;
    UINT codePage;
    std::string bytes;
    std::wstring replaced;
  };
  // The number of replacements depends on how far a sequence was valid. E4 B8 is a correct
  // beginning and yields one mark, while in ED A0 80 the second byte is already not allowed, so
  // each of the three bytes gets its own. In the ANSI code page a bad lead byte becomes a question
  // mark and the next byte is read afresh, which keeps the digit 1 after D6 and the 0 in 81 30 84.
  const Case cases[] = {
      {"lead byte without continuation", CP_UTF8, "\xC3(", L"\uFFFD("},
      {"overlong slash", CP_UTF8, "\xC0\xAF", L"\uFFFD\uFFFD"},
      {"encoded surrogate", CP_UTF8, "\xED\xA0\x80", L"\uFFFD\uFFFD\uFFFD"},
      {"truncated sequence counts once", CP_UTF8, "\xE4\xB8z", L"\uFFFDz"},
      {"beyond U+10FFFF", CP_UTF8, "\xF4\x90\x80\x80", L"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"GBK lead byte at the end", CP_ACP, "ab\xD6", L"ab?"},
      {"GBK lead byte before a digit", CP_ACP, "\xD6" "1", L"?1"},
      {"four-byte form cut short", CP_ACP, "\x81\x30\x84", L"?0?"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(MultiByteToWide(c.bytes, c.codePage), c.replaced);
    SetLastError(0);
    wchar_t buffer[16];
    // The same bytes that are replaced by default must fail as a whole under the strict flag.
    EXPECT_EQ(MultiByteToWideChar(c.codePage, MB_ERR_INVALID_CHARS, c.bytes.data(), static_cast<int>(c.bytes.size()),
                                  buffer, 16),
              0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION));
  }
  // Wide text that is not a code point cannot become UTF-8 either.
  const wchar_t lone[] = {L'a', static_cast<wchar_t>(0xD800), 0};
  EXPECT_EQ(WideToUtf8(lone), "a\xEF\xBF\xBD");
  char out[8];
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, lone, -1, out, 8, nullptr, nullptr), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION));
}

TEST(CodePage, BufferRulesFollowWindows) {
  // -1 counts and writes the terminator; a zero size asks for the length.
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "\xD6\xD0", -1, nullptr, 0), 2);
  // The results include the terminator: two GBK bytes plus one here, three UTF-8 bytes plus one on
  // the next line.
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, L"\u4E2D", -1, nullptr, 0, nullptr, nullptr), 3);
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, L"\u4E2D", -1, nullptr, 0, nullptr, nullptr), 4);

  // A short buffer fails and is not written past its end.
  char narrow[6];
  std::memset(narrow, '#', sizeof(narrow));
  SetLastError(0);
  // The full result needs seven bytes, three for each character and one for the terminator, but
  // only four are offered.
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, L"\u4E2D\u6587", -1, narrow, 4, nullptr, nullptr), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(narrow[4], '#');
  EXPECT_EQ(narrow[5], '#');
  wchar_t wide[3] = {L'#', L'#', L'#'};
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "abc", -1, wide, 2), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(wide[2], L'#');

  struct Invalid {
    const char* what;
    int result;
  };
  // The calls run in order while this array is initialised; the loop below only compares their
  // stored results.
  const Invalid invalid[] = {
      {"null input", MultiByteToWideChar(CP_ACP, 0, nullptr, 3, wide, 3)},
      {"zero input length", MultiByteToWideChar(CP_ACP, 0, "abc", 0, wide, 3)},
      {"unknown code page", MultiByteToWideChar(12345, 0, "abc", 3, wide, 3)},
      {"default char with UTF-8", WideCharToMultiByte(CP_UTF8, 0, L"a", 1, narrow, 6, "?", nullptr)},
  };
  for (const auto& c : invalid) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.result, 0);
  }
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST(CodePage, ConvertsOnManyThreadsAtOnce) {
  const std::string gbk = "\xD6\xD0\xCE\xC4\x81\x5C";
  const std::wstring wide = L"\u4E2D\u6587\u4E57";
  std::vector<std::thread> threads;
  // Each thread increments only its own element, so no lock is needed, and the counts are read
  // after all threads have been joined.
  std::vector<int> failures(8, 0);
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 2000; ++i) {
        if (AnsiToWide(gbk) != wide || WideToAnsi(wide) != gbk || Utf8ToAnsi(AnsiToUtf8(gbk)) != gbk) ++failures[t];
      }
    });
  }
  for (auto& thread : threads) thread.join();
  for (int failure : failures) EXPECT_EQ(failure, 0);
}

TEST(CodePage, CountsUtf16Units) {
  EXPECT_EQ(Utf16Length(L"a\u4E2D"), 2u);
  // One 32-bit wchar_t beyond the BMP still counts as two, since UTF-16 needs a surrogate pair for
  // it.
  EXPECT_EQ(Utf16Length(L"\U0001F600"), 2u);
}

}  // namespace
