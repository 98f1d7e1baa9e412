// Alt+F twice in a row on a private X server, with and without a window manager:
// a stand-in for the main window over another client's picture hides itself and
// opens the capture; Escape brings it back with the keyboard, so that the second
// Alt+F works without a click, and the re-armed capture shows the picture dimmed,
// with nothing of the hidden window in its snapshot.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "CaptureTestSupport.h"
#include "ScrCaptureWnd.h"
#include "WindowManager.h"
#include "WindowTestSupport.h"
#include "XvfbSession.h"

extern char** environ;
using namespace std::chrono_literals;

namespace {

const RECT kPicture{200, 150, 600, 450};

// The main window's part of Alt+F: hide, then open or re-arm the capture.
class MainStandIn : public DuiLib::WindowImplBase {
 public:
  const wchar_t* GetWindowClassName() const override { return L"AltFMainStandIn"; }
  DuiLib::CDuiString GetSkinFile() override { return L"tips.xml"; }
  LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM, BOOL& handled) override {
    handled = FALSE;
    if ((uMsg == WM_SYSKEYDOWN || uMsg == WM_KEYDOWN) && wParam == 'F' && ::GetKeyState(VK_MENU) < 0) {
      ++hotkeys;
      ShowWindow(false, true);
      OpenScrCapture(m_hWnd);
    }
    return 0;
  }
  LRESULT ResponseDefaultKeyEvent(WPARAM) override { return FALSE; }
  int hotkeys = 0;
};

class AltF : public testing::TestWithParam<bool> {};

}  // namespace

TEST_P(AltF, TwiceInARowCapturesTheTrueScreenDimmed) {
  static testx::XvfbSession* xvfb = new testx::XvfbSession;
  ASSERT_TRUE(xvfb->Ok()) << "Xvfb did not start";
  if (GetParam()) {
    ASSERT_TRUE(testx::StartWindowManager()) << "openbox did not start";
  }
  windows_test::UseZrocrSkin();
  windows_test::TempFolder temp;
  setenv("TMPDIR", temp.Path().c_str(), 1);
  capture_test::PictureClient client(kPicture);
  ASSERT_TRUE(client.Ready()) << "the picture client did not come up";

  MainStandIn main;
  ASSERT_NE(main.Create(nullptr, L"AltFMain", WS_POPUP | WS_VISIBLE, 0, 0, 0, 0, 0), nullptr);
  ::SetWindowPos(main.GetHWND(), nullptr, 230, 180, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  main.ShowWindow(true, true);
  ::SetFocus(main.GetHWND());
  // A point of the picture's top-left quadrant that the stand-in covers.
  const POINT probe{260, 200};
  ASSERT_TRUE(capture_test::PumpUntil([&] { return testx::ScreenPixel(probe.x, probe.y) != capture_test::kQuadrants[0]; },
                                      20000ms));

  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE(round);
    ASSERT_EQ(testx::Run({"xdotool", "key", "alt+f"}), 0);
    ASSERT_TRUE(
        capture_test::PumpUntil([&] { return main.hotkeys == round && capture_test::CaptureShown(); }, 20000ms))
        << "Alt+F did not start a capture";
    unsigned long shown = 0;
    EXPECT_TRUE(capture_test::PumpUntil(
        [&] {
          return capture_test::IsDimmed(shown = testx::ScreenPixel(probe.x, probe.y), capture_test::kQuadrants[0]);
        },
        20000ms))
        << std::hex << "the capture shows " << shown;

    ASSERT_EQ(testx::Run({"xdotool", "key", "Escape"}), 0);
    ASSERT_TRUE(capture_test::PumpUntil(
        [&] { return ::IsWindowVisible(main.GetHWND()) && !capture_test::CaptureShown(); }, 20000ms));
    EXPECT_TRUE(capture_test::PumpUntil([&] { return ::GetFocus() == main.GetHWND(); }, 3000ms))
        << "the keyboard stayed with the parked capture window";
  }
  DestroyWindow(GetScrCaptureWnd()->GetHWND());
  DestroyWindow(main.GetHWND());
  capture_test::Pump(100ms);
}

INSTANTIATE_TEST_SUITE_P(OnScreen, AltF, testing::Values(false, true), [](const testing::TestParamInfo<bool>& info) {
  return info.param ? std::string("UnderOpenbox") : std::string("WithoutWindowManager");
});
