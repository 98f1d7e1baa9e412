// The DPI-change rule: debounce on the injectable tick clock, rescale and move to
// the suggested rectangle.
#include <gtest/gtest.h>

#include <cstdlib>

#include "DuiLib/DpiChange.h"
#include "MainAboutPic.h"
#include "WindowTestSupport.h"
#include "platform/time.h"

namespace {

class DpiChange : public testing::Test {
 protected:
  void SetUp() override {
    unsetenv("DISPLAY");
    windows_test::UseZrocrSkin();
    SetTickSourceForTesting([this] { return tick; });
  }
  void TearDown() override { SetTickSourceForTesting({}); }
  ULONGLONG tick = 1000000;
};

}  // namespace

TEST_F(DpiChange, TrackerAdmitsAChangeOnlyOnceHundredMillisecondsHavePassed) {
  struct Case {
    DWORD first, second;
    bool secondAdmitted;
  };
  const Case cases[] = {
      {5000, 5050, false},
      {5000, 5099, false},
      {5000, 5100, true},
      {5000, 5150, true},
      {0xFFFFFFF0u, 0x00000010u, false},  // 32 ms across the wrap of the tick count
      {0xFFFFFFF0u, 0x00000060u, true},
      {0, 0, false},  // a change at tick 0 counts as applied
  };
  for (const auto& c : cases) {
    DuiLib::CDpiChangeTracker tracker;
    EXPECT_FALSE(tracker.LastApplied());
    EXPECT_TRUE(tracker.Admit(c.first));
    EXPECT_EQ(tracker.Admit(c.second), c.secondAdmitted) << c.first << " then " << c.second;
    EXPECT_EQ(*tracker.LastApplied(), c.secondAdmitted ? c.second : c.first);
  }
}

TEST_F(DpiChange, WindowRescalesAndMovesOncePerBurst) {
  CMainAboutPic tip;
  ASSERT_NE(tip.Create(nullptr, L"", WS_POPUP, WS_EX_TOOLWINDOW, 0, 0, 350, 300), nullptr);
  auto change = [&](WORD dpi, RECT suggested) {
    SendMessageW(tip.GetHWND(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
  };
  auto windowRect = [&] {
    RECT rc;
    GetWindowRect(tip.GetHWND(), &rc);
    return rc;
  };
  change(144, RECT{10, 20, 10 + 435, 20 + 180});
  EXPECT_EQ(tip.GetPaintManager()->GetDPIObj()->GetScale(), 150);
  RECT rc = windowRect();
  EXPECT_EQ(rc.left, 10);
  EXPECT_EQ(rc.top, 20);
  EXPECT_EQ(rc.right - rc.left, 435);
  EXPECT_EQ(rc.bottom - rc.top, 180);

  tick += 50;  // the same burst: neither scale nor place changes
  change(96, RECT{300, 300, 590, 420});
  EXPECT_EQ(tip.GetPaintManager()->GetDPIObj()->GetScale(), 150);
  EXPECT_EQ(windowRect().left, 10);

  tick += 100;  // 150 ms after the first one
  change(96, RECT{300, 300, 590, 420});
  EXPECT_EQ(tip.GetPaintManager()->GetDPIObj()->GetScale(), 100);
  rc = windowRect();
  EXPECT_EQ(rc.left, 300);
  EXPECT_EQ(rc.right - rc.left, 290);
  EXPECT_EQ(*tip.GetDpiChangeTracker().LastApplied(), static_cast<DWORD>(tick));

  // A change without a suggested rectangle still rescales.
  tick += 200;
  SendMessageW(tip.GetHWND(), WM_DPICHANGED, MAKEWPARAM(120, 120), 0);
  EXPECT_EQ(tip.GetPaintManager()->GetDPIObj()->GetScale(), 125);
  DestroyWindow(tip.GetHWND());
}
