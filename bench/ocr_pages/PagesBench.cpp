// Whole pages on the OCR road, through the real programs, against the tesseract command
// line on the same pictures, in one run:
//  - one dense A4 page (drawn as a PDF page is rendered, 96 dpi) through the real scribon
//    and zrocr-services: read in pieces on several engines, and by one engine alone;
//    the character error rate of each beside the command line's;
//  - 8 one-page requests at once against the same 8 in a row;
//  - a 10-picture batch and a 5-page PDF, wall clock: each picture through scribon as the
//    batch and PDF workers call it (the library calls, not the program's window), the PDF
//    rendered to pages by the same renderer the program uses;
//  - ZROCR's resident memory once its main window is up and idle.
// The command line is measured twice: as it starts (OpenMP on every core) and held to one
// thread, since on a busy machine its threads mostly wait for each other.
#include "ScribonHarness.h"
#include "ServiceText.h"
#include "TextPicture.h"
#include "XvfbSession.h"
#include "pdf/MuPDFConvert.h"
#include "platform/codepage.h"

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <sstream>
#include <thread>

using namespace scribon_test;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

namespace {


double Seconds(const std::function<void()>& work) {
  auto started = Clock::now();
  work();
  return std::chrono::duration<double>(Clock::now() - started).count();
}

double BestOf(int runs, const std::function<void()>& work) {
  double best = 1e9;
  for (int i = 0; i < runs; ++i) best = std::min(best, Seconds(work));
  return best;
}

std::string RunCommand(const std::string& command) {
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return output;
  char buffer[4096];
  size_t read;
  while ((read = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, read);
  pclose(pipe);
  return output;
}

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

// 10 pt is 13.3 pixels at 96 dpi; 44 lines fill an A4 page.
constexpr double kPageFontPixels = 13.3;

void DensePage(const ScratchFolder& scratch, ServicesProcess& server, ProgramFolder& program) {
  auto lines = PageLines(44, 0);
  std::string page = scratch / "a4.png";
  auto drawn = zrocr_pictures::WriteTextPng(lines, kPageFontPixels, page);
  std::string expected = Joined(lines);
  std::printf("dense A4 page, %d x %d, %zu lines:\n", drawn.width, drawn.height, lines.size());
  RecognizeWithService(server, page, 300);  // loads the engines
  double split = BestOf(2, [&] { ScribonText(program, page); });
  server.SetMode("ocr.split", "0");
  double whole = BestOf(1, [&] { ScribonText(program, page); });
  double wholeError = zrocr_pictures::CharacterErrorRate(expected, RecognizeWithService(server, page, 300));
  server.SetMode("ocr.split", "1");
  double splitError = zrocr_pictures::CharacterErrorRate(expected, RecognizeWithService(server, page, 300));
  double commandLine = BestOf(1, [&] { CommandLineText(page, false); });
  double oneThread = BestOf(1, [&] { CommandLineText(page, true); });
  double commandLineError = zrocr_pictures::CharacterErrorRate(expected, CommandLineText(page, true));
  std::printf("  through scribon and zrocr-services, split: %.2f s; one engine: %.2f s; tesseract command line %.2f s%s, "
              "one thread %.2f s\n", split, whole, commandLine, commandLine >= kCommandLineCapSeconds ? " (capped)" : "",
              oneThread);
  std::printf("  ratio split / command line %.2f (one thread %.2f); split / one engine %.2f\n", split / commandLine,
              split / oneThread, split / whole);
  std::printf("  character error rate: split %.1f%%; one engine %.1f%%; command line %.1f%%\n", 100 * splitError,
              100 * wholeError, 100 * commandLineError);
}

void ConcurrentRequests(const ScratchFolder& scratch, const ServicesProcess& server) {
  std::string page = scratch / "short.png";
  zrocr_pictures::WriteTextPng(PageLines(6, 2), 20, page);
  auto atOnce = [&] {
    std::vector<std::future<std::string>> clients;
    for (int i = 0; i < 8; ++i) clients.push_back(std::async(std::launch::async, [&] { return RecognizeWithService(server, page, 300); }));
    for (auto& client : clients) client.get();
  };
  atOnce();  // loads an engine for each
  double concurrent = BestOf(2, atOnce);
  double inARow = BestOf(1, [&] {
    for (int i = 0; i < 8; ++i) RecognizeWithService(server, page, 300);
  });
  std::printf("8 one-page requests (6 lines): at once %.2f s; in a row %.2f s; in a row / at once %.2f\n", concurrent,
              inARow, inARow / concurrent);
}

void Batch(const ScratchFolder& scratch, ProgramFolder& program) {
  std::vector<std::string> pictures;
  for (int i = 0; i < 10; ++i) {
    pictures.push_back(scratch / ("batch" + std::to_string(i) + ".png"));
    zrocr_pictures::WriteTextPng(PageLines(8, i), 20, pictures.back());
  }
  double ours = Seconds([&] {
    for (const auto& picture : pictures) ScribonText(program, picture);
  });
  double commandLine = Seconds([&] {
    for (const auto& picture : pictures) CommandLineText(picture, true);
  });
  std::printf("10-picture batch (8 lines each): scribon and zrocr-services %.2f s; tesseract command line, one thread "
              "%.2f s; ratio %.2f\n", ours, commandLine, ours / commandLine);
}

void PdfPages(const ScratchFolder& scratch, ProgramFolder& program) {
  // Scanned pages: each page a picture of text filling an A4 page at 96 dpi.
  std::vector<std::string> arguments = {"mutool", "create", "-o", scratch / "five.pdf"};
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
  std::string pdf = scratch / "five.pdf";
  double ours = Seconds([&] {
    fs::create_directory(scratch / "ours");
    int first = 0, last = -1;
    MuPDFConvert renderer;
    std::wstring widePdf = Utf8ToWide(pdf);
    renderer.ConvertToPng(widePdf.c_str(), (scratch / "ours/p").c_str(), &first, &last, nullptr, 0, nullptr);
    for (const auto& entry : fs::directory_iterator(scratch / "ours")) ScribonText(program, entry.path().string());
  });
  double commandLine = Seconds([&] {
    fs::create_directory(scratch / "theirs");
    RunCommand("mutool draw -q -w 794 -o '" + (scratch / "theirs/p%d.png") + "' '" + pdf + "'");
    for (const auto& entry : fs::directory_iterator(scratch / "theirs")) CommandLineText(entry.path().string(), true);
  });
  std::printf("5-page PDF (24 lines a page): renderer, scribon and zrocr-services %.2f s; mutool draw and tesseract "
              "command line, one thread %.2f s; ratio %.2f\n", ours, commandLine, ours / commandLine);
}

long ResidentKiB(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

void IdleMemory(const ScratchFolder& scratch, const ServicesProcess& server) {
  xvfb::Session session;
  if (!session.ok()) {
    std::printf("ZROCR idle resident memory: no X server\n");
    return;
  }
  std::string folder = scratch / "program";
  fs::create_directories(folder);
  fs::copy_file(std::string(ZROCR_PROGRAM_DIR) + "/ZROCR", folder + "/ZROCR");
  for (const auto& entry : fs::directory_iterator(ZROCR_PROGRAM_DIR))
    if (entry.path().extension() == ".so") fs::create_symlink(entry.path(), folder + "/" + entry.path().filename().string());
  WriteFile(folder + "/settings.ini", SettingsFor(server));
  for (const char* name : {"tmp", "config", "run"}) fs::create_directory(folder + "/" + name);
  fs::permissions(folder + "/run", fs::perms::owner_all);
  pid_t program = xvfb::Spawn({"env", "TMPDIR=" + folder + "/tmp", "XDG_CONFIG_HOME=" + folder + "/config",
                               "XDG_RUNTIME_DIR=" + folder + "/run", folder + "/ZROCR"}, -1, true);
  std::string found;
  bool shown = xvfb::Run({"timeout", "30", "xdotool", "search", "--sync", "--onlyvisible", "--name", "VelmoraOCR"}, &found) == 0;
  // Idle: what it holds once start-up work has settled.
  std::this_thread::sleep_for(std::chrono::seconds(3));
  long resident = shown ? ResidentKiB(program) : -1;
  kill(program, SIGKILL);
  waitpid(program, nullptr, 0);
  std::printf("ZROCR idle resident memory: %.1f MiB\n", resident / 1024.0);
}

}  // namespace

int main() {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  ScratchFolder scratch;
  setenv("TMPDIR", scratch.path().c_str(), 1);
  std::printf("machine: %u cores, load %s", std::thread::hardware_concurrency(),
              RunCommand("cut -d' ' -f1-3 /proc/loadavg").c_str());
  ServicesProcess server;
  ProgramFolder program(SettingsFor(server));
  DensePage(scratch, server, program);
  ConcurrentRequests(scratch, server);
  Batch(scratch, program);
  PdfPages(scratch, program);
  IdleMemory(scratch, server);
  return 0;
}
