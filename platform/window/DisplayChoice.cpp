// Which display the windows of this process use, chosen once. Painting in memory is
// for tests and is asked for (ZROCR_HEADLESS=1); a person without a reachable X
// server is told so instead of getting windows nobody can see.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "DisplayBackend.h"

namespace window_system {

namespace {

struct DisplayChoice {
  DisplayBackend* backend = nullptr;
  bool missing = false;
  std::string tried;  // DISPLAY as found, empty when unset
};

const DisplayChoice& Choice() {
  static const DisplayChoice choice = [] {
    DisplayChoice made;
    const char* headless = std::getenv("ZROCR_HEADLESS");
    if (headless && std::strcmp(headless, "1") == 0) {
      made.backend = CreateHeadlessBackend();
      return made;
    }
    const char* display = std::getenv("DISPLAY");
    made.tried = display ? display : "";
    if (!made.tried.empty()) made.backend = CreateX11Backend();
    if (!made.backend) {
      // Queries (the screen, other clients' windows, the clipboard) still answer,
      // as a screen with nothing on it; showing a window is refused.
      made.missing = true;
      made.backend = CreateHeadlessBackend();
    }
    return made;
  }();
  return choice;
}

}  // namespace

DisplayBackend& Backend() { return *Choice().backend; }

bool DisplayMissing() { return Choice().missing; }

}  // namespace window_system

bool RequireDisplay(const char* program) {
  const auto& choice = window_system::Choice();
  if (!choice.missing) return true;
  if (choice.tried.empty()) {
    std::fprintf(stderr, "%s: DISPLAY is not set; %s needs an X11 display\n", program, program);
  } else {
    std::fprintf(stderr, "%s: cannot open X display \"%s\"; %s needs an X11 display\n", program,
                 choice.tried.c_str(), program);
  }
  return false;
}
