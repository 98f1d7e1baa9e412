// fcitx5 with pinyin on the test's own X server, so that a test types Chinese as a
// person does: Ctrl+Space, the pinyin, Space. Start it after the X server and
// before the program that should use it: it sets XMODIFIERS for this process and
// the programs it starts.
#pragma once

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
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
    // Ready once the X server lists it among the input method servers (its XIM frontend
    // does so as it opens). One connection is held for the whole wait: a probe that
    // comes and goes would leave the server without clients time and again.
    Display* display = XOpenDisplay(nullptr);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (display && !(ready_ = Listed(display)) && fcitx5_->Running() && std::chrono::steady_clock::now() < end)
      usleep(50 * 1000);
    if (display) XCloseDisplay(display);
    if (ready_) setenv("XMODIFIERS", "@im=fcitx", 1);
  }
  // fcitx5 ends with the test process, ready or not: ended earlier, a test process
  // whose windows use it would see it go while the process exits, when Xlib can no
  // longer be called.
  ~InputMethodServer() { unsetenv("XMODIFIERS"); }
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
};

}  // namespace xvfb
