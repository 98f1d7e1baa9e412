// Whole pages on the OCR road, through the real programs, against the tesseract command
// line on the same pictures, in one run:
//  - one dense A4 page (drawn as a PDF page is rendered, 96 dpi) through the real scribon
//    and zrocr-services: read in pieces on several engines, and by one engine alone;
//    the character error rate of each beside the command line's;
//  - 8 one-page requests at once against the same 8 in a row, on a page too short to be
//    split (so "in a row" keeps one engine busy), with the processor time the service used
//    in each: how many cores it had on average tells serialisation from a busy machine;
//  - the real ZROCR on a private X server, driven by X input: its resident memory idle,
//    then a 10-picture batch and a 5-page PDF, wall clock from the start click to the
//    written text file, against the command line on the same pictures in a loop (the PDF
//    drawn to pages by mutool draw first).
// The command line is measured twice on the dense page: as it starts (OpenMP on every
// core) and held to one thread, which is the faster of the two on a busy machine, so the
// batch and the PDF are compared with that. Each ratio prints its goal, which holds on a
// quiet machine.
#include "BenchSupport.h"
#include "ProgramOnScreen.h"
#include "ScribonHarness.h"
#include "ServiceText.h"
#include "TextPicture.h"
#include "platform/codepage.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <thread>

using namespace scribon_test;
using bench::BestOf;
using bench::RunCommand;
using bench::Seconds;
namespace fs = std::filesystem;

namespace {

// On a busy machine the command line's OpenMP threads can spin for many minutes on one
// page, so its time is capped; a capped run prints as the cap.
constexpr int kCommandLineCapSeconds = 120;

std::string CommandLineText(const std::string& picture, bool oneThread) {
  return RunCommand(std::string(oneThread ? "OMP_THREAD_LIMIT=1 " : "") + "timeout " +
                    std::to_string(kCommandLineCapSeconds) + " tesseract '" + picture +
                    "' stdout -l chi_sim+eng 2>/dev/null");
}

// Through the real scribon in a process of its own, as the program's workers call it.
std::string ScribonText(ProgramFolder& program, const std::string& picture) {
  std::string text;
  try {
    for (const auto& call : program.Run(picture, {"GetText_BD"}))
      for (const auto& block : call.blocks) text += AnsiToUtf8(block.text) + "\n";
  } catch (const std::exception& error) {
    std::printf("  scribon failed: %s\n", error.what());
  }
  return text;
}

const char* const kChinese[] = {
    "扫描的文件和拍摄的照片都可以交给程序识别，",  "识别出来的文字按照原来的位置排列在页面上，",
    "表格里的数字和名称会逐行地写进新的文档中，",  "每一页的内容在保存之前都可以再检查一遍，",
    "遇到看不清楚的字，程序会用问号代替并提示，",  "多个文件一起处理时，结果按照列表的顺序保存，",
    "用户也可以只选择页面的一部分进行文字识别，",  "识别完成以后，窗口会显示所用的时间和页数，",
};
const char* const kEnglish[] = {
    "Scanned letters and photographed receipts are read line by line, ",
    "and the recognised words keep the places they had on the page. ",
    "Tables keep their rows, and numbers keep every digit they had, ",
    "so that a page can be checked once more before it is saved. ",
    "Characters that cannot be read are marked for the user to see, ",
    "and a batch of files is written out in the order of the list. ",
    "A part of the page may be chosen and read on its own as well, ",
    "and the window reports the time taken and the pages read. ",
};

// Lines as wide as an A4 page's text at 96 dpi, Chinese and English in turns.
std::vector<std::string> PageLines(int count, int seed) {
  std::vector<std::string> lines;
  for (int i = 0; i < count; ++i) {
    int k = (i + seed) % 8, next = (i + seed + 3) % 8;
    lines.push_back(i % 2 ? std::string(kEnglish[k]) + kEnglish[next] : std::string(kChinese[k]) + kChinese[next]);
  }
  return lines;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) text += line + "\n";
  return text;
}

// Processor seconds the service used during the work, over its wall-clock seconds: the
// cores it had on average.
struct Usage {
  double seconds = 0;
  double cores = 0;
};

Usage Measure(const ServicesProcess& server, const std::function<void()>& work) {
  double before = bench::ProcessorSeconds(server.pid());
  Usage usage;
  usage.seconds = Seconds(work);
  usage.cores = (bench::ProcessorSeconds(server.pid()) - before) / usage.seconds;
  return usage;
}

// "met" or "missed": the goals hold on a quiet machine; the load is printed with every run.
std::string Goal(const char* sign, double goal, bool met) {
  char text[48];
  std::snprintf(text, sizeof text, "goal %s %.1f %s", sign, goal, met ? "met" : "missed");
  return text;
}

// 10 pt is 13.3 pixels at 96 dpi; 44 lines fill an A4 page.
constexpr double kPageFontPixels = 13.3;

void DensePage(const ScratchFolder& scratch, ServicesProcess& server, ProgramFolder& program) {
  auto lines = PageLines(44, 0);
  std::string page = scratch / "a4.png";
  auto drawn = zrocr_pictures::WriteTextPng(lines, kPageFontPixels, page);
  std::string expected = Joined(lines);
  std::printf("dense A4 page, %d x %d, %zu lines:\n", drawn.width, drawn.height, lines.size());
  RecognizeWithService(server, page, 300);  // loads the engines
  Usage split{1e9, 0}, whole{1e9, 0};
  for (int round = 0; round < 2; ++round) {
    Usage now = Measure(server, [&] { ScribonText(program, page); });
    if (now.seconds < split.seconds) split = now;
  }
  server.SetMode("ocr.split", "0");
  whole = Measure(server, [&] { ScribonText(program, page); });
  double wholeError = zrocr_pictures::CharacterErrorRate(expected, RecognizeWithService(server, page, 300));
  server.SetMode("ocr.split", "1");
  double splitError = zrocr_pictures::CharacterErrorRate(expected, RecognizeWithService(server, page, 300));
  double commandLine = BestOf(1, [&] { CommandLineText(page, false); });
  double oneThread = BestOf(1, [&] { CommandLineText(page, true); });
  double commandLineError = zrocr_pictures::CharacterErrorRate(expected, CommandLineText(page, true));
  std::printf("  tesseract command line, one thread: %.2f s (as it starts, OpenMP on every core: %.2f s%s); character "
              "error rate %.1f%%\n", oneThread, commandLine, commandLine >= kCommandLineCapSeconds ? ", capped" : "",
              100 * commandLineError);
  std::printf("  one engine, through scribon and zrocr-services: %.2f s on %.1f cores; ratio %.2f (%s); character error "
              "rate %.1f%%\n", whole.seconds, whole.cores, whole.seconds / oneThread,
              Goal("<=", 1.0, whole.seconds <= oneThread).c_str(), 100 * wholeError);
  std::printf("  split over the engine pool: %.2f s on %.1f cores; ratio %.2f (%s); character error rate %.1f%%\n",
              split.seconds, split.cores, split.seconds / oneThread,
              Goal("<=", 0.2, split.seconds <= 0.2 * oneThread).c_str(), 100 * splitError);
}

void ConcurrentRequests(const ScratchFolder& scratch, const ServicesProcess& server) {
  std::string page = scratch / "short.png";
  zrocr_pictures::WriteTextPng(PageLines(6, 2), 20, page);
  auto atOnce = [&] {
    std::vector<std::future<std::string>> clients;
    for (int i = 0; i < 8; ++i) clients.push_back(std::async(std::launch::async, [&] { return RecognizeWithService(server, page, 300); }));
    for (auto& client : clients) client.get();
  };
  auto inARow = [&] {
    for (int i = 0; i < 8; ++i) RecognizeWithService(server, page, 300);
  };
  atOnce();  // every engine loaded
  // In turns, so that a change in the machine's load touches both alike.
  Usage concurrent{1e9, 0}, serial{1e9, 0};
  for (int round = 0; round < 2; ++round) {
    Usage now = Measure(server, atOnce);
    if (now.seconds < concurrent.seconds) concurrent = now;
    now = Measure(server, inARow);
    if (now.seconds < serial.seconds) serial = now;
  }
  // Without serialisation the ratio follows the cores the machine gave: on a busy machine
  // the at-once run gets only a few of the eight.
  std::printf("8 one-page requests (6 lines, not split; the service has one engine a core): at once %.2f s on %.1f "
              "cores; in a row %.2f s on %.1f cores; in a row / at once %.2f (%s; cores at once / in a row %.2f)\n",
              concurrent.seconds, concurrent.cores, serial.seconds, serial.cores, serial.seconds / concurrent.seconds,
              Goal(">=", 5, serial.seconds >= 5 * concurrent.seconds).c_str(), concurrent.cores / serial.cores);
}

// Waits for the program's text output and returns when it first appeared, or a negative
// figure when it never did.
double SecondsUntilWritten(const std::string& output, std::chrono::steady_clock::time_point started, int limit) {
  bool written = on_screen::RunningProgram::WaitUntil([&] { return fs::exists(output) && fs::file_size(output) > 0; }, limit);
  return written ? std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count() : -1;
}

// The output once it has stopped growing; what the run wrote, not a half-written file.
std::string SettledText(const std::string& output) {
  std::uintmax_t size = 0;
  on_screen::RunningProgram::WaitUntil([&] {
    std::error_code error;
    std::uintmax_t now = fs::file_size(output, error);
    bool settled = !error && now == size;
    size = error ? 0 : now;
    return settled;
  }, 10);
  return fs::exists(output) ? ReadFile(output) : std::string();
}

std::string RunTime(double seconds) {
  if (seconds < 0) return "did not finish";
  char text[32];
  std::snprintf(text, sizeof text, "%.2f s", seconds);
  return text;
}

constexpr int kRunLimitSeconds = 600;

// One line per run through the program: its time against the reference's, and both
// texts' error rates, so that a fast run that read nothing shows as such.
// A run through the program, with the processor seconds the service used in it.
struct ProgramRun {
  double seconds = -1;  // negative: the output never appeared
  double serviceSeconds = 0;
};

// Clicks the start button and waits for the output.
ProgramRun StartAndWait(on_screen::RunningProgram& program, const std::string& output) {
  ProgramRun run;
  double before = bench::ProcessorSeconds(program.services().pid());
  auto started = std::chrono::steady_clock::now();
  program.Click(on_screen::kStart);
  run.seconds = SecondsUntilWritten(output, started, kRunLimitSeconds);
  run.serviceSeconds = bench::ProcessorSeconds(program.services().pid()) - before;
  return run;
}

void PrintRun(on_screen::RunningProgram& program, const std::string& name, const char* what, const char* reference,
              const ProgramRun& ours, double commandLine, double goal, const std::string& expected,
              const std::string& oursText, const std::string& theirsText) {
  if (ours.seconds < 0) program.Screenshot("bench-" + name + "-failed");
  std::printf("%s through ZROCR: %s, the service on %.1f cores; %s, one thread %.2f s; ratio %.2f (%s); character error "
              "rate %.1f%% and %.1f%%\n", what, RunTime(ours.seconds).c_str(),
              ours.seconds > 0 ? ours.serviceSeconds / ours.seconds : 0.0, reference, commandLine,
              ours.seconds / commandLine, Goal("<=", goal, ours.seconds >= 0 && ours.seconds <= goal * commandLine).c_str(),
              100 * zrocr_pictures::CharacterErrorRate(expected, oursText),
              100 * zrocr_pictures::CharacterErrorRate(expected, theirsText));
}

void Batch(const ScratchFolder& scratch, on_screen::RunningProgram& program) {
  std::vector<std::string> pictures;
  fs::create_directory(scratch / "batch");
  for (int i = 0; i < 10; ++i) {
    pictures.push_back(scratch / ("batch/picture" + std::to_string(i) + ".png"));
    zrocr_pictures::WriteTextPng(PageLines(8, i), 20, pictures.back());
  }
  ProgramRun ours;
  if (program.ClickAndWaitForChange(on_screen::HomeTile(on_screen::kBatch)) &&
      program.DropFiles(pictures, on_screen::kStartPageButton)) {
    program.Click(on_screen::kTxtOption);
    ours = StartAndWait(program, scratch / "batch/picture0.txt");
  }
  // The merged text is UTF-8.
  std::string oursText = SettledText(scratch / "batch/picture0.txt"), theirsText, expected;
  double commandLine = Seconds([&] {
    for (const auto& picture : pictures) theirsText += CommandLineText(picture, true);
  });
  for (int i = 0; i < 10; ++i) expected += Joined(PageLines(8, i));
  PrintRun(program, "batch", "10-picture batch (8 lines each)", "tesseract command line in a loop", ours, commandLine,
           0.6, expected, oursText, theirsText);
}

void PdfPages(const ScratchFolder& scratch, on_screen::RunningProgram& program) {
  // Scanned pages: each page a picture of text filling an A4 page at 96 dpi.
  fs::create_directory(scratch / "pdf");
  std::string pdf = scratch / "pdf/five.pdf";
  std::vector<std::string> arguments = {"mutool", "create", "-o", pdf};
  for (int i = 0; i < 5; ++i) {
    std::string picture = scratch / ("scan" + std::to_string(i) + ".png");
    zrocr_pictures::WriteTextPng(PageLines(24, i), kPageFontPixels, picture);
    std::string content = scratch / ("scan" + std::to_string(i) + ".txt");
    std::ofstream(content) << "%%MediaBox 0 0 595 842\n%%Image Scan " << picture << "\nq 595 0 0 842 0 0 cm /Scan Do Q\n";
    arguments.push_back(content);
  }
  std::string command;
  for (const auto& argument : arguments) command += "'" + argument + "' ";
  RunCommand(command);
  ProgramRun ours;
  if (program.ClickAndWaitForChange(on_screen::ModeOption(on_screen::kPdf))) {
    program.Click(on_screen::kStartPageButton);
    if (program.AnswerFileDialog("请选择一个文件", pdf)) {
      program.Click(on_screen::kTxtOption);
      ours = StartAndWait(program, scratch / "pdf/five.txt");
    }
  }
  // The PDF's text holds the pages' texts as recognised: ANSI.
  std::string oursText = AnsiToUtf8(SettledText(scratch / "pdf/five.txt")), theirsText, expected;
  double commandLine = Seconds([&] {
    fs::create_directory(scratch / "theirs");
    RunCommand("mutool draw -q -w 794 -o '" + (scratch / "theirs/p%d.png") + "' '" + pdf + "'");
    for (int page = 1; page <= 5; ++page) theirsText += CommandLineText(scratch / ("theirs/p" + std::to_string(page) + ".png"), true);
  });
  for (int i = 0; i < 5; ++i) expected += Joined(PageLines(24, i));
  PrintRun(program, "pdf", "5-page PDF (24 lines a page)", "mutool draw and tesseract command line in a loop", ours,
           commandLine, 0.3, expected, oursText, theirsText);
}

long ResidentKiB(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

void IdleMemory(on_screen::RunningProgram& program) {
  // Idle: what it holds once start-up work has settled.
  std::this_thread::sleep_for(std::chrono::seconds(3));
  std::printf("ZROCR idle resident memory: %.1f MiB\n", ResidentKiB(program.pid()) / 1024.0);
}

// The services a person's program talks to are running already: every engine loaded.
void WarmUp(const ScratchFolder& scratch, const ServicesProcess& server) {
  std::string page = scratch / "warm.png";
  zrocr_pictures::WriteTextPng(PageLines(6, 1), 20, page);
  std::vector<std::future<std::string>> clients;
  for (unsigned i = 0; i < std::thread::hardware_concurrency(); ++i)
    clients.push_back(std::async(std::launch::async, [&] { return RecognizeWithService(server, page, 300); }));
  for (auto& client : clients) client.get();
}

void ThroughTheProgram(const ScratchFolder& scratch) {
  on_screen::RunningProgram program;
  if (!program.failure().empty()) {
    std::printf("ZROCR through X input: %s\n", program.failure().c_str());
    return;
  }
  IdleMemory(program);
  WarmUp(scratch, program.services());
  Batch(scratch, program);
  PdfPages(scratch, program);
}

}  // namespace

int main() {
  ScratchFolder scratch;
  setenv("TMPDIR", scratch.path().c_str(), 1);
  bench::StartFigureLines();
  {
    ServicesProcess server;
    ProgramFolder program(SettingsFor(server));
    DensePage(scratch, server, program);
    ConcurrentRequests(scratch, server);
  }
  ThroughTheProgram(scratch);
  std::printf("%s\n", bench::MachineLine().c_str());
  return 0;
}
