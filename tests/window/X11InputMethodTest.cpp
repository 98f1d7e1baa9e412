// Windows on their own threads, on a private Xvfb with an input method (fcitx5 with
// pinyin), typed into with real X input: composed text reaches the window with the
// focus when it has an input context, keys reach a window without one as keys, and a
// destroyed window's context takes nothing with it.
#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>

#include "InputMethodServer.h"
#include "TestWindows.h"
#include "XvfbSession.h"
#include "platform/codepage.h"
#include "platform/imm.h"

using namespace test_windows;

namespace {

struct Typed {
  std::mutex mutex;
  std::wstring text;
  std::wstring Get() {
    std::lock_guard<std::mutex> lock(mutex);
    return text;
  }
};

class TypedWindow : public WindowThread {
 public:
  TypedWindow(Typed& typed, const wchar_t* title, RECT rect)
      : WindowThread(
            [&typed](HWND, UINT message, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
              if (message != WM_CHAR) return std::nullopt;
              std::lock_guard<std::mutex> lock(typed.mutex);
              typed.text.push_back(static_cast<wchar_t>(wParam));
              return 0;
            },
            WS_POPUP | WS_VISIBLE, title, rect) {}
};

void Xdotool(const std::vector<std::string>& arguments) {
  std::vector<std::string> argv{"xdotool"};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  xvfb::Run(argv);
}

// A click in the window makes it the one keys go to.
bool ClickInto(HWND hwnd, const char* x, const char* y) {
  Xdotool({"mousemove", x, y, "click", "1"});
  return WaitFor([&] { return GetActiveWindow() == hwnd; });
}

void TypePinyin(bool switchOn) {
  if (switchOn) Xdotool({"key", "ctrl+space"});
  Xdotool({"type", "--delay", "30", "nihao"});
  Xdotool({"key", "space"});
}

TEST(X11InputMethod, ComposedTextFollowsTheFocusBetweenWindowsOnTheirThreads) {
  xvfb::Session server;
  ASSERT_TRUE(server.ok());
  xvfb::InputMethodServer inputMethod(std::filesystem::temp_directory_path() / "fcitx");
  ASSERT_TRUE(inputMethod.ok()) << "fcitx5 did not come up";

  Typed typedFirst, typedSecond;
  auto first = std::make_unique<TypedWindow>(typedFirst, L"ZR composing", RECT{100, 100, 400, 300});
  TypedWindow second(typedSecond, L"ZR keys", RECT{500, 100, 800, 300});
  ASSERT_EQ(xvfb::Run({"xdotool", "search", "--sync", "--onlyvisible", "--name", "ZR keys"}), 0);
  HIMC firstContext = ImmCreateContext(), secondContext = ImmCreateContext();
  ASSERT_EQ(ImmAssociateContext(first->hwnd(), firstContext), nullptr);
  EXPECT_EQ(ImmGetContext(first->hwnd()), firstContext);

  ASSERT_TRUE(ClickInto(first->hwnd(), "250", "200"));
  TypePinyin(true);
  EXPECT_TRUE(WaitFor([&] { return typedFirst.Get() == L"你好"; })) << WideToUtf8(typedFirst.Get());

  // Without a context the keys arrive as they are, although pinyin is on.
  ASSERT_TRUE(ClickInto(second.hwnd(), "650", "200"));
  Xdotool({"type", "--delay", "30", "ab"});
  EXPECT_TRUE(WaitFor([&] { return typedSecond.Get() == L"ab"; })) << WideToUtf8(typedSecond.Get());

  // Its own context composes for it; the first window's goes with that window.
  ImmAssociateContext(second.hwnd(), secondContext);
  first.reset();
  TypePinyin(true);
  EXPECT_TRUE(WaitFor([&] { return typedSecond.Get() == L"ab你好"; })) << WideToUtf8(typedSecond.Get());
  EXPECT_EQ(typedFirst.Get(), L"你好");

  // Ending the association gives keys back.
  EXPECT_EQ(ImmAssociateContext(second.hwnd(), nullptr), secondContext);
  Xdotool({"type", "--delay", "30", "cd"});
  EXPECT_TRUE(WaitFor([&] { return typedSecond.Get() == L"ab你好cd"; })) << WideToUtf8(typedSecond.Get());
  EXPECT_TRUE(ImmDestroyContext(firstContext));
  EXPECT_TRUE(ImmDestroyContext(secondContext));
}

}  // namespace
