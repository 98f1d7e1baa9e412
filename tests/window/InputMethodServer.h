// fcitx5 with pinyin on the test's own X server, so that a test types Chinese as a
// person does: Ctrl+Space, the pinyin, Space. Start it after the X server and
// before the program that should use it: it sets XMODIFIERS for this process and
// the programs it starts.
#pragma once

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ProgramForLife.h"

namespace xvfb {

class InputMethodServer {
 public:
  // folder: where fcitx5 keeps its profile and what it learns, private to the test.
  explicit InputMethodServer(const std::string& folder) {
    namespace fs = std::filesystem;
    fs::create_directories(folder + "/config/fcitx5");
    // One group: the keyboard as it is, and pinyin a Ctrl+Space away.
    std::ofstream(folder + "/config/fcitx5/profile")
        << "[Groups/0]\nName=Default\nDefault Layout=us\nDefaultIM=pinyin\n\n"
           "[Groups/0/Items/0]\nName=keyboard-us\nLayout=\n\n"
           "[Groups/0/Items/1]\nName=pinyin\nLayout=\n\n"
           "[GroupOrder]\n0=Default\n";
    // The caches stay shared, as the tests' own: fontconfig's is slow to rebuild. It
    // joins the test's own D-Bus session: on a bus shared with another test's fcitx5,
    // the second to come finds the name taken and ends.
    fcitx5_ = std::make_unique<test_support::ProgramForLife>(std::vector<std::string>{
        "env", "HOME=" + folder, "XDG_CONFIG_HOME=" + folder + "/config", "XDG_DATA_HOME=" + folder + "/data", "fcitx5",
        "--disable=wayland,dbusfrontend,ibusfrontend,fcitx4frontend,notificationitem"});
    // Ready once it answers a client: listed among the input method servers (its XIM
    // frontend lists itself as it opens), and answering the first question a client asks
    // (through its selection, the locales it serves). Listed is not enough: on a busy
    // machine fcitx5 was seen listed and idle, with a client's first request unanswered
    // until some other event reached it, and the test's window opening the input method
    // waited for ever. The question is asked again every quarter second; each asking
    // reaches it anew. One connection is held for the whole wait: a probe that comes and
    // goes would leave the server without clients time and again.
    using Clock = std::chrono::steady_clock;
    Display* display = XOpenDisplay(nullptr);
    if (!display) return;
    const Atom server = XInternAtom(display, "@server=fcitx", False);
    const Atom locales = XInternAtom(display, "LOCALES", False);
    const Atom answer = XInternAtom(display, "_ZR_INPUT_METHOD_LOCALES", False);
    const Window asker = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    const auto end = Clock::now() + std::chrono::seconds(120);
    auto asked = Clock::time_point{};
    bool listed = false;
    while (!ready_ && fcitx5_->Running() && Clock::now() < end) {
      listed = listed || Listed(display);
      if (listed && Clock::now() - asked >= std::chrono::milliseconds(250)) {
        XConvertSelection(display, server, locales, answer, asker, CurrentTime);
        XFlush(display);
        asked = Clock::now();
      }
      XEvent event;
      while (!ready_ && XCheckTypedWindowEvent(display, asker, SelectionNotify, &event))
        ready_ = event.xselection.property != None;
      if (!ready_) usleep(20 * 1000);
    }
    XDestroyWindow(display, asker);
    XCloseDisplay(display);
    if (!ready_) return;
    setenv("XMODIFIERS", "@im=fcitx", 1);
    // It leaves an event already received unhandled now and then, at any point of a
    // client's conversation with it, until the next event reaches it: seen twice under
    // load, each time a change of a root window property released the client at once.
    // Xlib's input method calls wait without a time limit, so a window would wait for
    // ever. Such a change every 100 ms bounds the wait.
    nudger_ = std::thread([this] {
      Display* nudging = XOpenDisplay(nullptr);
      if (!nudging) return;
      const Atom nudge = XInternAtom(nudging, "_ZR_INPUT_METHOD_NUDGE", False);
      for (long count = 0; !stop_; ++count) {
        XChangeProperty(nudging, DefaultRootWindow(nudging), nudge, XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&count), 1);
        XFlush(nudging);
        usleep(100 * 1000);
      }
      XCloseDisplay(nudging);
    });
  }
  // fcitx5 ends with the test process, ready or not: ended earlier, a test process
  // whose windows use it would see it go while the process exits, when Xlib can no
  // longer be called.
  ~InputMethodServer() {
    stop_ = true;
    if (nudger_.joinable()) nudger_.join();
    unsetenv("XMODIFIERS");
  }
  InputMethodServer(const InputMethodServer&) = delete;
  InputMethodServer& operator=(const InputMethodServer&) = delete;
  bool ok() const { return ready_; }

 private:
  static bool Listed(Display* display) {
    bool listed = false;
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, DefaultRootWindow(display), XInternAtom(display, "XIM_SERVERS", False), 0, 64,
                           False, XA_ATOM, &type, &format, &count, &after, &data) == Success && data) {
      for (unsigned long i = 0; i < count && !listed; ++i) {
        char* name = XGetAtomName(display, reinterpret_cast<Atom*>(data)[i]);
        listed = name && std::string(name) == "@server=fcitx";
        if (name) XFree(name);
      }
    }
    if (data) XFree(data);
    return listed;
  }

  std::unique_ptr<test_support::ProgramForLife> fcitx5_;
  bool ready_ = false;
  std::atomic<bool> stop_{false};
  std::thread nudger_;
};

}  // namespace xvfb
