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

}  // namespace
