// Window life cycle, classes, lookup and geometry, headless.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestWindows.h"
#include "platform/dropfiles.h"

using namespace test_windows;

namespace {

// Checks window creation and destruction, class registration, lookup, geometry, show state,
// stacking and text without a display. Most windows come from CreateTestWindow, which stores a
// pointer to the test's Handler in the window's user data, so a handler has to outlive its window.
// Handlers mostly record messages and return nothing, which leaves the default processing in
// place; an empty Handler does the same without recording. Tests destroy their windows before they
// end, so that lookups by title or point in a later test do not meet them.
const HeadlessGuard headless;

// Logs the four life-cycle messages in order of arrival and lets them through. The handler
// captures this object's address, so a Recorder must not be copied or moved while in use.
struct Recorder {
  std::vector<std::pair<HWND, UINT>> messages;
  Handler handler = [this](HWND h, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (m == WM_CREATE || m == WM_DESTROY || m == WM_NCDESTROY || m == WM_NCCREATE)
      messages.emplace_back(h, m);
    return std::nullopt;
  };
};

TEST(WindowLifeCycle, CreateGivesCreateParamsAndDestroyEndsWithNcDestroy) {
  Recorder parentLog, childLog;
  void* seenParam = nullptr;
  // Wraps the recorder to look at the creation data first, then forwards the message so the log
  // stays complete.
  Handler parentHandler = [&](HWND h, UINT m, WPARAM w, LPARAM l) -> std::optional<LRESULT> {
    if (m == WM_CREATE) seenParam = reinterpret_cast<CREATESTRUCTW*>(l)->lpCreateParams;
    return parentLog.handler(h, m, w, l);
  };
  HWND parent = CreateTestWindow(&parentHandler, WS_POPUP);
  ASSERT_TRUE(parent);
  EXPECT_EQ(seenParam, &parentHandler);
  HWND child = CreateTestWindow(&childLog.handler, WS_CHILD | WS_VISIBLE, parent);
  ASSERT_TRUE(child);
  EXPECT_EQ(GetParent(child), parent);
  EXPECT_TRUE(IsChild(parent, child));

  // Only the parent is destroyed by hand; the child has to go with it.
  ASSERT_TRUE(DestroyWindow(parent));
  EXPECT_FALSE(IsWindow(parent));
  EXPECT_FALSE(IsWindow(child));
  std::vector<std::pair<HWND, UINT>> parentExpected{
      {parent, WM_NCCREATE}, {parent, WM_CREATE}, {parent, WM_DESTROY}, {parent, WM_NCDESTROY}};
  // Compares the whole log, so a repeated, missing or misplaced life-cycle message fails the test.
  EXPECT_EQ(parentLog.messages, parentExpected);
  EXPECT_EQ(childLog.messages.back(), std::make_pair(child, static_cast<UINT>(WM_NCDESTROY)));
}

TEST(WindowLifeCycle, CreateFailsWhenWmCreateSaysSoAndTheWindowIsGone) {
  Recorder log;
  Handler refuse = [&](HWND h, UINT m, WPARAM w, LPARAM l) -> std::optional<LRESULT> {
    // Logged before refusing, because the handle is not returned to the caller and the log is the
    // one place left to get it from.
    log.handler(h, m, w, l);
    // Returning -1 from WM_CREATE makes the creation fail, and CreateWindowExW then returns null.
    if (m == WM_CREATE) return -1;
    return std::nullopt;
  };
  EXPECT_EQ(CreateTestWindow(&refuse), nullptr);
  ASSERT_FALSE(log.messages.empty());
  EXPECT_EQ(log.messages.back().second, static_cast<UINT>(WM_NCDESTROY));
  EXPECT_FALSE(IsWindow(log.messages.back().first));
}

TEST(WindowLifeCycle, OnlyTheOwnerThreadMayDestroyAWindow) {
  Handler none;
  HWND hwnd = CreateTestWindow(&none);
  BOOL fromOther = TRUE;
  // The join ends the other thread before its result is read. The refused call must leave the
  // window alive for its own thread to destroy.
  std::thread([&] { fromOther = DestroyWindow(hwnd); }).join();
  EXPECT_FALSE(fromOther);
  EXPECT_TRUE(IsWindow(hwnd));
  EXPECT_TRUE(DestroyWindow(hwnd));
}

// This procedure and the next differ only in their reply to WM_USER, so the reply shows which of
// them a class uses.
LRESULT FirstProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  return m == WM_USER ? 1 : DefWindowProcW(h, m, w, l);
}
LRESULT SecondProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  return m == WM_USER ? 2 : DefWindowProcW(h, m, w, l);
}

TEST(WindowClasses, ADuplicateNameIsAcceptedAndTheFirstRegistrationKept) {
  WNDCLASSEXW wc;
  wc.lpfnWndProc = FirstProc;
  wc.lpszClassName = L"DuplicateClass";
  EXPECT_NE(RegisterClassExW(&wc), 0);
  // The second registration reports success but changes nothing: the window made below still
  // answers 1, from FirstProc.
  wc.lpfnWndProc = SecondProc;
  EXPECT_NE(RegisterClassExW(&wc), 0);
  // The lower-case spelling shows that class names are matched without regard to case.
  HWND hwnd = CreateWindowExW(0, L"duplicateclass", L"", WS_POPUP, 0, 0, 10, 10, nullptr,
                              nullptr, nullptr, nullptr);
  ASSERT_TRUE(hwnd);
  EXPECT_EQ(SendMessageW(hwnd, WM_USER, 0, 0), 1);
  DestroyWindow(hwnd);
  EXPECT_EQ(CreateWindowExW(0, L"NoSuchClass", L"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr,
                            nullptr),
            nullptr);
}

TEST(FindWindow, FindsTopLevelByClassAndTitleAndMessageOnlyWindowsOnlyUnderHwndMessage) {
  Handler none;
  HWND visible = CreateTestWindow(&none, WS_POPUP, nullptr, L"Finder A");
  // HWND_MESSAGE as the parent makes a message-only window, which ordinary searches pass over.
  HWND hidden = CreateWindowExW(0, TestClass(), L"Finder B", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                nullptr, nullptr, &none);
  ASSERT_TRUE(visible && hidden);
  EXPECT_EQ(FindWindowW(TestClass(), L"Finder A"), visible);
  EXPECT_EQ(FindWindowW(nullptr, L"Finder A"), visible);
  EXPECT_EQ(FindWindowW(L"OtherClass", L"Finder A"), nullptr);
  EXPECT_EQ(FindWindowW(nullptr, L"Finder B"), nullptr);
  EXPECT_EQ(FindWindowExW(HWND_MESSAGE, nullptr, TestClass(), L"Finder B"), hidden);
  EXPECT_EQ(FindWindowExW(HWND_MESSAGE, nullptr, TestClass(), nullptr), hidden);
  // The second argument continues the search after that window. No other message-only window of
  // this class exists, so nothing is found.
  EXPECT_EQ(FindWindowExW(HWND_MESSAGE, hidden, TestClass(), nullptr), nullptr);
  // ShowWindow returns the earlier visibility, not success, so FALSE alone proves little; the next
  // check shows that the window stays invisible.
  EXPECT_FALSE(ShowWindow(hidden, SW_SHOW));
  EXPECT_FALSE(IsWindowVisible(hidden));
  DestroyWindow(visible);
  DestroyWindow(hidden);
  EXPECT_EQ(FindWindowW(nullptr, L"Finder A"), nullptr);
}

TEST(Geometry, MovesAndSizesReportWmMoveAndWmSizeAndMapPoints) {
  std::vector<std::pair<UINT, LPARAM>> seen;
  Handler handler = [&](HWND, UINT m, WPARAM, LPARAM l) -> std::optional<LRESULT> {
    if (m == WM_MOVE || m == WM_SIZE) seen.emplace_back(m, l);
    return std::nullopt;
  };
  HWND hwnd = CreateTestWindow(&handler, WS_POPUP, nullptr, L"", RECT{10, 20, 110, 70});
  // Drops what creation itself sent, so that only the messages of MoveWindow are compared.
  seen.clear();
  ASSERT_TRUE(MoveWindow(hwnd, 30, 40, 200, 100, TRUE));
  // The low word holds x or the width, the high word y or the height. Position and size both
  // change here, so both messages are due, the move first.
  std::vector<std::pair<UINT, LPARAM>> expected{{WM_MOVE, MAKELPARAM(30, 40)},
                                                {WM_SIZE, MAKELPARAM(200, 100)}};
  EXPECT_EQ(seen, expected);
  RECT rect, client;
  GetWindowRect(hwnd, &rect);
  GetClientRect(hwnd, &client);
  EXPECT_EQ(rect.left, 30);
  // The bottom edge is the new top plus the height, 40 + 100. The pop-up has no frame, so its
  // client area is the full 200 wide.
  EXPECT_EQ(rect.bottom, 140);
  EXPECT_EQ(client.right, 200);
  POINT point{5, 6};
  ClientToScreen(hwnd, &point);
  // Client coordinates gain the window's origin: 5 + 30 and 6 + 40.
  EXPECT_EQ(point.x, 35);
  EXPECT_EQ(point.y, 46);
  ScreenToClient(hwnd, &point);
  EXPECT_EQ(point.x, 5);
  DestroyWindow(hwnd);
}

TEST(ShowState, MinimiseMaximiseAndRestoreTrackTheState) {
  Handler none;
  HWND hwnd = CreateTestWindow(&none, WS_POPUP | WS_MAXIMIZEBOX, nullptr, L"", RECT{50, 50, 250, 150});
  // The return value is the visibility before the call, and the window was created without
  // WS_VISIBLE.
  EXPECT_FALSE(ShowWindow(hwnd, SW_SHOWNOACTIVATE));
  EXPECT_TRUE(IsWindowVisible(hwnd));
  EXPECT_NE(GetActiveWindow(), hwnd);
  ShowWindow(hwnd, SW_SHOWMAXIMIZED);
  EXPECT_TRUE(IsZoomed(hwnd));
  RECT rect;
  GetWindowRect(hwnd, &rect);
  EXPECT_EQ(rect.right - rect.left, GetSystemMetrics(SM_CXSCREEN));
  ShowWindow(hwnd, SW_MINIMIZE);
  EXPECT_TRUE(IsIconic(hwnd));
  EXPECT_FALSE(IsZoomed(hwnd));
  ShowWindow(hwnd, SW_RESTORE);  // back to maximised, as it was before
  EXPECT_FALSE(IsIconic(hwnd));
  EXPECT_TRUE(IsZoomed(hwnd));
  // From maximised, a second restore leads to the normal state and the original rectangle, which
  // must have survived both earlier changes.
  ShowWindow(hwnd, SW_RESTORE);
  EXPECT_FALSE(IsZoomed(hwnd));
  GetWindowRect(hwnd, &rect);
  EXPECT_EQ(rect.left, 50);
  EXPECT_EQ(rect.right, 250);
  EXPECT_EQ(GetActiveWindow(), hwnd);
  EXPECT_TRUE(ShowWindow(hwnd, SW_HIDE));
  EXPECT_FALSE(IsWindowVisible(hwnd));
  DestroyWindow(hwnd);
}

// As on Windows, the pop-ups a window owns go with it when it is minimised and come
// back with it, and the window hears SIZE_MINIMIZED and then SIZE_RESTORED.
TEST(ShowState, OwnedWindowsGoAndComeBackWithTheirMinimisedOwner) {
  std::vector<WPARAM> sizes;
  std::vector<std::pair<WPARAM, LPARAM>> ownedShows;
  Handler owner = [&](HWND, UINT m, WPARAM w, LPARAM) -> std::optional<LRESULT> {
    if (m == WM_SIZE) sizes.push_back(w);
    return std::nullopt;
  };
  Handler owned = [&](HWND, UINT m, WPARAM w, LPARAM l) -> std::optional<LRESULT> {
    if (m == WM_SHOWWINDOW) ownedShows.emplace_back(w, l);
    return std::nullopt;
  };
  Handler none;
  // Builds a chain of ownership: main owns result and hidden, and result owns dialog. Minimising
  // main therefore has to reach dialog through result.
  HWND main = CreateTestWindow(&owner, WS_POPUP | WS_VISIBLE, nullptr, L"", RECT{50, 50, 450, 350});
  HWND result = CreateTestWindow(&owned, WS_POPUP | WS_VISIBLE, main, L"", RECT{50, 100, 450, 300});
  HWND hidden = CreateTestWindow(&none, WS_POPUP, main);             // not shown: stays hidden
  HWND dialog = CreateTestWindow(&none, WS_POPUP | WS_VISIBLE, result);  // owned by an owned window
  // Gives dialog the input before minimising, so the test can check that it gets it back after the
  // restore.
  SetActiveWindow(dialog);
  sizes.clear();
  ownedShows.clear();

  ShowWindow(main, SW_MINIMIZE);
  EXPECT_TRUE(IsIconic(main));
  EXPECT_EQ(sizes, std::vector<WPARAM>{SIZE_MINIMIZED});
  EXPECT_FALSE(IsWindowVisible(result));
  EXPECT_FALSE(IsWindowVisible(dialog));
  // Exactly one message, and SW_PARENTCLOSING tells the window that its owner caused the hiding,
  // not a ShowWindow call of its own.
  EXPECT_EQ(ownedShows, (std::vector<std::pair<WPARAM, LPARAM>>{{FALSE, SW_PARENTCLOSING}}));
  // Shown while its owner is minimised, a window waits for the owner.
  ShowWindow(hidden, SW_SHOWNOACTIVATE);
  EXPECT_FALSE(IsWindowVisible(hidden));

  ShowWindow(main, SW_RESTORE);
  EXPECT_FALSE(IsIconic(main));
  ASSERT_FALSE(sizes.empty());
  EXPECT_EQ(sizes.back(), static_cast<WPARAM>(SIZE_RESTORED));
  // Includes hidden: its request to be shown came while main was minimised and takes effect now.
  for (HWND back : {result, dialog, hidden}) EXPECT_TRUE(IsWindowVisible(back));
  EXPECT_EQ(ownedShows.back(), std::make_pair(static_cast<WPARAM>(TRUE), static_cast<LPARAM>(SW_PARENTOPENING)));
  RECT place;
  GetWindowRect(result, &place);
  EXPECT_EQ(place.top, 100);
  EXPECT_EQ(GetActiveWindow(), dialog) << "the window that had the input gets it back";

  // A window hidden while its owner is minimised stays hidden when the owner comes back.
  ShowWindow(main, SW_MINIMIZE);
  ShowWindow(result, SW_HIDE);
  ShowWindow(main, SW_RESTORE);
  // The explicit hide cancels the return of result only; dialog comes back although its direct
  // owner stays hidden.
  EXPECT_FALSE(IsWindowVisible(result));
  EXPECT_TRUE(IsWindowVisible(dialog));
  DestroyWindow(main);
}

TEST(Lookup, TheWindowUnderAPointFollowsTheStackingOrder) {
  Handler none;
  // A later top-level window is placed over an earlier one, so (150, 150) lies in both and belongs
  // to above. The first window sits at the origin, so its client and screen coordinates are the
  // same.
  HWND below = CreateTestWindow(&none, WS_POPUP | WS_VISIBLE, nullptr, L"", RECT{0, 0, 400, 400});
  HWND above = CreateTestWindow(&none, WS_POPUP | WS_VISIBLE, nullptr, L"", RECT{100, 100, 200, 200});
  HWND child = CreateTestWindow(&none, WS_CHILD | WS_VISIBLE, below, L"", RECT{300, 300, 350, 350});
  HWND desktop = GetDesktopWindow();
  EXPECT_EQ(ChildWindowFromPointEx(desktop, POINT{150, 150}, CWP_SKIPINVISIBLE), above);
  EXPECT_EQ(ChildWindowFromPointEx(desktop, POINT{50, 50}, CWP_SKIPINVISIBLE), below);
  EXPECT_EQ(ChildWindowFromPointEx(below, POINT{310, 310}, CWP_SKIPINVISIBLE), child);
  // WindowFromPoint descends into children, while ChildWindowFromPointEx looks only at the direct
  // children of the window it is given.
  EXPECT_EQ(WindowFromPoint(POINT{320, 320}), child);
  EnableWindow(above, FALSE);
  // Skipping disabled windows lets the search fall through to the one underneath.
  EXPECT_EQ(ChildWindowFromPointEx(desktop, POINT{150, 150}, CWP_SKIPDISABLED), below);
  // The flags make the zero position and size ignored, so only the stacking changes. CWP_ALL skips
  // nothing, so finding below proves that it is now on top, not that above was passed over.
  SetWindowPos(below, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_EQ(ChildWindowFromPointEx(desktop, POINT{150, 150}, CWP_ALL), below);
  RECT screen;
  GetWindowRect(desktop, &screen);
  EXPECT_EQ(screen.right, GetSystemMetrics(SM_CXSCREEN));
  DestroyWindow(above);
  DestroyWindow(below);
}

TEST(WindowData, TextUserDataAndStylesRoundTrip) {
  Handler none;
  HWND hwnd = CreateTestWindow(&none, WS_POPUP, nullptr, L"before");
  EXPECT_EQ(GetWindowTextLengthW(hwnd), 6);
  SetWindowTextW(hwnd, L"识别 after");
  wchar_t buffer[5];
  // The size of 5 includes the terminator, so 4 characters are copied and the title is cut after
  // the "a".
  EXPECT_EQ(GetWindowTextW(hwnd, buffer, 5), 4);
  EXPECT_EQ(std::wstring(buffer), L"识别 a");
  SetWindowLongPtrW(hwnd, GWL_EXSTYLE, WS_EX_TOOLWINDOW);
  EXPECT_EQ(GetWindowLongPtrW(hwnd, GWL_EXSTYLE), WS_EX_TOOLWINDOW);
  // Masked because only the pop-up bit is of interest; other style bits may be set.
  EXPECT_EQ(GetWindowLongPtrW(hwnd, GWL_STYLE) & WS_POPUP, static_cast<LONG_PTR>(WS_POPUP));
  // The test procedure keeps its handler in the user data: swap it for an equal one.
  Handler other;
  // The call returns the previous value, here the pointer stored during WM_NCCREATE. From now on
  // messages go through other, so it too must outlive the window.
  EXPECT_EQ(SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&other)),
            reinterpret_cast<LONG_PTR>(&none));
  EXPECT_EQ(GetWindowLongPtrW(hwnd, GWLP_USERDATA), reinterpret_cast<LONG_PTR>(&other));
  DestroyWindow(hwnd);
}

TEST(AnsiForms, TitlesAndFileNamesCrossInCodePage936) {
  Handler none;
  const char* title = "\xCA\xB6\xB1\xF0 A";  // 识别 A in GBK
  TestClass();  // registers the class
  // Calls the ANSI form directly, so it passes the handler as the creation parameter itself, as
  // CreateTestWindow would.
  HWND hwnd = CreateWindowExA(0, "ZrTestWindow", title, WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                              nullptr, &none);
  ASSERT_TRUE(hwnd);
  EXPECT_EQ(FindWindowA("ZrTestWindow", title), hwnd);
  wchar_t wide[16];
  GetWindowTextW(hwnd, wide, 16);
  EXPECT_EQ(std::wstring(wide), L"识别 A");
  char small[4];
  // The title is 6 bytes long, and a buffer of 4 takes 3 of them plus the terminator. The cut
  // falls between the two bytes of the second character.
  EXPECT_EQ(GetWindowTextA(hwnd, small, 4), 3);  // never more than the buffer holds
  EXPECT_EQ(std::string(small), "\xCA\xB6\xB1");
  DestroyWindow(hwnd);

  HDROP drop = CreateDropFiles({"/tmp/识别.png"}, POINT{});
  char name[MAX_PATH];
  // The length counts GBK bytes, not characters: 5 for "/tmp/", 4 for the two Chinese characters
  // and 4 for ".png".
  EXPECT_EQ(DragQueryFileA(drop, 0, name, MAX_PATH), 13u);
  EXPECT_EQ(std::string(name), "/tmp/\xCA\xB6\xB1\xF0.png");
  DragFinish(drop);
}

}  // namespace
