// How skin windows behave on a real X server, with real X input (xdotool), with
// no window manager and under openbox: maximise then restore with the skin's
// buttons, an owned window stays above its owner when the owner is brought to the
// front, and a click on a window whose file dialog is open does nothing.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "DuiLib/UIlib.h"
#include "GallerySkin.h"
#include "WindowManager.h"
#include "PumpUntil.h"
#include "XvfbSession.h"
#include "platform/dialogs.h"
#include "platform/win32.h"

using namespace DuiLib;
using namespace std::chrono_literals;

namespace {

constexpr unsigned long kPressColour = 0x33AA55;   // the "press" button of behaviour.xml
constexpr unsigned long kOwnedColour = 0xCC3366;   // owned.xml
constexpr unsigned long kBackColour = 0xF4F6FA;    // behaviour.xml below its button
constexpr UINT WM_MARKER = WM_APP + 7;

testx::XvfbSession& Xvfb() {
  static testx::XvfbSession* session = new testx::XvfbSession;
  return *session;
}

using testx::PumpUntil;

class SkinWindow : public WindowImplBase {
 public:
  explicit SkinWindow(const wchar_t* skin) : m_skin(skin) {}
  const wchar_t* GetWindowClassName() const override { return L"BehaviourWindow"; }
  CDuiString GetSkinFile() override { return m_skin; }
  // As the main window answers its caption buttons.
  void OnClick(TNotifyUI& msg) override {
    const CDuiString name = msg.pSender->GetName();
    if (name == L"press") ++presses;
    if (name == L"maxbtn") SendMessageW(m_hWnd, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    if (name == L"restorebtn") SendMessageW(m_hWnd, WM_SYSCOMMAND, SC_RESTORE, 0);
  }
  LRESULT HandleCustomMessage(UINT uMsg, WPARAM, LPARAM, BOOL& handled) override {
    handled = uMsg == WM_MARKER;
    if (handled) markerSeen = true;
    return 0;
  }
  // The screen point at the centre of a control.
  POINT CentreOf(const wchar_t* name) {
    RECT pos = m_pm.FindControl(name)->GetPos();
    POINT centre{(pos.left + pos.right) / 2, (pos.top + pos.bottom) / 2};
    ClientToScreen(m_hWnd, &centre);
    return centre;
  }
  bool Visible(const wchar_t* name) { return m_pm.FindControl(name)->IsVisible(); }

  std::atomic<int> presses{0};
  std::atomic<bool> markerSeen{false};

 private:
  const wchar_t* m_skin;
};

int Click(POINT at) {
  return testx::Run({"xdotool", "mousemove", std::to_string(at.x), std::to_string(at.y), "click", "1"});
}

bool ScreenShows(int x, int y, unsigned long colour) {
  const bool shown = PumpUntil([&] { return testx::ScreenPixel(x, y) == colour; });
  if (!shown) {
    std::fprintf(stderr, "at %d,%d the screen shows %06lx\n", x, y, testx::ScreenPixel(x, y));
    // What the screen showed, for a person to look at.
    const std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
    testx::Run({"/usr/bin/python3", TOOLKIT_TEST_DIR "/screenshot.py",
                std::string(TOOLKIT_FAILURE_DIR) + "/behaviour_failure_" + std::to_string(std::hash<std::string>{}(name) % 1000) + ".png",
                "0", "0", "1024", "768"});
  }
  return shown;
}

class Behaviour : public testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Xvfb().Ok()) << "Xvfb did not start";
    if (GetParam()) {
      ASSERT_TRUE(testx::StartWindowManager()) << "openbox did not start";
    }
    gallery::UseGalleryArchive();
  }
  static HWND Show(SkinWindow& window, HWND owner, int x, int y, DWORD exStyle = 0) {
    HWND hwnd = window.Create(owner, L"behaviour", WS_POPUP | WS_VISIBLE, exStyle, x, y, 0, 0);
    EXPECT_NE(hwnd, nullptr);
    SetWindowPos(hwnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    return hwnd;
  }
};

}  // namespace

TEST_P(Behaviour, MaximiseThenRestoreSwapsTheButtonsAndBringsTheSizeBack) {
  SkinWindow window(L"behaviour.xml");
  HWND hwnd = Show(window, nullptr, 100, 100);
  ASSERT_TRUE(ScreenShows(150, 200, kPressColour));
  RECT before{};
  GetWindowRect(hwnd, &before);
  RECT work{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);

  ASSERT_EQ(Click(window.CentreOf(L"maxbtn")), 0);
  ASSERT_TRUE(PumpUntil([&] { return IsZoomed(hwnd) && window.Visible(L"restorebtn"); }));
  EXPECT_FALSE(window.Visible(L"maxbtn"));
  RECT zoomed{};
  GetWindowRect(hwnd, &zoomed);
  EXPECT_EQ(zoomed.right - zoomed.left, work.right - work.left);
  EXPECT_EQ(zoomed.bottom - zoomed.top, work.bottom - work.top);
  EXPECT_TRUE(ScreenShows(work.right - 20, work.bottom - 20, kBackColour));

  ASSERT_EQ(Click(window.CentreOf(L"restorebtn")), 0);
  ASSERT_TRUE(PumpUntil([&] { return !IsZoomed(hwnd) && window.Visible(L"maxbtn"); }));
  EXPECT_FALSE(window.Visible(L"restorebtn"));
  RECT after{};
  GetWindowRect(hwnd, &after);
  EXPECT_EQ(after.left, before.left);
  EXPECT_EQ(after.top, before.top);
  EXPECT_EQ(after.right - after.left, 400);
  EXPECT_EQ(after.bottom - after.top, 300);
  EXPECT_TRUE(PumpUntil([&] { return testx::ScreenPixel(work.right - 20, work.bottom - 20) != kBackColour; }));
  DestroyWindow(hwnd);
}

// The owner comes to the front as a drop brings the main window forward; its owned
// window must not end up behind it.
TEST_P(Behaviour, OwnedWindowStaysAboveItsOwnerBroughtToTheFront) {
  SkinWindow owner(L"behaviour.xml"), owned(L"owned.xml"), other(L"owned.xml");
  HWND ownerWindow = Show(owner, nullptr, 100, 100);
  Show(owned, ownerWindow, 150, 150, WS_EX_TOOLWINDOW);
  ASSERT_TRUE(ScreenShows(250, 210, kOwnedColour));
  // A window of another kind over the owner's lower right corner: once the owner
  // shows there, its raise has been carried out.
  HWND otherWindow = Show(other, nullptr, 380, 330);
  ASSERT_TRUE(ScreenShows(450, 380, kOwnedColour));

  SetForegroundWindow(ownerWindow);
  ASSERT_TRUE(ScreenShows(450, 380, kBackColour)) << "the owner did not come to the front";
  EXPECT_EQ(testx::ScreenPixel(250, 210), kOwnedColour) << "the owned window fell behind its owner";
  DestroyWindow(otherWindow);
  DestroyWindow(ownerWindow);
}

TEST_P(Behaviour, AClickOnTheOwnerOfAnOpenFileDialogDoesNothing) {
  SkinWindow owner(L"behaviour.xml");
  HWND ownerWindow = Show(owner, nullptr, 100, 100);
  ASSERT_TRUE(ScreenShows(150, 200, kPressColour));

  // A window on a thread of its own: once it has its click, the earlier click on
  // the owner has been through the window system too.
  std::atomic<SkinWindow*> sentinel{nullptr};
  std::atomic<bool> done{false};
  std::thread sentinelThread([&] {
    SkinWindow window(L"behaviour.xml");
    Show(window, nullptr, 560, 100);
    sentinel = &window;
    PumpUntil([&] { return done.load(); }, 60000ms);
    DestroyWindow(window.GetHWND());
  });
  ASSERT_TRUE(PumpUntil([&] { return sentinel.load() != nullptr; }));
  ASSERT_TRUE(ScreenShows(600, 200, kPressColour));

  bool ownerEnabled = true;
  bool sentinelClicked = false;
  SetDialogResponder([&](const DialogRequest&) {
    ownerEnabled = IsWindowEnabled(ownerWindow) != FALSE;
    Click(owner.CentreOf(L"press"));
    Click(POINT{760, 200});
    const auto end = std::chrono::steady_clock::now() + 20s;
    while (sentinel.load()->presses == 0 && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(10ms);
    sentinelClicked = sentinel.load()->presses == 1;
    return DialogAnswer{};
  });
  std::vector<wchar_t> buffer(MAX_PATH, L'\0');
  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = ownerWindow;
  dialog.lpstrFile = buffer.data();
  dialog.nMaxFile = static_cast<DWORD>(buffer.size());
  EXPECT_FALSE(GetOpenFileNameW(&dialog));
  SetDialogResponder(nullptr);
  EXPECT_FALSE(ownerEnabled);
  EXPECT_TRUE(sentinelClicked);
  EXPECT_TRUE(IsWindowEnabled(ownerWindow));

  // Whatever was queued for the owner comes before this marker.
  PostMessageW(ownerWindow, WM_MARKER, 0, 0);
  ASSERT_TRUE(PumpUntil([&] { return owner.markerSeen.load(); }));
  EXPECT_EQ(owner.presses, 0) << "the click made while the dialog was open ran after it";
  // With the dialog gone, the same click works.
  Click(owner.CentreOf(L"press"));
  EXPECT_TRUE(PumpUntil([&] { return owner.presses == 1; }));

  done = true;
  sentinelThread.join();
  DestroyWindow(ownerWindow);
}

// A window holding a result of 75,000 lines (3 MB) as its whole text: it answers a
// message from another thread, within a bounded wait, after the text is set and after
// each turn of the real mouse wheel that scrolls it.
class LongTextWindow : public SkinWindow {
 public:
  static constexpr UINT kSetText = WM_APP + 8, kScrollTop = WM_APP + 9;
  LongTextWindow() : SkinWindow(L"longtext.xml") {}
  LRESULT HandleCustomMessage(UINT uMsg, WPARAM, LPARAM lParam, BOOL& handled) override {
    handled = uMsg == kSetText || uMsg == kScrollTop;
    if (!handled) return 0;
    auto* result = static_cast<CRichEditUI*>(m_pm.FindControl(L"result")->GetInterface(L"RichEdit"));
    if (uMsg == kSetText) result->SetText(reinterpret_cast<const std::wstring*>(lParam)->c_str());
    return uMsg == kScrollTop ? result->GetScrollPos().cy : 0;
  }
};

TEST_P(Behaviour, AWindowShowingAHugeTextKeepsAnsweringWhileItIsScrolled) {
  std::atomic<LongTextWindow*> shown{nullptr};
  std::atomic<bool> done{false};
  std::thread windowThread([&] {
    LongTextWindow window;
    Show(window, nullptr, 100, 100);
    shown = &window;
    PumpUntil([&] { return done.load(); }, 300000ms);
    DestroyWindow(window.GetHWND());
  });
  ASSERT_TRUE(PumpUntil([&] { return shown.load() != nullptr; }));
  const HWND window = shown.load()->GetHWND();
  std::wstring text;
  for (int line = 0; line < 75000; ++line) text += L"第" + std::to_wstring(line) + L"行：识别结果 recognised words\r\n";
  // Generous for a loaded machine; the window without a bound took minutes per paint.
  constexpr UINT kAnswerWithin = 20000;
  auto answers = [&](UINT message, LPARAM lParam, DWORD_PTR* reply) {
    return SendMessageTimeoutW(window, message, 0, lParam, SMTO_NORMAL, kAnswerWithin, reply) != 0;
  };
  DWORD_PTR reply = 0;
  ASSERT_TRUE(answers(LongTextWindow::kSetText, reinterpret_cast<LPARAM>(&text), &reply));
  for (int turn = 0; turn < 5; ++turn) {
    testx::Run({"xdotool", "mousemove", "300", "250", "click", "--repeat", "3", "5"});
    ASSERT_TRUE(answers(WM_NULL, 0, &reply)) << "no answer after wheel turn " << turn;
  }
  EXPECT_TRUE(PumpUntil([&] { return answers(LongTextWindow::kScrollTop, 0, &reply) && reply > 0; }));
  done = true;
  windowThread.join();
}

INSTANTIATE_TEST_SUITE_P(OnScreen, Behaviour, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                           return info.param ? std::string("UnderOpenbox") : std::string("WithoutWindowManager");
                         });
