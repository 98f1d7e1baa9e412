/*
 * Checks the conversions between wide, UTF-8 and ANSI text against tables of literal bytes, with
 * GBK and the four-byte GB18030 forms on the ANSI side. Each row goes through the entry points its
 * table covers, and the row's name is printed on a mismatch. A last test runs two of the
 * conversions from four threads at once, to catch state shared between calls.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "common/TextConversion.h"

namespace {

// "中文" and its GBK bytes.
const std::wstring kChinese = L"\u4E2D\u6587";
const std::string kChineseGbk = "\xD6\xD0\xCE\xC4";
const std::string kChineseUtf8 = "\xE4\xB8\xAD\xE6\x96\x87";

}  // namespace

TEST(TextConversion, WideToAnsiForms) {
  // One literal is split before "b" because b is a hex digit and would otherwise be read as part
  // of the \x36 escape.
  const struct {
    const char* name;
    std::wstring wide;
    std::string ansi;
  } cases[] = {
      {"empty", L"", ""},
      {"ASCII", L"OCR 1.0", "OCR 1.0"},
      {"Chinese as two-byte GBK", kChinese, kChineseGbk},
      {"yen sign GBK lacks, in its GB18030 form", L"\u00A5", "\x81\x30\x84\x36"},
      {"superscript two, in its GB18030 form", L"x\u00B2", "x\x81\x30\x85\x35"},
      {"beyond the BMP, in its GB18030 form", L"a\u00E4\U0001F600b", "a\x81\x30\x8A\x31\x94\x39\xFC\x36" "b"},
      // Every character takes four bytes: the buffer must hold them all.
      {"four bytes a character", L"\U0001F600\U0001F600\U0001F600",
       "\x94\x39\xFC\x36\x94\x39\xFC\x36\x94\x39\xFC\x36"},
      {"GBK second byte 0x5C", L"\u4E57", "\x81\x5C"},
      {"ends at an embedded zero", std::wstring(L"ab\0cd", 5), "ab"},
  };
  for (const auto& c : cases) {
    // The last case is a five-character wstring, yet all three forms must stop at its embedded
    // zero.
    EXPECT_EQ(base_wstring2string(c.wide), c.ansi) << c.name;
    EXPECT_EQ(WideToAcp(c.wide), c.ansi) << c.name;
    EXPECT_EQ(WideCStrToAcp(c.wide.c_str()), c.ansi) << c.name;
  }
  EXPECT_EQ(WideCStrToAcp(nullptr), "");
}

TEST(TextConversion, Utf8ToWideAndAnsi) {
  const struct {
    const char* name;
    std::string utf8;
    std::wstring wide;
    std::string ansi;
  } cases[] = {
      {"empty", "", L"", ""},
      {"ASCII", "abc", L"abc", "abc"},
      {"Chinese", kChineseUtf8, kChinese, kChineseGbk},
      {"beyond the 16-bit range", "\xF0\x9F\x98\x80", L"\U0001F600", "\x94\x39\xFC\x36"},
      {"malformed UTF-8 keeps its replacement character", "a\xFF", L"a\uFFFD", "a\x84\x31\xA4\x37"},
  };
  // In the last case the byte 0xFF cannot occur in UTF-8, so it becomes U+FFFD, which then has its
  // own four-byte ANSI form.
  for (const auto& c : cases) {
    EXPECT_EQ(UTF82Unicode(c.utf8), c.wide) << c.name;
    EXPECT_EQ(Utf8ToAcp(c.utf8), c.ansi) << c.name;
  }
}

TEST(TextConversion, ConcurrentCallsDoNotDisturbEachOther) {
  std::vector<std::thread> threads;
  // One slot per thread, so the counters need no lock; they are read only after the joins.
  std::vector<int> wrong(4, 0);
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([t, &wrong] {
      for (int i = 0; i < 2000; ++i) {
        if (t % 2 == 0 && base_wstring2string(kChinese) != kChineseGbk) ++wrong[t];
        if (t % 2 == 1 && Utf8ToAcp(kChineseUtf8) != kChineseGbk) ++wrong[t];
      }
    });
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(wrong, std::vector<int>(4, 0));
}
