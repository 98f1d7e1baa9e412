// Every platform header at once, with warnings on: two headers that define a name
// or a macro differently fail here first.
#include <gtest/gtest.h>

#include "platform/win32.h"

namespace {

TEST(UmbrellaHeader, DeclaresTheWholeLayerTogether) {
  EXPECT_EQ(SplitCommandLine(L"program \"two words\"").size(), 2u);
  EXPECT_EQ(CString(L"x").GetLength(), 1);
  EXPECT_TRUE(IS_INTRESOURCE(MAKEINTRESOURCE(110)));
}

}  // namespace
