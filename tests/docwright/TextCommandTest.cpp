// Reading the items of a page command when the line was split into arguments
// and empty items left no token.
#include <gtest/gtest.h>

#include "TextCommand.h"

namespace {

struct ItemCase {
  const char* name;
  std::vector<std::string> items;  // the tokens after the head
  std::vector<docwright::TextBlock> expected;
};

TEST(TextCommand, ItemsAreFoundWhereEmptyTextsLeftNoToken) {
  // "4567" is Base64 of U+37BB and also a number; "1" is no Base64 at all.
  const ItemCase cases[] = {
      {"empty item last", {"YQ==", "1", "2", "3", "4", "5", "6", "7", "8"}, {{"a", 1, 2, 3, 4}, {"", 5, 6, 7, 8}}},
      {"empty item first", {"1", "2", "3", "4", "YQ==", "5", "6", "7", "8"}, {{"", 1, 2, 3, 4}, {"a", 5, 6, 7, 8}}},
      {"empty item, then a text of digits",
       {"1", "2", "3", "4", "4567", "5", "6", "7", "8"},
       {{"", 1, 2, 3, 4}, {"\xE3\x9E\xBB", 5, 6, 7, 8}}},
      {"an explicit empty token", {"", "1", "2", "3", "4"}, {{"", 1, 2, 3, 4}}},
      {"two empty items", {"1", "2", "3", "4", "5", "6", "7", "8"}, {{"", 1, 2, 3, 4}, {"", 5, 6, 7, 8}}},
      {"escaped quote undone", {"YVwiYg==", "0", "0", "9", "9"}, {{"a\"b", 0, 0, 9, 9}}},
  };
  for (const ItemCase& item : cases) {
    std::vector<std::string> tokens = {"/out/p.docx", "794", "10"};
    tokens.insert(tokens.end(), item.items.begin(), item.items.end());
    docwright::TextCommand command;
    std::string error;
    ASSERT_TRUE(docwright::ParseTextCommand(tokens, command, error)) << item.name << ": " << error;
    ASSERT_EQ(command.blocks.size(), item.expected.size()) << item.name;
    for (size_t i = 0; i < item.expected.size(); ++i) {
      const docwright::TextBlock& got = command.blocks[i];
      const docwright::TextBlock& want = item.expected[i];
      EXPECT_EQ(got.text, want.text) << item.name << " " << i;
      EXPECT_EQ((std::vector<int>{got.left, got.top, got.right, got.bottom}),
                (std::vector<int>{want.left, want.top, want.right, want.bottom}))
          << item.name << " " << i;
    }
  }
}

// Sizes far past any page overflowed the layout's int arithmetic; the line is refused
// with the number that is out of range. The bounds themselves are accepted.
TEST(TextCommand, NumbersOutsideTheirRangesAreRefused) {
  struct {
    std::vector<std::string> tokens;
    const char* named;  // "" when the line is accepted
  } const cases[] = {
      {{"/o.docx", "794", "400000000", "YQ==", "0", "0", "10", "20"}, "row height 400000000"},
      {{"/o.docx", "794", "-1000001"}, "row height -1000001"},
      {{"/o.docx", "-1", "10"}, "picture width -1"},
      {{"/o.docx", "2147483647", "10"}, "picture width 2147483647"},
      {{"/o.docx", "794", "10", "YQ==", "0", "0", "10", "400000000"}, "item 1 coordinate 400000000"},
      {{"/o.docx", "794", "10", "YQ==", "0", "0", "1", "1", "-2147483648", "0", "1", "1"},
       "item 2 coordinate -2147483648"},
      {{"/o.docx", "1000000", "-1000000", "YQ==", "-1000000", "0", "1000000", "1000000"}, ""},
  };
  for (const auto& c : cases) {
    docwright::TextCommand command;
    std::string error;
    EXPECT_EQ(docwright::ParseTextCommand(c.tokens, command, error), std::string(c.named).empty()) << c.named;
    EXPECT_NE(error.find(c.named), std::string::npos) << error;
  }
}

}  // namespace
