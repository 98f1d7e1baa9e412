// Small helpers for window tests: a window whose messages go to a std::function,
// and a thread that owns windows and runs a message loop.
#pragma once

#include <chrono>
#include <cstdlib>
#include <functional>
#include <future>
#include <optional>
#include <thread>

#include "platform/message.h"
#include "platform/window.h"

namespace test_windows {

// Checks every 10 ms until the condition holds. The limit is generous: a busy machine
// is slow, and a passing test never waits it out.
inline bool WaitFor(const std::function<bool()>& done,
                    std::chrono::milliseconds limit = std::chrono::milliseconds(20000)) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// Returns a result to handle the message, nothing to pass it to DefWindowProc.
using Handler = std::function<std::optional<LRESULT>(HWND, UINT, WPARAM, LPARAM)>;

inline LRESULT CALLBACK_Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* handler = reinterpret_cast<Handler*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (handler && *handler)
    if (auto result = (*handler)(hwnd, message, wParam, lParam)) return *result;
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

inline const wchar_t* TestClass() {
  static const bool registered = [] {
    WNDCLASSEXW wc;
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = CALLBACK_Proc;
    wc.lpszClassName = L"ZrTestWindow";
    return RegisterClassExW(&wc) != 0;
  }();
  (void)registered;
  return L"ZrTestWindow";
}

inline HWND CreateTestWindow(Handler* handler, DWORD style = WS_POPUP, HWND parent = nullptr,
                             const wchar_t* title = L"", RECT rect = RECT{100, 100, 300, 250}, DWORD exStyle = 0) {
  return CreateWindowExW(exStyle, TestClass(), title, style, rect.left, rect.top,
                         rect.right - rect.left, rect.bottom - rect.top, parent, nullptr,
                         nullptr, handler);
}

inline void RunLoop() {
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

// Pumps until `done` or the time-out; false on time-out. The default is generous: a
// busy machine is slow, and a passing test never waits it out.
inline bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 20000) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// A thread that creates one window with the given handler and runs its loop until
// the window is destroyed (WM_DESTROY posts the quit message).
class WindowThread {
 public:
  explicit WindowThread(Handler handler, DWORD style = WS_POPUP, const wchar_t* title = L"",
                        RECT rect = RECT{100, 100, 300, 250}, DWORD exStyle = 0)
      : handler_(std::move(handler)) {
    std::promise<HWND> created;
    auto future = created.get_future();
    thread_ = std::thread([this, &created, style, title, rect, exStyle] {
      wrapped_ = [this](HWND h, UINT m, WPARAM w, LPARAM l) -> std::optional<LRESULT> {
        if (m == WM_DESTROY) PostQuitMessage(0);
        return handler_ ? handler_(h, m, w, l) : std::nullopt;
      };
      created.set_value(CreateTestWindow(&wrapped_, style, nullptr, title, rect, exStyle));
      RunLoop();
    });
    hwnd_ = future.get();
  }
  ~WindowThread() { Stop(); }
  void Stop() {
    if (!thread_.joinable()) return;
    PostMessageW(hwnd_, WM_CLOSE, 0, 0);
    thread_.join();
  }
  HWND hwnd() const { return hwnd_; }
  std::thread::id id() const { return thread_.get_id(); }

 private:
  Handler handler_;
  Handler wrapped_;
  HWND hwnd_ = nullptr;
  std::thread thread_;
};

// Headless tests must not reach the caller's X server.
struct HeadlessGuard {
  HeadlessGuard() { unsetenv("DISPLAY"); }
};

}  // namespace test_windows
