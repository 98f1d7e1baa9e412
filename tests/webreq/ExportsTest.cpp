/*
 * Checks the library's binary surface and the limits of its URL encoder. One test lists the
 * dynamic symbols of the built file with nm and compares their names with a fixed set; the other
 * calls http_url_encode through the loaded library, first for the escaping itself and then for
 * texts that fill or exceed the caller's buffer.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <sstream>
#include <string>

#include "WebreqLibrary.h"

TEST(WebreqExports, ExactlyTheNineEntryPoints) {
  std::FILE* listing = popen(("nm -D --defined-only " + WebreqLibrary::Path()).c_str(), "r");
  ASSERT_NE(listing, nullptr);
  std::set<std::string> exported;
  char line[512];
  while (std::fgets(line, sizeof line, listing)) {
    std::istringstream fields(line);
    std::string address, kind, name;
    if (fields >> address >> kind >> name) exported.insert(name);
  }
  // popen succeeds once the shell starts, even if nm then fails, so the exit status is what tells
  // a real listing from a broken one.
  ASSERT_EQ(pclose(listing), 0);
  // Comparing whole sets makes an extra export fail the test just as a missing one does.
  EXPECT_EQ(exported, (std::set<std::string>{"http_init", "http_uninit", "http_init_log", "create_content_request",
                                             "create_content_request_utf8", "create_post_request",
                                             "create_post_upload_request", "http_url_encode",
                                             "http_download_file"}));
}

TEST(WebreqUrlEncode, EncodesAndStaysInsideItsBuffer) {
  const std::string long_plain(3000, 'a');
  struct Case {
    const char* name;
    const char* input;  // null: a null text
    std::string expected;
  } cases[] = {
      {"unreserved kept", "AZaz09-._~", "AZaz09-._~"},
      {"reserved and UTF-8 escaped", "a b&c=d/\xC3\xA9+", "a%20b%26c%3Dd%2F%C3%A9%2B"},
      {"GBK bytes escaped", "\xD6\xD0", "%D6%D0"},
      {"empty", "", ""},
      {"null text", nullptr, ""},
  };
  for (const Case& c : cases) {
    char out[kWebreqUrlEncodeBufferSize];
    WebreqLibrary::Get().http_url_encode(c.input, out);
    EXPECT_EQ(std::string(out), c.expected) << c.name;
  }

  // Truncation: never past the buffer, never half an escape.
  struct Limit {
    // The longest result is 2047 characters plus the terminator. After 2044 letters an escape
    // still fits (2044 + 3 = 2047); after 2045 it does not, and the "b" behind it is dropped too,
    // although one character would fit.
    std::string input;
    std::string expected;
  } limits[] = {
      {std::string(2047, 'a'), std::string(2047, 'a')},
      {long_plain, std::string(2047, 'a')},
      {std::string(2044, 'a') + " ", std::string(2044, 'a') + "%20"},
      {std::string(2045, 'a') + " b", std::string(2045, 'a')},
      {std::string(1000, ' '), [] {
         // 682 escapes take 2046 characters; one more would need 2049.
         std::string escapes;
         for (int i = 0; i < 682; ++i) escapes += "%20";
         return escapes;
       }()},
  };
  constexpr int kGuard = 64;
  for (const Limit& limit : limits) {
    unsigned char memory[kGuard + kWebreqUrlEncodeBufferSize + kGuard];
    std::memset(memory, 0xAB, sizeof memory);
    char* out = reinterpret_cast<char*>(memory + kGuard);
    WebreqLibrary::Get().http_url_encode(limit.input.c_str(), out);
    for (int i = 0; i < kGuard; ++i) {
      ASSERT_EQ(memory[i], 0xAB) << "written before the buffer, input size " << limit.input.size();
      ASSERT_EQ(memory[kGuard + kWebreqUrlEncodeBufferSize + i], 0xAB)
          << "written past the buffer, input size " << limit.input.size();
    }
    // Has to come before the std::string below, which would read past the buffer if no terminator
    // were inside it.
    ASSERT_NE(std::memchr(out, '\0', kWebreqUrlEncodeBufferSize), nullptr);
    EXPECT_EQ(std::string(out), limit.expected) << "input size " << limit.input.size();
  }
}
