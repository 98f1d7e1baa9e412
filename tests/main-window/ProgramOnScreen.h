// The real ZROCR program as a person meets it: its own X server, the stand-in
// services on a free port, a private copy of the program folder (settings.ini
// pointing at the services), and only X input to drive it: clicks, keys, the
// file dialogs answered by typing, and screenshots of what it shows.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "ScribonHarness.h"
#include "XvfbSession.h"

namespace on_screen {

struct ScreenWindow {
  std::string id;
  int x = 0, y = 0, width = 0, height = 0;
};

// Places in the main window (1060 x 750, from the skin), relative to its corner.
struct Spot {
  int x, y;
};
// The five modes, in the order of the home tiles and the tabs.
enum Mode { kSingleImage = 0, kBatch = 1, kCapture = 2, kCard = 3, kPdf = 4 };
Spot HomeTile(int mode);    // the five tiles of the home page
Spot ModeOption(int mode);  // the mode tabs under the caption
constexpr Spot kStartPageButton{530, 422};  // "选择图片", "添加PDF", ... in the middle of each start page
constexpr Spot kStart{956, 702};
constexpr Spot kClean{192, 638};    // 清空文件
constexpr Spot kHistory{310, 638};  // 历史记录
constexpr Spot kMaximise{990, 30};
constexpr Spot kTxtOption{110, 682};
constexpr Spot kCustomPlace{210, 722};   // 自定义, the output place of the user's choice
constexpr Spot kChooseFolder{612, 722};  // 选择目录, shown beside it once chosen
constexpr Spot kZoomOut{752, 638};
constexpr Spot kZoomIn{960, 638};
constexpr Spot kMenu{878, 30};
constexpr Spot kMinimise{949, 30};  // the caption's minimise button
// The zoom percentage beside the + button.
constexpr Spot kZoomPercentCorner{984, 624};
constexpr Spot kZoomPercentSize{56, 28};
constexpr Spot kResultCopy{995, 584};  // the result window's copy button, over the picture page
// The result window's picture area (left of its 580-wide text panel).
constexpr Spot kPictureAreaCorner{0, 119};
constexpr Spot kPictureAreaSize{480, 490};

// The X server's screen and the scale the main window is expected to take on it
// (spots are given at 100% and scaled to it).
struct ProgramScreen {
  int width = 1280, height = 800;
  int scale = 100;
};

class RunningProgram {
 public:
  // onServer runs on the fresh X server before the program starts (a window
  // manager starts there, the scale is set there); its false is a failure. With a
  // folder name, the program folder is a folder of that name inside the scratch folder.
  explicit RunningProgram(const std::function<bool()>& onServer = nullptr, const std::string& folderName = "",
                          const ProgramScreen& screen = {});
  ~RunningProgram();
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;

  // Empty when everything came up; else what did not.
  const std::string& failure() const { return failure_; }
  const std::string& folder() const { return folder_; }
  scribon_test::ServicesProcess& services() { return services_; }
  bool Running();
  // The main window as the X server placed it when it came up.
  const ScreenWindow& main() const { return main_; }
  pid_t pid() const { return pid_; }

  void Click(Spot spot);
  // Clicks and waits until the main window shows something else.
  bool ClickAndWaitForChange(Spot spot);
  void ClickScreen(int x, int y);
  // Focuses the main window and presses the key (xdotool key names).
  void Key(const std::string& key);
  // Types the text into whatever has the keyboard focus, as a person would.
  void Type(const std::string& text);
  // Drags the files from another client (a GTK drag source) onto the spot: an XDND drop.
  // released, when given, gets the moment the button went up: when a person has chosen.
  bool DropFiles(const std::vector<std::string>& files, Spot spot,
                 std::chrono::steady_clock::time_point* released = nullptr);
  // Waits for the file or folder dialog titled so, types the path into it and confirms.
  bool AnswerFileDialog(const std::string& title, const std::string& path);
  // The same without giving the dialog the keyboard: it must have it already.
  bool TypeIntoFileDialog(const std::string& title, const std::string& path);
  // Clicks opener, answers the dialog it opens, and waits until the region at corner of
  // size shows the answer: the screen changes as soon as the dialog goes, before the
  // program has taken the answer and takes clicks again.
  bool ChooseInFileDialog(Spot opener, const std::string& title, const std::string& path, Spot corner, Spot size);
  // The program's visible windows (its class is "ZROCR").
  std::vector<ScreenWindow> VisibleWindows();
  bool WaitForWindowOfSize(int width, int height, ScreenWindow* found = nullptr);
  // Waits up to the given time, checking every 100 ms.
  static bool WaitUntil(const std::function<bool()>& done, int seconds = 30);
  std::string Clipboard();
  // MD5 of the pixels of a rectangle of the main window.
  std::string Digest(Spot corner, Spot size);
  // The bounds of what a rectangle of the screen shows on a background of one colour
  // (RRGGBB), relative to the rectangle; false when it shows only the background.
  static bool InkBounds(const ScreenWindow& area, const std::string& background, ScreenWindow* ink);
  // How many pixels of the main window are of each colour (RRGGBB), in the order given.
  std::vector<long> CountColours(const std::vector<std::string>& colours);
  // Saves the whole screen as <test binary folder>/on-screen/<name>.png.
  bool Screenshot(const std::string& name);

 private:
  int Scaled(int distance) const { return distance * screen_.scale / 100; }

  ProgramScreen screen_;
  xvfb::Session session_;
  scribon_test::ServicesProcess services_;
  scribon_test::ScratchFolder program_;
  std::string folder_;
  pid_t pid_ = -1;
  ScreenWindow main_;
  std::string failure_;
};

// A task bar of the given height along the bottom of the screen (a dock window that
// keeps its height out of the work area), for as long as it lives.
class Taskbar {
 public:
  Taskbar() = default;
  ~Taskbar();
  Taskbar(const Taskbar&) = delete;
  Taskbar& operator=(const Taskbar&) = delete;
  // Starts it on a screen of that size; true once it lies along the bottom and the
  // window manager has taken its height out of the work area.
  bool Start(int height, int screenWidth, int screenHeight);

 private:
  pid_t pid_ = -1;
};

}  // namespace on_screen
