/*
 * Checks printf-style formatting that follows the Windows meaning of its conversions, in wide and
 * narrow text. The first two tests compare returned strings. The last one writes into caller
 * buffers prefilled with "#", so a write past the given size shows as a changed "#" and a missing
 * terminator as a surviving one.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/codepage.h"
#include "platform/format.h"

namespace {

TEST(Format, WideFormatsFollowWindowsConversions) {
  struct Case {
    std::wstring got, expected;
  };
  // In a wide format %s takes wide text, while %S and %hs take code page bytes: D6 D0 comes out as
  // U+4E2D.
  const Case cases[] = {
      {FormatWide(L"%s|%S|%hs|%ls|%ws", L"\u4E2D", "\xD6\xD0", "ab", L"cd", L"ef"), L"\u4E2D|\u4E2D|ab|cd|ef"},
      {FormatWide(L"[%5s][%-5s][%.2s]", L"ab", L"ab", L"abcdef"), L"[   ab][ab   ][ab]"},
      {FormatWide(L"%c%C%hc", L'\u6587', 'x', 'y'), L"\u6587xy"},
      {FormatWide(L"%d %i %u %x %X %o", -5, 7, 4000000000u, 255, 255, 8), L"-5 7 4000000000 ff FF 10"},
      {FormatWide(L"%I64d %I64u %llx %Iu %zu", -1234567890123LL, 18446744073709551615ULL, 0x1234567890ULL,
                  static_cast<size_t>(42), static_cast<size_t>(7)),
       L"-1234567890123 18446744073709551615 1234567890 42 7"},
      {FormatWide(L"%08.3f|%e|%g|%*d|%-*d|", 3.14159, 1.5, 0.0001, 4, 7, 3, 9), L"0003.142|1.500000e+00|0.0001|   7|9  |"},
      {FormatWide(L"%02d:%02d:%02d %%", 9, 5, 7), L"09:05:07 %"},
      {FormatWide(L"{%08X-%04X-%04x}", 0x874BBBEBu, 0xEA82u, 0x44BAu), L"{874BBBEB-EA82-44ba}"},
      {FormatWide(L"%s", static_cast<const wchar_t*>(nullptr)), L"(null)"},
      {FormatWide(L"trailing %"), L"trailing %"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.expected);
}

TEST(Format, NarrowFormatsTakeWideTextWithCapitalS) {
  EXPECT_EQ(FormatNarrow("%s=%S,%ls", "key", L"\u4E2D", L"x"), "key=\xD6\xD0,x");
  EXPECT_EQ(FormatNarrow("%d%%", 50), "50%");
}

TEST(Format, BoundedFormsNeverWritePastTheBuffer) {
  wchar_t buffer[8];
  std::wmemset(buffer, L'#', 8);
  // Seven characters and a null do not fit in 6, so the call fails and empties the buffer instead
  // of cutting the text.
  EXPECT_EQ(swprintf_s(buffer, 6, L"%s", L"toolong"), -1);
  EXPECT_EQ(buffer[0], L'\0');
  EXPECT_EQ(buffer[6], L'#');
  EXPECT_EQ(swprintf_s(buffer, 8, L"%d-%s", 12, L"ab"), 5);
  EXPECT_STREQ(buffer, L"12-ab");

  // Refilled because "12-ab" left a "b" at index 4, where the next check needs a "#".
  std::wmemset(buffer, L'#', 8);
  // Here the text is cut to 4 characters with no terminator, hence the surviving "#".
  EXPECT_EQ(_snwprintf(buffer, 4, L"%s", L"abcdef"), -1);
  EXPECT_EQ(std::wstring(buffer, 5), L"abcd#");

  std::wstring big(2000, L'x');
  std::vector<wchar_t> target(1100, L'#');
  // Output stops at 1024 characters with the null, whatever the target's size: 1023 of text, then
  // the null at index 1023.
  EXPECT_EQ(wsprintfW(target.data(), L"%s", big.c_str()), 1023);
  EXPECT_EQ(target[1023], L'\0');
  EXPECT_EQ(target[1024], L'#');
}

}  // namespace
