// fcitx5 with pinyin on the test's own X server, so that a test types Chinese as a
// person does: Ctrl+Space, the pinyin, Space. Start it after the X server and
// before the program that should use it: it sets XMODIFIERS for this process and
// the programs it starts.
#pragma once

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "XvfbSession.h"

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
    // The caches stay shared, as the tests' own: fontconfig's is slow to rebuild.
    pid_ = Spawn({"env", "HOME=" + folder, "XDG_CONFIG_HOME=" + folder + "/config", "XDG_DATA_HOME=" + folder + "/data",
                  "fcitx5",
                  "--disable=wayland,dbusfrontend,ibusfrontend,fcitx4frontend,notificationitem"},
                 -1, true);
    if (pid_ <= 0) return;
    // Ready once the X server lists it among the input method servers.
    for (int tries = 0; tries < 1200 && !ready_; ++tries) {
      ready_ = Listed();
      if (ready_ || waitpid(pid_, nullptr, WNOHANG) == pid_) break;
      usleep(50 * 1000);
    }
    if (ready_) setenv("XMODIFIERS", "@im=fcitx", 1);
  }
  // fcitx5 ends by itself with its X server: ended earlier, a test process whose
  // windows use it would see it go while the process exits, when Xlib can no
  // longer be called.
  ~InputMethodServer() { unsetenv("XMODIFIERS"); }
  InputMethodServer(const InputMethodServer&) = delete;
  InputMethodServer& operator=(const InputMethodServer&) = delete;
  bool ok() const { return ready_; }

 private:
  static bool Listed() {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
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
    XCloseDisplay(display);
    return listed;
  }

  pid_t pid_ = -1;
  bool ready_ = false;
};

}  // namespace xvfb
