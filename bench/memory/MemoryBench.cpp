// Resident memory of the main window, run headless in this process: idle, with a
// 9000 x 8000 picture shown, and after a small picture has replaced it. The idle
// figure is the reference; the replaced figure should come back within 60 MB of it.
// A picture bomb chosen (65535 x 65535 in a few hundred kilobytes) must leave it under
// 500 MB, and the window must answer within a second. A PNG just within the pixel budget
// (11585 x 11585 RGBA, half a megabyte), chosen three times in quick succession, must
// peak under 600 MB and leave the window within 60 MB of idle once shown.
// Then the rest of a session (five recognitions, three captures) and its exit: the
// private temp folder must be left empty once the process has ended, since some of its
// folders (the upload library's) are owned by the live process and go only with it.
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "CaptureBitmap.h"
#include "LogConfig.h"
#include "PictureBomb.h"
#include "PictureFile.h"
#include "TestWindow.h"
#include "platform/memory.h"
#include "workflow/SessionTemp.h"

namespace fs = std::filesystem;

namespace {

double ResidentMegabytes() { return bench::StatusMegabytes("VmRSS"); }

// The highest resident size since the last call: the kernel's peak is reset each time.
double PeakMegabytesSinceLast() {
  const double peak = bench::StatusMegabytes("VmHWM");
  std::ofstream("/proc/self/clear_refs") << "5";
  return peak;
}

// Handles what is queued, a few rounds, so that layouts and paints have run.
void Settle() {
  for (int round = 0; round < 20; ++round) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    Sleep(10);
  }
}

void Show(TestWindow& window, const std::string& picture) {
  const std::wstring path = Utf8ToWide(picture);
  ::SendMessageW(window.GetHWND(), WM_ADD_FILE, reinterpret_cast<WPARAM>(path.c_str()), 0);
  window.WaitForPicture();
  // Let every pending paint run.
  ::UpdateWindow(window.GetHWND());
  Settle();
}

std::vector<std::string> FilesIn(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code error;
  for (auto it = fs::recursive_directory_iterator(folder, error); !error && it != fs::recursive_directory_iterator();
       it.increment(error))
    names.push_back(fs::relative(it->path(), folder).string());
  return names;
}

void PrintFiles(const char* when, const std::vector<std::string>& names) {
  std::printf("private temp files %s: %zu\n", when, names.size());
  for (const std::string& name : names) std::printf("  %s\n", name.c_str());
}

// The session runs from a program folder of its own, as the program does from its own:
// the libraries beside it (the web request library among them, and their own files kept
// there, not in the build), and a settings file naming a service address that nobody
// serves, so that each recognition fails at once after its upload copy was made.
// Returns the program to start.
fs::path MakeProgramFolder(const fs::path& work) {
  const fs::path folder = work / "program";
  fs::create_directory(folder);
  fs::copy_file("/proc/self/exe", folder / "memory_bench");
  for (const auto& entry : fs::directory_iterator(ZROCR_PROGRAM_DIR))
    if (entry.path().extension() == ".so") fs::create_symlink(entry.path(), folder / entry.path().filename());
  std::ofstream(folder / "settings.ini") << "[ocr]\nurl=http://127.0.0.1:1\n[service]\nurl=http://127.0.0.1:1\n";
  return folder / "memory_bench";
}

// The whole run of the window, as a process of its own would make it; its exit status.
int RunSession(const fs::path& work) {
  // As the program's own start does.
  LogConfig logConfig;
  InitLogConfig(logConfig);
  ReturnLargeBlocksWhenFreed();
  // The named mutexes' lock files belong in the run-time folder, not among the temp files.
  const fs::path runtime = work / "runtime";
  fs::create_directory(runtime);
  fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
  setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  unsetenv("DISPLAY");
  setenv("ZROCR_HEADLESS", "1", 1);
  const fs::path pictures = work / "pictures";
  fs::create_directory(pictures);
  const std::string large = (pictures / "large.jpg").string(), small = (pictures / "small.jpg").string();
  const std::string bomb = (pictures / "bomb.png").string(), budget = (pictures / "budget.png").string();
  if (!WritePicture(large, 9000, 8000) || !WritePicture(small, 800, 600)) return 1;
  if (!test_support::WritePngBomb(bomb, 65535, 65535)) return 1;
  if (!test_support::WritePngBomb(budget, 11585, 11585, test_support::BombPixels::Rgba)) return 1;
  if (!LoadSkinArchive()) return 2;

  int status = 0;
  {
    TestWindow window;
    if (!window.Create(nullptr, L"ZROCR", WS_OVERLAPPEDWINDOW, 0)) return 3;
    window.Click(L"btn_solaocr");
    Settle();
    const double idle = ResidentMegabytes();
    const auto chosen = std::chrono::steady_clock::now();
    Show(window, bomb);
    ::SendMessageW(window.GetHWND(), WM_NULL, 0, 0);
    const double answeredAfter =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - chosen).count();
    const double bombChosen = ResidentMegabytes();
    // Three quick choices of the largest PNG the budget allows: each replaces the one
    // before while it is still being made ready.
    PeakMegabytesSinceLast();
    const std::wstring budgetPath = Utf8ToWide(budget);
    for (int pick = 0; pick < 3; ++pick)
      ::SendMessageW(window.GetHWND(), WM_ADD_FILE, reinterpret_cast<WPARAM>(budgetPath.c_str()), 0);
    window.WaitForPicture();
    Settle();
    const double budgetPeak = PeakMegabytesSinceLast(), budgetShown = ResidentMegabytes();
    Show(window, large);
    const double shown = ResidentMegabytes();
    Show(window, small);
    const double replaced = ResidentMegabytes();
    std::printf("resident idle                 %8.1f MB (reference)\n", idle);
    std::printf("65535 x 65535 bomb chosen     %8.1f MB  %5.2f x idle (target under 500 MB), answered after %.2f s "
                "(target under 1 s)\n", bombChosen, bombChosen / idle, answeredAfter);
    if (bombChosen > 500 || answeredAfter > 1) status = 6;
    std::printf("11585 x 11585 PNG, 3 picks   peak %8.1f MB  %5.2f x idle (target under 600 MB); shown %8.1f MB, "
                "%+.1f MB (target within 60 MB)\n", budgetPeak, budgetPeak / idle, budgetShown, budgetShown - idle);
    if (budgetPeak > 600 || budgetShown - idle > 60) status = 8;
    std::printf("9000 x 8000 picture shown     %8.1f MB  %5.2f x idle\n", shown, shown / idle);
    std::printf("replaced by an 800 x 600 one  %8.1f MB  %5.2f x idle, %+.1f MB (target within 60 MB)\n", replaced,
                replaced / idle, replaced - idle);
    if (replaced - idle > 60) status = 4;
    // The rest of a session: five recognitions (no service answers here, so each ends
    // in a failure after its upload copy was made) and three screen captures.
    for (int recognition = 0; recognition < 5; ++recognition) {
      Show(window, recognition % 2 ? small : large);
      window.Click(L"btn_startocr");
      window.PumpUntil([&] { return window.IsModeIdle(0) && !window.Visible(L"gif_conver"); });
    }
    window.Click(L"btn_captureocr");
    for (int capture = 0; capture < 3; ++capture) {
      const std::wstring path = MakeTempImageName(L".jpg");
      fs::copy_file(small, WideToUtf8(path), fs::copy_options::overwrite_existing);
      ::SendMessageW(window.GetHWND(), WM_CAPTURE_DONE, 0, reinterpret_cast<LPARAM>(path.c_str()));
      window.WaitForPicture();
      Settle();
    }
    PrintFiles("before exit (the last picture and capture shown)", FilesIn(WideToUtf8(GetPrivateTempFolder())));
    ::DestroyWindow(window.GetHWND());
  }
  // As the program's own end does.
  RemoveSessionTempFolder();
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--session") return RunSession(argv[2]);
  char pattern[] = "/tmp/zrocr-memory-bench-XXXXXX";
  if (!mkdtemp(pattern)) return 1;
  const fs::path work = pattern;
  setenv("TMPDIR", pattern, 1);
  // The session runs in a process of its own started afresh (a forked copy would inherit
  // the logging library's threads in name only and hang in its exit), and ends as the
  // program does, running what is left to run at exit.
  std::string program = MakeProgramFolder(work).string();
  const pid_t session = fork();
  if (session < 0) return 1;
  if (session == 0) {
    char option[] = "--session";
    char* arguments[] = {program.data(), option, pattern, nullptr};
    execv(program.c_str(), arguments);
    _exit(127);
  }
  int waited = 0;
  if (waitpid(session, &waited, 0) != session || !WIFEXITED(waited)) return 7;
  int status = WEXITSTATUS(waited);
  const std::vector<std::string> left = FilesIn(WideToUtf8(GetPrivateTempFolder()));
  PrintFiles("after exit", left);
  if (!left.empty() && status == 0) status = 5;
  std::error_code ignored;
  fs::remove_all(work, ignored);
  return status;
}
