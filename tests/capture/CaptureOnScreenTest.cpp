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

// The helper client: started with an argument vector, ready once it has drawn.
class PictureClient {
 public:
  PictureClient() {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    // The system interpreter: python3-gi belongs to it, not to any other python on the PATH.
    std::vector<std::string> argv{"/usr/bin/python3", ZROCR_TEST_FIXTURES "/quadrant_window.py", std::to_string(kPicture.left),
                                  std::to_string(kPicture.top), std::to_string(kPicture.right - kPicture.left),
                                  std::to_string(kPicture.bottom - kPicture.top)};
    char colour[8];
    for (std::uint32_t rgb : capture_test::kQuadrants) {
      std::snprintf(colour, sizeof(colour), "%06X", rgb);
      argv.push_back(colour);
    }
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    if (posix_spawn(&m_pid, "/usr/bin/python3", &actions, nullptr, args.data(), environ) != 0) m_pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    char buffer[16] = {};
    m_ready = m_pid > 0 && read(pipeEnds[0], buffer, sizeof(buffer) - 1) > 0 && std::string(buffer).starts_with("ready");
    close(pipeEnds[0]);
  }
  ~PictureClient() {
    if (m_pid > 0) {
      kill(m_pid, SIGTERM);
      waitpid(m_pid, nullptr, 0);
    }
  }
  bool Ready() const { return m_ready; }

 private:
  pid_t m_pid = -1;
  bool m_ready = false;
};

std::string Num(long value) { return std::to_string(value); }

TEST(CaptureOnScreen, RealDragCapturesAnotherClientsPixels) {
  // Left running to the end of the process: the platform's X connection outlives the test.
  static testx::XvfbSession* xvfb = new testx::XvfbSession;
  ASSERT_TRUE(xvfb->Ok()) << "Xvfb did not start";
  windows_test::UseZrocrSkin();
  windows_test::TempFolder temp;
  setenv("TMPDIR", temp.Path().c_str(), 1);
  PictureClient client;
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
