// Topmost windows under a window manager (openbox), shown right after another
// client's window was raised and moved, as a person does before a capture: the
// capture window comes above that window on its first showing and when re-armed,
// so the screen shows the other window dimmed and the press lands on the capture;
// and any topmost window hidden and shown again at once is above it too.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "CaptureTestSupport.h"
#include "ScrCaptureWnd.h"
#include "WindowManager.h"
#include "WindowTestSupport.h"
#include "XvfbSession.h"

using namespace std::chrono_literals;

namespace {

const RECT kPicture{200, 150, 600, 450};
const POINT kProbe{260, 200};  // in the picture's top-left quadrant

class TopmostUnderWindowManager : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    static testx::XvfbSession* xvfb = new testx::XvfbSession;
    ready = xvfb->Ok() && testx::StartWindowManager();
    windows_test::UseZrocrSkin();
  }
  void SetUp() override {
    ASSERT_TRUE(ready) << "Xvfb or openbox did not start";
    setenv("TMPDIR", temp.Path().c_str(), 1);
    ASSERT_TRUE(client.Ready()) << "the picture client did not come up";
  }

  // Activates the other client's window, which raises it, and moves it by a pixel
  // and back; with a click in it, the window manager also counts it as in use and
  // keeps a window that comes up meanwhile from taking its place.
  static void RaiseAndMovePicture(bool click = true) {
    testx::Run({"xdotool", "search", "--name", "capture-test-picture", "windowactivate", "--sync", "windowmove",
                "--sync", std::to_string(kPicture.left + 1), std::to_string(kPicture.top), "windowmove", "--sync",
                std::to_string(kPicture.left), std::to_string(kPicture.top)});
    if (click) testx::ClickAt(POINT{kPicture.right - 20, kPicture.bottom - 20});
    // Away from the picture: a capture frames the window under the pointer and leaves it undimmed.
    testx::Run({"xdotool", "mousemove", "900", "700"});
  }

  static inline bool ready = false;
  windows_test::TempFolder temp;
  capture_test::PictureClient client{kPicture};
};

constexpr std::uint32_t kColour = 0x30A0C0;

// A window of one colour.
LRESULT PlainWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_PAINT) return DefWindowProcW(hwnd, message, wParam, lParam);
  PAINTSTRUCT paint;
  HDC dc = ::BeginPaint(hwnd, &paint);
  HBRUSH brush = ::CreateSolidBrush(RGB(kColour >> 16, (kColour >> 8) & 0xFF, kColour & 0xFF));
  RECT client;
  ::GetClientRect(hwnd, &client);
  ::FillRect(dc, &client, brush);
  ::DeleteObject(brush);
  ::EndPaint(hwnd, &paint);
  return 0;
}

}  // namespace

TEST_F(TopmostUnderWindowManager, TheCaptureComesAboveAWindowRaisedJustBefore) {
  capture_test::OwnerWindow owner;
  unsigned long shown = 0;
  auto dimmed = [&] {
    return capture_test::IsDimmed(shown = testx::ScreenPixel(kProbe.x, kProbe.y), capture_test::kQuadrants[0]);
  };
  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE(round == 1 ? "first capture" : "re-armed capture");
    RaiseAndMovePicture();
    OpenScrCapture(owner);
    ASSERT_TRUE(capture_test::PumpUntil(capture_test::CaptureShown)) << "the capture did not show";
    EXPECT_TRUE(capture_test::PumpUntil(dimmed)) << std::hex << "the screen shows " << shown << " over the other window";
    RaiseAndMovePicture(false);
    EXPECT_TRUE(capture_test::PumpUntil(dimmed, 3000ms))
        << std::hex << "the other window came above: the screen shows " << shown;
    if (round == 1) {
      // A right click parks the capture until the next one.
      ASSERT_EQ(testx::ClickAt(kProbe, 3), 0);
      ASSERT_TRUE(capture_test::PumpUntil([] { return !capture_test::CaptureShown(); }))
          << "the right click went elsewhere";
    }
  }
  // A click over the other window takes the capture.
  ASSERT_EQ(testx::ClickAt(kProbe), 0);
  EXPECT_TRUE(capture_test::PumpUntil([&] { return !owner.captured.empty(); })) << "the click went elsewhere";
  ::DestroyWindow(GetScrCaptureWnd()->GetHWND());
  capture_test::Pump(100ms);
}

// Hidden and shown again at once, the window leaves the window manager's care and
// comes back while the manager may still be letting it go; another client's window
// activated after it must still stay below it.
TEST_F(TopmostUnderWindowManager, ATopmostWindowShownAgainAtOnceStaysAboveOtherWindows) {
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = PlainWindowProc;
  windowClass.lpszClassName = L"TopmostStackingTest";
  ::RegisterClassW(&windowClass);
  HWND window = ::CreateWindowExW(0, L"TopmostStackingTest", L"topmost", WS_POPUP, 150, 120, 250, 180, nullptr,
                                  nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  unsigned long shown = 0;
  auto showsWindow = [&] { return (shown = testx::ScreenPixel(kProbe.x, kProbe.y)) == kColour; };
  for (int round = 1; round <= 3; ++round) {
    SCOPED_TRACE(round);
    RaiseAndMovePicture();
    ::ShowWindow(window, SW_HIDE);
    ::SetWindowPos(window, HWND_TOPMOST, 150, 120, 250, 180, SWP_SHOWWINDOW);
    ASSERT_TRUE(capture_test::PumpUntil(showsWindow)) << std::hex << "the screen shows " << shown;
    RaiseAndMovePicture();
    EXPECT_TRUE(capture_test::PumpUntil(showsWindow, 3000ms))
        << std::hex << "the other window came above: the screen shows " << shown;
  }
  ::DestroyWindow(window);
  capture_test::Pump(100ms);
}
