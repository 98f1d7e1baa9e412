/*
 * Checks Base64 in both directions: encoding bytes into a caller's wide-character buffer and
 * decoding text into optional bytes. Encoding takes two calls, the first with a null buffer to
 * learn the length and the second to write.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/Base64.h"

// The last row passes its length explicitly, so its zero byte counts as data: four bytes give
// eight characters.
TEST(Base64, EncodesIntoExactlyTheAnnouncedSpace) {
  // RFC 4648 section 10, and bytes that reach the last two alphabet letters.
  const struct {
    std::string data;
    std::wstring expected;
  } cases[] = {
      {"", L""},
      {"f", L"Zg=="},
      {"fo", L"Zm8="},
      {"foo", L"Zm9v"},
      {"foob", L"Zm9vYg=="},
      {"fooba", L"Zm9vYmE="},
      {"foobar", L"Zm9vYmFy"},
      {std::string("\xFB\xFF\xBF\x00", 4), L"+/+/AA=="},
  };
  constexpr wchar_t kGuard = L'#';
  for (const auto& c : cases) {
    const auto* data = reinterpret_cast<const unsigned char*>(c.data.data());
    const int length = static_cast<int>(c.data.size());
    const int counted = Base64Encode(data, length, nullptr);
    ASSERT_EQ(counted, static_cast<int>(c.expected.size())) << c.data.size() << " bytes";
    // The announced size plus the terminator, and guards on both sides.
    std::vector<wchar_t> memory(counted + 3, kGuard);
    // Writing starts at cell 1. For a 4-character result the 7 cells hold a guard, the text, the
    // terminator and a guard, so a write one cell too far on either side shows.
    EXPECT_EQ(Base64Encode(data, length, memory.data() + 1), counted);
    EXPECT_EQ(std::wstring(memory.data() + 1), c.expected);
    EXPECT_EQ(memory.front(), kGuard);
    EXPECT_EQ(memory.back(), kGuard);
  }
}

TEST(Base64, RefusesNullDataAndNegativeLengths) {
  const unsigned char data[] = {1, 2, 3};
  wchar_t out[8] = {L'#', L'#'};
  EXPECT_EQ(Base64Encode(nullptr, 3, out), -1);
  EXPECT_EQ(Base64Encode(data, -1, out), -1);
  // A refused call must not write even a terminator.
  EXPECT_EQ(out[0], L'#');
}

TEST(Base64, DecodesOnlyWellFormedText) {
  // Empty text is a success with no bytes, unlike nullopt. The refused rows have an incomplete
  // group, misplaced or excess padding, data after the padding or a foreign character.
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {"", ""},        {"Zg==", "f"},   {"Zm8=", "fo"},   {"Zm9v", "foo"}, {"Zm9", std::nullopt},
      {"Zm=v", std::nullopt}, {"Z===", std::nullopt}, {"Zg==Zg==", std::nullopt}, {"Zm9*", std::nullopt},
  };
  for (const auto& [text, bytes] : cases) EXPECT_EQ(DecodeBase64(text), bytes) << text;
}
