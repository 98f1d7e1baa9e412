// The message windows and title-bar panels without a display: their answers, what
// they show, and what they tell the host, driven through the windows' own
// notifications and keys.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <vector>

#include "MessageTextLayout.h"
#include "FeedbackWnd.h"
#include "MessageWnd.h"
#include "PanelPlacement.h"
#include "TempFolder.h"
#include "UserInfoWnd.h"
#include "WindowTestSupport.h"
#include "serviceclient/Talk2Svr.h"

using namespace Talk2Svr;
using helmtest::Click;
using helmtest::WhenWindowOpens;
using helmtest::WindowObject;

namespace {

// Ten pixels a character, twenty high: easy to reason about.
SIZE FixedWidthMeasure(const std::wstring& text) { return SIZE{static_cast<LONG>(text.size() * 10), 20}; }

// The expected counts follow from the rule's three values: the width to wrap at, the lines added
// to the total, and whether pieces holding just "\n" are skipped. Thus "a\r\rb" has three pieces
// plus one added line, which makes 4. "first\r\nsecond\r\n" splits at the returns into "first",
// "\nsecond" and "\n", which makes 3, or 2 when the last piece is skipped.
TEST(MessageTextLayout, WrappedLinesCountEachCarriageReturnPiece) {
  struct Case {
    std::wstring text;
    LineCountRule rule;
    int lines;
  };
  const std::vector<Case> cases = {
      {L"", LineCountRule{576, 1, false}, 2},                         // one empty piece, at least one line
      {L"abc", LineCountRule{576, 1, false}, 2},                      // missing final return assumed
      {L"abc\r", LineCountRule{576, 1, false}, 2},
      {L"a\r\rb", LineCountRule{576, 1, false}, 4},                   // the empty piece between counts
      {std::wstring(58, L'x'), LineCountRule{576, 1, false}, 3},      // 580 pixels wrap once
      {L"first\r\nsecond\r\n", LineCountRule{285, 0, true}, 2},       // "\n" pieces skipped only when asked
      {L"first\r\nsecond\r\n", LineCountRule{285, 0, false}, 3},
  };
  for (const Case& c : cases) {
    const LineCount count = CountWrappedLines(c.text, c.rule, FixedWidthMeasure);
    EXPECT_EQ(count.lines, c.lines) << std::string(c.text.begin(), c.text.end());
    // FixedWidthMeasure reports 20 for every text, including the empty one, so the last height is
    // 20 in each case.
    EXPECT_EQ(count.lastHeight, 20);
  }
}

TEST(MessageTextLayout, CopyRightHeightHasAFloorAndGrowsWithTheText) {
  // Three lines of 20 measure 60, which is raised to the floor of 357. From 357 upward the height
  // is the measured one plus 10, so 40 lines of 20 give 810.
  EXPECT_EQ(CopyRightTextHeight(LineCount{3, 20}), 357);
  EXPECT_EQ(CopyRightTextHeight(LineCount{17, 21}), 367);  // exactly 357 measured: plus 10
  EXPECT_EQ(CopyRightTextHeight(LineCount{40, 20}), 810);
}

// The offered version is cut after its fourth and sixth characters without a length check showing
// in the result: "12345" gives "1234", "5" and an empty last part, hence the trailing dot. An
// empty offer falls back to the second argument, unchanged.
TEST(MessageTextLayout, VersionLineReadsTheOfferedVersionAsADate) {
  const std::vector<std::pair<std::wstring, std::wstring>> cases = {
      {L"20240517", L"最新版本: 2024.05.17"},
      {L"12345", L"最新版本: 1234.5."},
      {L"123", L"最新版本: 123.."},
      {L"", L"最新版本: 1.2.3"},
  };
  for (const auto& [ver, line] : cases) EXPECT_EQ(NewVersionLine(ver, L"1.2.3"), line);
}

// The panel is 118 wide, so centring takes 59 from x: 1000 becomes 941. At 1900 the right edge
// would reach 1959, so x becomes 1920 - 118 = 1802. Downward, 900 + 277 passes 1080, and the panel
// opens upward at 900 - 277 - 5 = 618. With a bottom taskbar at 1040 the last two cases sit on
// both sides of the limit: 780 + 277 = 1057 turns upward, while 760 + 277 = 1037 still fits.
TEST(PanelPlacement, PanelsStayOnTheScreenAndClearOfTheTaskbar) {
  const SIZE panel{118, 277};
  const SIZE screen{1920, 1080};
  struct Case {
    POINT at;
    int upward;
    RECT taskbar;
    POINT expected;
  };
  const std::vector<Case> cases = {
      {{1000, 50}, 0, {}, {941, 50}},                          // centred under the point
      {{1900, 50}, 0, {}, {1802, 50}},                         // flush with the right edge
      {{20, 50}, 0, {}, {0, 50}},                              // never left of 0
      {{20, 50}, 0, {0, 0, 60, 1080}, {60, 50}},               // right of a taskbar on the left
      {{1850, 50}, 0, {1860, 0, 1920, 1080}, {1742, 50}},      // left of a taskbar on the right
      {{1000, 900}, -5, {}, {941, 618}},                       // too low: opens upward
      {{1000, 780}, 0, {0, 1040, 1920, 1080}, {941, 503}},     // a bottom taskbar keeps its height free
      {{1000, 760}, 0, {0, 1040, 1920, 1080}, {941, 760}},
  };
  for (const Case& c : cases) {
    const POINT place = PlaceTitlePanel(panel, c.at, c.upward, screen, c.taskbar);
    EXPECT_EQ(place.x, c.expected.x) << c.at.x << "," << c.at.y;
    EXPECT_EQ(place.y, c.expected.y) << c.at.x << "," << c.at.y;
  }
}

// Gives each test a fresh host window and a client object bound to it. The message tests register
// a WhenWindowOpens handler first and then call MessageWndUI, which returns only after the handler
// has acted on the window. Values the test checks afterwards are therefore copied out inside the
// handler, while the window and its controls still exist.
class Windows : public testing::Test {
 protected:
  void SetUp() override {
    unsetenv("DISPLAY");  // these windows live in memory
    host_ = helmtest::CreateHostWindow();
    ASSERT_NE(host_, nullptr);
    talk_ = std::make_unique<CTalk2Svr>(host_, false);
  }
  void TearDown() override {
    // The client object holds the host's window handle, so it goes before the window does.
    talk_.reset();
    DestroyWindow(host_);
    // The launcher set by the log export test captures a local vector by reference, and that
    // vector is gone by now. Clearing it here keeps a later test from calling into it.
    SetShellLauncher(nullptr);
  }

  // The cast fits windows of the class "message_wnd" only; the tests reach the title panels and
  // the feedback window through WindowObject with their own types.
  static DuiLib::CPaintManagerUI& Manager(HWND window) { return WindowObject<CMessageWnd>(window)->PaintManager(); }

  HWND host_ = nullptr;
  std::unique_ptr<CTalk2Svr> talk_;
};

TEST_F(Windows, ExitQuestionAnswersOneOnlyForItsConfirmButton) {
  struct Case {
    const wchar_t* control;  // null: Escape
    int result;
  };
  // Escape has its own answer, 100, so a caller can tell it from the 0 of Cancel and the close
  // button. A caller that tests for anything but zero would take Escape for a confirmation.
  for (const Case& c : {Case{L"Exit", 1}, Case{L"Cancel", 0}, Case{L"closebtn", 0}, Case{nullptr, 100}}) {
    std::wstring shownTitle;
    WhenWindowOpens(L"message_wnd", L"ExitProgram", [&](HWND window) {
      shownTitle = Manager(window).FindControl(L"title")->GetText().GetData();
      if (c.control) Click(Manager(window), c.control);
      else PostMessageW(window, WM_KEYDOWN, VK_ESCAPE, 0);
    });
    EXPECT_EQ(talk_->MessageWndUI(ExitProgram, false, nullptr, false), c.result) << (c.control ? "click" : "Escape");
    EXPECT_EQ(shownTitle, L"软件关闭后将结束当前工作进程，确定要退出吗？");
  }
}

TEST_F(Windows, ASecondQuestionWhileOneIsOpenOpensNothing) {
  // Starting at -1 shows that the inner call really ran and returned 0, as an untouched variable
  // would fail the check.
  int second = -1;
  WhenWindowOpens(L"message_wnd", L"ExitProgram", [&](HWND window) {
    // This call runs while the first question is still waiting for its answer. It has to return at
    // once, since the click that closes the first window comes only after it.
    second = talk_->MessageWndUI(ExitProgram, false, nullptr, false);
    Click(Manager(window), L"Exit");
  });
  EXPECT_EQ(talk_->MessageWndUI(ExitProgram, false, nullptr, false), 1);
  EXPECT_EQ(second, 0);
  // No handler is registered for this call, so the kind 7 must answer 0 without a window that
  // waits for input.
  EXPECT_EQ(talk_->MessageWndUI(static_cast<MessageBoxUI>(7), false, nullptr, false), 0);
}

TEST_F(Windows, APlainMessageShowsItsTextAndGivesTheConfirmButtonTheDefaultLook) {
  int exitWidth = 0;
  std::wstring shownTitle;
  WhenWindowOpens(L"message_wnd", L"message", [&](HWND window) {
    shownTitle = Manager(window).FindControl(L"title")->GetText().GetData();
    // The width is read before the click, because the click closes the window that owns the
    // button.
    exitWidth = Manager(window).FindControl(L"Exit")->GetFixedWidth();
    Click(Manager(window), L"Exit");
  });
  EXPECT_EQ(talk_->MessageWndUI(MessageWnd, false, L"获取配置文件失败，请检查网络", false), 1);
  EXPECT_EQ(shownTitle, L"获取配置文件失败，请检查网络");
  EXPECT_EQ(exitWidth, 96);
}

TEST_F(Windows, AboutWindowShowsTheVersionAndOwnsTheCopyrightNoticeItOpens) {
  std::wstring version = L"2.1.0.5";
  talk_->SetVersionInfo(version);
  std::wstring versionLine;
  HWND copyrightOwner = nullptr;
  WhenWindowOpens(L"message_wnd", L"AboutSoftware", [&](HWND about) {
    versionLine = Manager(about).FindControl(L"msg_text")->GetText().GetData();
    WhenWindowOpens(L"message_wnd", L"CopyRight", [&](HWND notice) {
      copyrightOwner = GetWindow(notice, GW_OWNER);
      EXPECT_GE(Manager(notice).FindControl(L"CopyRightText")->GetFixedHeight(), 357);
      Click(Manager(notice), L"closebtn");
    });
    Click(Manager(about), L"copyright");
    EXPECT_EQ(copyrightOwner, about);
    PostMessageW(about, WM_KEYDOWN, VK_ESCAPE, 0);
  });
  // Escape answers 0 in this window, unlike the exit question, where it answers 100.
  EXPECT_EQ(talk_->MessageWndUI(AboutSoftware, false, nullptr, false), 0);
  EXPECT_EQ(versionLine, L"当前版本: 2.1.0.5");
}

TEST_F(Windows, UpgradeWindowFollowsTheProgressAndClosesLater) {
  int progress = -1;
  // The starting text differs from the expected empty one, so the check below passes only if the
  // handler has read the button.
  std::wstring moreText = L"unchanged";
  WhenWindowOpens(L"message_wnd", L"UpGrade", [&](HWND window) {
    // SendMessageW returns after the window has handled the progress, so the bar can be read on
    // the next line. A posted message would still be waiting then.
    SendMessageW(window, WM_UPGRADE_PROGRESS, 40, 0);
    progress = static_cast<DuiLib::CProgressUI*>(Manager(window).FindControl(L"progressbar"))->GetValue();
    moreText = Manager(window).FindControl(L"More")->GetText().GetData();
    Click(Manager(window), L"load");
  });
  EXPECT_EQ(talk_->MessageWndUI(UpGrade, false, nullptr, false), 0);
  EXPECT_EQ(progress, 40);
  EXPECT_EQ(moreText, L"");  // no release notes: nothing to expand
}

// Twelve long lines of release notes, expanded by "更多": the notes' height stands to
// the window as it does at 100%, and matches their wrapped text at every scale.
TEST_F(Windows, ExpandedReleaseNotesTakeTheirHeightAtEveryScale) {
  std::wstring notes;
  for (int line = 1; line <= 12; ++line)
    notes += std::to_wstring(line) + L". 修正了在高分屏和多显示器下截图识别时选区偏移、按钮模糊和文字被截断的问题\r";
  // Opens the upgrade window at one scale, expands the notes, and returns the height the window
  // gave them. The height the renderer needs for the same text comes back through wrapped, as an
  // independent figure to compare with.
  const auto expandedAt = [&](int percent, int& wrapped) {
    // 96 DPI stands for 100%, so 150 becomes 144 and 200 becomes 192. The change comes before the
    // window opens, so the window starts at that scale.
    InjectDpiChange(static_cast<UINT>(percent * 96 / 100));
    int height = 0;
    WhenWindowOpens(L"message_wnd", L"UpGrade", [&](HWND window) {
      auto& manager = Manager(window);
      EXPECT_EQ(manager.GetDPIObj()->GetScale(), percent);
      DuiLib::CControlUI* text = manager.FindControl(L"UpDateText");
      text->SetText(notes.c_str());
      Click(manager, L"More");
      height = text->GetFixedHeight();
      const RECT padding = text->GetTextPadding();
      // The box is as wide as the control less its side padding, because the text wraps within
      // that width. A wider box would give fewer lines and too small a height.
      RECT box{0, 0, text->GetFixedWidth() - padding.left - padding.right, 0};
      HDC dc = GetDC(window);
      // DT_CALCRECT draws nothing and only moves the bottom of the box down to fit the wrapped
      // text.
      DuiLib::CRenderEngine::DrawText(dc, &manager, box, notes.c_str(), 0, text->GetFont(), DT_CALCRECT | DT_WORDBREAK);
      ReleaseDC(window, dc);
      wrapped = box.bottom;
      PostMessageW(window, WM_KEYDOWN, VK_ESCAPE, 0);
    });
    talk_->MessageWndUI(UpGrade, false, nullptr, false);
    // Back to 96 DPI, or later windows, including those of the next tests, would open at this
    // scale.
    InjectDpiChange(96);
    return height;
  };
  int wrappedAt100 = 0;
  // This first run supplies the reference height; the loop then takes 100% again along with the
  // larger scales.
  const int at100 = expandedAt(100, wrappedAt100);
  for (int percent : {100, 150, 200}) {
    SCOPED_TRACE(percent);
    int wrapped = 0;
    const int height = expandedAt(percent, wrapped);
    // Counted line by line, the notes come out about as high as their wrapped text: no
    // view of blank space under them, and nothing cut.
    EXPECT_NEAR(height, wrapped, wrapped * 0.1);
    // Dividing the scale out makes the heights comparable: 600 at 150% counts as 400. The 8%
    // margin leaves room for lines that wrap at a different place when the font size changes.
    EXPECT_NEAR(height * 100.0 / percent, at100, at100 * 0.08) << "at 100% they are " << at100 << " high";
  }
}

TEST_F(Windows, RestartNoticeWhoseHostCannotBeEndedLeavesTheNewVersionWindowOpen) {
  // A client made without a host window stands in for talk_, so there is no host for the restart
  // to end.
  CTalk2Svr withoutHost(nullptr, false);
  bool noticeShown = false;
  bool stillOpen = false;
  WhenWindowOpens(L"message_wnd", L"UpGrade", [&](HWND window) {
    WhenWindowOpens(L"message_wnd", L"升级", [&](HWND notice) {
      auto& manager = Manager(notice);
      // The notice offers one way on: the cancel button carries the confirming text "确定", and the
      // OK button is hidden.
      noticeShown = manager.FindControl(L"title")->GetText() == L"升级完成，请您重新启动此程序!" &&
                    manager.FindControl(L"btn_cancel")->GetText() == L"确定" &&
                    !manager.FindControl(L"btn_ok")->IsVisible();
      PostMessageW(notice, WM_KEYDOWN, VK_ESCAPE, 0);
    });
    Click(Manager(window), L"Cancel");
    // The click on "Cancel" returns after the notice has closed, so this tells whether the new
    // version window outlived it. The Escape that follows is what closes that window and lets
    // MessageWndUI return.
    stillOpen = IsWindow(window) != FALSE;
    PostMessageW(window, WM_KEYDOWN, VK_ESCAPE, 0);
  });
  EXPECT_EQ(withoutHost.MessageWndUI(NewVersion, false, nullptr, true), 0);
  EXPECT_TRUE(noticeShown);
  EXPECT_TRUE(stillOpen);
}

// Unlike MessageWndUI, ShowTitleWndUI returns while its window is still open, so the panel is
// looked up by class and title. The result is null when no such window exists, which is why the
// callers assert on it before use.
HWND OpenPanel(CTalk2Svr& talk, TitleWndUI kind, POINT at) {
  talk.ShowTitleWndUI(kind, at, 0);
  return FindWindowW(L"UserInfo_wnd", L"UserInfo");
}

TEST_F(Windows, MenuCheckForUpdatesPostsToTheHostAndCloses) {
  HWND panel = OpenPanel(*talk_, MenuInfo, POINT{400, 50});
  ASSERT_NE(panel, nullptr);
  RECT rc{};
  GetWindowRect(panel, &rc);
  POINT expected{400, 50};
  // The point is given in the host's client coordinates, while GetWindowRect reports screen
  // coordinates. After the conversion the panel should be centred under the point, 59 being half
  // its width of 118.
  ClientToScreen(host_, &expected);
  EXPECT_EQ(rc.left, expected.x - 59);
  EXPECT_EQ(rc.top, expected.y);
  EXPECT_EQ(rc.right - rc.left, 118);

  Click(WindowObject<CUserInfoWnd>(panel)->PaintManager(), L"Checkforupdates");
  MSG msg;
  // With the same message as lower and upper bound, the call takes only the update request and
  // leaves other messages queued. PeekMessageW does not wait, so the request must already be there
  // when the click returns.
  EXPECT_TRUE(PeekMessageW(&msg, host_, WM_CHECK_UPDATE, WM_CHECK_UPDATE, PM_REMOVE));
  EXPECT_EQ(msg.wParam, 0u);
  EXPECT_TRUE(helmtest::PumpUntil([panel] { return !IsWindow(panel); }));
}

TEST_F(Windows, PanelsCloseOnKeysFocusLossAndServicePanelPresses) {
  struct Case {
    TitleWndUI kind;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
  };
  // Each row is one message that must close the panel it names. The messages are posted, so the
  // panel closes while PumpUntil runs the queue.
  const std::vector<Case> cases = {
      {MenuInfo, WM_KEYDOWN, VK_ESCAPE, 0},
      {ServiceInfo, WM_KEYDOWN, VK_LEFT, 0},
      {MenuInfo, WM_KILLFOCUS, 0, 0},
      {ServiceInfo, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(150, 190)},  // the working-hours line
  };
  for (const Case& c : cases) {
    HWND panel = OpenPanel(*talk_, c.kind, POINT{400, 50});
    ASSERT_NE(panel, nullptr);
    PostMessageW(panel, c.message, c.wParam, c.lParam);
    EXPECT_TRUE(helmtest::PumpUntil([panel] { return !IsWindow(panel); })) << c.message;
  }
}

TEST_F(Windows, APressInTheMenuLeavesItOpen) {
  HWND panel = OpenPanel(*talk_, MenuInfo, POINT{400, 50});
  ASSERT_NE(panel, nullptr);
  PostMessageW(panel, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(60, 3));
  // Staying open can only be shown by waiting: PumpUntil has to run out its limit of 200 without
  // the panel closing. The limit is passed here because this wait is used up in full on every
  // passing run.
  EXPECT_FALSE(helmtest::PumpUntil([panel] { return !IsWindow(panel); }, 200));
  // Nothing else closes this panel, and a panel left open could be the one a later FindWindowW
  // returns.
  DestroyWindow(panel);
}

TEST_F(Windows, ExportLogOpensAFolderAndRevealsAFile) {
  std::vector<ShellLaunch> launches;
  // Records each launch instead of starting a program, and returns true to report that the launch
  // worked.
  SetShellLauncher([&launches](const ShellLaunch& launch) {
    launches.push_back(launch);
    return true;
  });
  TempFolder temp;
  const std::filesystem::path folder = temp.path();
  const std::filesystem::path file = folder / "zrocr.log";
  std::ofstream(file) << "log";

  // The same menu entry gets a folder first and a file second, and the kind of launch has to
  // follow from what the path is. The file is written beforehand so that it exists when the entry
  // is clicked.
  for (const std::filesystem::path& path : {folder, file}) {
    std::wstring logPath = path.wstring();
    talk_->SetLogPath(logPath);
    HWND panel = OpenPanel(*talk_, MenuInfo, POINT{400, 50});
    ASSERT_NE(panel, nullptr);
    Click(WindowObject<CUserInfoWnd>(panel)->PaintManager(), L"ExportLog");
    // Removing the panel in each round makes the next OpenPanel find the new one, not this one.
    DestroyWindow(panel);
  }
  ASSERT_EQ(launches.size(), 2u);
  EXPECT_EQ(launches[0].kind, ShellLaunch::Kind::Document);
  EXPECT_EQ(launches[0].argv.back(), folder.string());
  EXPECT_EQ(launches[1].kind, ShellLaunch::Kind::RevealInFolder);
  EXPECT_EQ(launches[1].argv.back(), folder.string());  // the folder that holds the log
}

}  // namespace

// Each window of the service client follows a DPI change to the suggested place; a
// change reaching another window of the same class within 100 ms is dropped.
TEST_F(Windows, DpiChangesRescaleTheWindowsOncePerClass) {
  // The message carries a pointer to the lambda's own copy of the rectangle. Sending keeps that
  // copy alive until the window has handled it; a posted message would be read after the copy is
  // gone.
  auto change = [](HWND window, UINT dpi, RECT suggested) {
    SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
  };
  auto scaleOf = [](DuiLib::CPaintManagerUI& manager) { return manager.GetDPIObj()->GetScale(); };
  const RECT suggested{40, 30, 640, 480};
  RECT aboutRect{}, noticeRect{};
  int aboutScale = 0, noticeScale = 0;
  WhenWindowOpens(L"message_wnd", L"AboutSoftware", [&](HWND about) {
    WhenWindowOpens(L"message_wnd", L"CopyRight", [&](HWND notice) {
      GetWindowRect(notice, &noticeRect);
      // Both windows have the class "message_wnd", so the change to the first makes the second
      // one, sent straight after, the one to be dropped. The notice therefore keeps its size and
      // its scale of 100, although it was offered 900 x 900.
      change(about, 144, suggested);
      change(notice, 144, RECT{0, 0, 900, 900});
      aboutScale = scaleOf(Manager(about));
      noticeScale = scaleOf(Manager(notice));
      RECT now{};
      GetWindowRect(notice, &now);
      EXPECT_EQ(now.right - now.left, noticeRect.right - noticeRect.left);
      GetWindowRect(about, &aboutRect);
      Click(Manager(notice), L"closebtn");
    });
    Click(Manager(about), L"copyright");
    PostMessageW(about, WM_KEYDOWN, VK_ESCAPE, 0);
  });
  talk_->MessageWndUI(AboutSoftware, false, nullptr, false);
  EXPECT_EQ(aboutScale, 150);
  EXPECT_EQ(noticeScale, 100);
  // The suggested place, at the size of the new scale ("AboutSoftware.xml": 358 x 340).
  EXPECT_EQ(aboutRect.left, suggested.left);
  EXPECT_EQ(aboutRect.top, suggested.top);
  // 144 / 96 is 150%, and 358 x 340 at that scale is 537 x 510. The suggested rectangle is 600 x
  // 450, so only its corner is used.
  EXPECT_EQ(aboutRect.right - aboutRect.left, 537);
  EXPECT_EQ(aboutRect.bottom - aboutRect.top, 510);

  HWND panel = OpenPanel(*talk_, MenuInfo, POINT{400, 50});
  ASSERT_NE(panel, nullptr);
  // The panel belongs to another class, so the change to the about window a moment ago does not
  // hold this one back. 192 / 96 gives 200%, and the width doubles from 118 to 236.
  change(panel, 192, RECT{100, 100, 336, 654});
  EXPECT_EQ(scaleOf(WindowObject<CUserInfoWnd>(panel)->PaintManager()), 200);
  RECT panelRect{};
  GetWindowRect(panel, &panelRect);
  EXPECT_EQ(panelRect.right - panelRect.left, 236);
  DestroyWindow(panel);

  int feedbackScale = 0;
  WhenWindowOpens(L"mainwnd", L"feedBack", [&](HWND feedback) {
    // A third class again, with 120 / 96 giving 125%.
    change(feedback, 120, RECT{0, 0, 531, 595});
    feedbackScale = scaleOf(WindowObject<ShowFeedBack>(feedback)->PaintManager());
    PostMessageW(feedback, WM_CLOSE, 0, 0);
  });
  talk_->ShowFeedBackWnd();
  EXPECT_EQ(feedbackScale, 125);
}

TEST_F(Windows, ContactButtonsCloseTheServicePanelInOneGo) {
  // Each round opens a new panel, because a press on either button closes the one it belongs to.
  for (int button = 0; button < 2; ++button) {
    HWND panel = OpenPanel(*talk_, ServiceInfo, POINT{400, 50});
    ASSERT_NE(panel, nullptr);
    // Both buttons of the customer-service column carry the name QQService.
    auto& manager = WindowObject<CUserInfoWnd>(panel)->PaintManager();
    std::vector<DuiLib::CControlUI*> contacts;
    // A search by name could not tell the two buttons apart, so the tree is walked and both are
    // collected in order. The lambda calls itself through the std::function it captures by
    // reference. GetInterface gives null for a control that holds no others, and that ends the
    // descent.
    std::function<void(DuiLib::CControlUI*)> walk = [&](DuiLib::CControlUI* control) {
      if (control->GetName() == L"QQService") contacts.push_back(control);
      if (auto* box = static_cast<DuiLib::CContainerUI*>(control->GetInterface(L"Container")))
        for (int i = 0; i < box->GetCount(); ++i) walk(box->GetItemAt(i));
    };
    walk(manager.GetRoot());
    ASSERT_EQ(contacts.size(), 2u);
    DuiLib::CControlUI* pressed = contacts[static_cast<size_t>(button)];
    ASSERT_NE(pressed, nullptr);
    // The notification goes out for the control itself, since Click takes a name and both buttons
    // share one.
    manager.SendNotify(pressed, DUI_MSGTYPE_CLICK);
    EXPECT_TRUE(helmtest::PumpUntil([panel] { return !IsWindow(panel); })) << "button " << button;
  }
}
