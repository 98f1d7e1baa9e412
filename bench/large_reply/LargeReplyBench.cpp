// A recognition in the real ZROCR under Xvfb answered with 30 MiB, past the largest reply
// read: one block whose text fills it, and a quarter of a million short blocks (the reply
// that costs most once parsed); and with the largest reply read, 4 MB of blocks each of
// the longest text kept. Mode tabs are clicked while the reply comes in and is shown; the
// figures are the longest time until a click changes the page and the program's peak
// resident memory, against the same run answered with one short line, and its resident
// memory once the program is quiet again against what it was before Start. Goals: the
// click answered within 1 s, the peak under 300 MB, and a refused reply's memory given
// back: resident memory within 30 MB of what it was before. A reply that is read stays
// shown, and its text with it.
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "BenchSupport.h"
#include "ProgramOnScreen.h"

using Clock = std::chrono::steady_clock;

namespace {

constexpr double kClickGoalSeconds = 1.0;
constexpr double kPeakGoalMegabytes = 300;
constexpr double kKeptGoalMegabytes = 30;
// The program's message box.
constexpr int kBoxWidth = 360, kBoxHeight = 220;

// {"code":200,"data":{"words_result":[...]}} of `blocks` blocks, each of about `bytes` of text.
void WriteReply(const std::string& path, int blocks, size_t bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << R"({"code":200,"data":{"words_result":[)";
  const std::string piece = "识别结果的文字 recognised words 12345 ";
  for (int block = 0; block < blocks; ++block) {
    out << (block ? "," : "") << R"({"words":")";
    for (size_t written = 0; written + piece.size() < bytes; written += piece.size()) out << piece;
    out << R"(","location":{"left":10,"top":)" << 10 + block << R"(,"width":200,"height":30}})";
  }
  out << "]}}";
}

struct Figures {
  double click = -1;  // seconds; negative: the page never changed
  double before = -1;  // MB resident once the picture is shown, before Start
  double peak = -1;    // MB
  double after = -1;   // MB resident once the reply has been told and the program is quiet
  int boxesClosed = 0;
};

Figures Recognise(const std::string& picture, const std::string& reply) {
  Figures figures;
  on_screen::RunningProgram program;
  if (!program.failure().empty()) {
    std::printf("ZROCR through X input: %s\n", program.failure().c_str());
    return figures;
  }
  program.services().SetMode("ocr.reply", "canned");
  program.services().SetMode("ocr.canned_file", reply);
  program.services().SetMode("ocr.record", "1");
  if (!program.ClickAndWaitForChange(on_screen::HomeTile(on_screen::kSingleImage)) ||
      !program.DropFiles({picture}, on_screen::kStartPageButton) || !program.WaitForWindowOfSize(1060, 491))
    return figures;
  program.Click(on_screen::kTxtOption);
  figures.before = bench::StatusMegabytes("VmRSS", program.pid());
  program.Click(on_screen::kStart);
  if (!on_screen::RunningProgram::WaitUntil([&] { return !program.services().Records().empty(); }, 60)) return figures;
  // The reply is on its way: the batch and single-image tabs are clicked in turn while it
  // is read and shown, for at least 5 s and four clicks; the figure is the slowest click.
  // Only the tab row is watched, which nothing but a click changes.
  const on_screen::Spot tabs[] = {on_screen::ModeOption(on_screen::kBatch),
                                  on_screen::ModeOption(on_screen::kSingleImage)};
  const on_screen::Spot corner{tabs[1].x - 80, tabs[1].y - 20}, size{2 * 80 + (tabs[0].x - tabs[1].x), 40};
  const Clock::time_point start = Clock::now();
  for (int click = 0; click < 4 || Clock::now() - start < std::chrono::seconds(5); ++click) {
    const std::string before = program.Digest(corner, size);
    Clock::time_point clicked = Clock::now();
    program.Click(tabs[click % 2]);
    // A refused reply is told in a message box, which holds the main window's input: it
    // is closed as a person would close it, and the click made again.
    const bool changed = on_screen::RunningProgram::WaitUntil([&] {
      if (program.Digest(corner, size) != before) return true;
      for (const on_screen::ScreenWindow& box : program.VisibleWindows()) {
        if (box.width != kBoxWidth || box.height != kBoxHeight) continue;
        program.ClickScreen(box.x + kBoxWidth - 20, box.y + 20);
        on_screen::RunningProgram::WaitUntil([&] { return program.VisibleWindows().size() == 1; }, 10);
        ++figures.boxesClosed;
        clicked = Clock::now();
        program.Click(tabs[click % 2]);
      }
      return false;
    }, 240);
    if (!changed) {
      figures.click = -1;
      break;
    }
    figures.click = std::max(figures.click, std::chrono::duration<double>(Clock::now() - clicked).count());
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  }
  // The peak once the program has gone quiet: under a tenth of a second of processor
  // time in a second.
  double used = bench::ProcessorSeconds(program.pid());
  for (int second = 0; second < 240; ++second) {
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const double now = bench::ProcessorSeconds(program.pid());
    if (now < 0 || now - used < 0.1) break;
    used = now;
  }
  figures.peak = bench::StatusMegabytes("VmHWM", program.pid());
  figures.after = bench::StatusMegabytes("VmRSS", program.pid());
  return figures;
}

}  // namespace

int main() {
  scribon_test::ScratchFolder scratch;
  setenv("TMPDIR", scratch.path().c_str(), 1);
  bench::StartFigureLines();
  // The text output lands beside the picture: a copy of it, in the scratch folder.
  const std::string picture = scratch.path() + "/page.png";
  std::filesystem::copy_file(std::string(ZROCR_SOURCE_DIR) + "/tests/windows/fixtures/page_800x600.png", picture);
  struct Reply {
    const char* label;
    int blocks;
    size_t bytes;
    bool refused;
    Figures figures;
  };
  Reply replies[] = {{"one short line (reference)", 1, 200, false, {}},
                     {"30 MiB in one block", 1, size_t(30) << 20, true, {}},
                     {"30 MiB in 250000 short blocks", 250000, 60, true, {}},
                     {"4 MB in 1000 blocks of 4 KB", 1000, 4000, false, {}}};
  for (Reply& reply : replies) {
    const std::string file = scratch.path() + "/reply.json";
    WriteReply(file, reply.blocks, reply.bytes);
    reply.figures = Recognise(picture, file);
  }
  const Figures& reference = replies[0].figures;
  std::printf("reply of %-29s slowest tab click answered after %.3f s, peak %.1f MB, resident %.1f MB before, "
              "%.1f MB after\n",
              replies[0].label, reference.click, reference.peak, reference.before, reference.after);
  int status = reference.click < 0 ? 2 : 0;
  for (const Reply& reply : replies) {
    if (&reply == &replies[0]) continue;
    const Figures& large = reply.figures;
    const double kept = large.after - large.before;
    std::printf("reply of %-29s slowest tab click answered after %.3f s (%.1f x; goal %.1f s), "
                "peak %.1f MB (%.2f x; goal under %.0f MB)%s\n",
                reply.label, large.click, large.click / reference.click, kClickGoalSeconds, large.peak,
                large.peak / reference.peak, kPeakGoalMegabytes, large.boxesClosed ? "; refused, told in a message box" : "");
    const std::string goal = reply.refused ? "goal within " + std::to_string(int(kKeptGoalMegabytes)) + " MB"
                                           : "its text stays shown";
    std::printf("reply of %-29s resident %.1f MB before, %.1f MB after: %.1f MB kept (short line: %.1f MB; %s)\n",
                reply.label, large.before, large.after, kept, reference.after - reference.before, goal.c_str());
    if (large.click < 0) status = 2;
    else if (status == 0 && (large.click > kClickGoalSeconds || large.peak >= kPeakGoalMegabytes ||
                             (reply.refused && kept > kKeptGoalMegabytes)))
      status = 4;
  }
  std::printf("%s\n", bench::MachineLine().c_str());
  return status;
}
