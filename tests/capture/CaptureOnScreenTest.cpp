// The capture window on a private X server, over another client's four-colour
// window: a real drag with xdotool, a screenshot while selecting
// (build/tests/capture_selecting.png), and the captured file's pixels.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "CaptureTestSupport.h"
#include "ScrCaptureWnd.h"
#include "WindowTestSupport.h"
#include "XvfbSession.h"

extern char** environ;
using namespace std::chrono_literals;

namespace {

const RECT kPicture{200, 150, 600, 450};

std::string Num(long value) { return std::to_string(value); }

TEST(CaptureOnScreen, RealDragCapturesAnotherClientsPixels) {
  // Left running to the end of the process: the platform's X connection outlives the test.
  static testx::XvfbSession* xvfb = new testx::XvfbSession;
  ASSERT_TRUE(xvfb->Ok()) << "Xvfb did not start";
  windows_test::UseZrocrSkin();
  windows_test::TempFolder temp;
  setenv("TMPDIR", temp.Path().c_str(), 1);
  capture_test::PictureClient client(kPicture);
  ASSERT_TRUE(client.Ready()) << "the picture client did not come up";

  capture_test::OwnerWindow owner;
  OpenScrCapture(owner);
  ASSERT_TRUE(::IsWindow(GetScrCaptureWnd()->GetHWND()));
  capture_test::Pump(300ms);

  const POINT from{250, 180}, to{451, 333};
  ASSERT_EQ(testx::Run({"xdotool", "mousemove", Num(from.x), Num(from.y), "mousedown", "1", "mousemove",
                        Num((from.x + to.x) / 2), Num((from.y + to.y) / 2), "mousemove", Num(to.x), Num(to.y)}),
            0);
  capture_test::Pump(400ms);
  const std::string screenshot = std::string(CAPTURE_SCREENSHOT_DIR) + "/capture_selecting.png";
  EXPECT_TRUE(::SaveScreenImage(screenshot.c_str()));
  EXPECT_EQ(GetScrCaptureWnd()->GetSelectionRect().right, to.x);

  ASSERT_EQ(testx::Run({"xdotool", "mouseup", "1"}), 0);
  ASSERT_TRUE(capture_test::PumpUntil([&] { return !owner.captured.empty(); })) << "no capture arrived";
  capture_test::BmpFile bmp = capture_test::ReadBmp(owner.captured.front());
  ASSERT_TRUE(bmp.ok) << bmp.error;
  EXPECT_EQ(bmp.width, to.x - from.x);
  EXPECT_EQ(bmp.height, to.y - from.y);
  EXPECT_EQ(capture_test::MismatchedPixels(bmp, RECT{from.x, from.y, to.x, to.y}, kPicture), 0);
  capture_test::Pump(100ms);
}

}  // namespace
