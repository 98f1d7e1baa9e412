// The PDF page renderer on PDFs made by the test.
#include <gtest/gtest.h>
#include <log4cplus/appender.h>
#include <log4cplus/logger.h>
#include <log4cplus/spi/loggingevent.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include "PdfFixtures.h"
#include "pdf/MuPDFConvert.h"
#include "platform/win32.h"
#include "workflow/PageFileName.h"

using testing_support::TempFolder;
namespace fs = std::filesystem;

namespace {

using testing_support::WideFromUtf8;

// Both stay 0 when a file is missing or is no PNG, so a size check fails instead of reading
// rubbish.
struct PngSize {
  unsigned width = 0, height = 0;
};

PngSize SizeOfPng(const std::string& path) {
  std::string bytes = testing_support::ReadFileBytes(path);
  // The 8-byte signature, with "PNG" from its second byte, is followed by the header chunk: 4
  // bytes of length, 4 of type, then the width at 16 and the height at 20. That takes 24 bytes.
  if (bytes.size() < 24 || bytes.compare(1, 3, "PNG") != 0) return {};
  // Reads four bytes, highest first: 00 00 03 1A is 794. The casts to unsigned char keep a byte of
  // 0x80 or more from being extended with its sign.
  auto big = [&](size_t at) {
    return (unsigned char)bytes[at] << 24 | (unsigned char)bytes[at + 1] << 16 | (unsigned char)bytes[at + 2] << 8 |
           (unsigned char)bytes[at + 3];
  };
  return {static_cast<unsigned>(big(16)), static_cast<unsigned>(big(20))};
}

std::vector<std::string> FilesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  // A directory iterator gives no fixed order, so the names are sorted before they are compared
  // with a list.
  std::sort(names.begin(), names.end());
  return names;
}

// A message-only window that collects the progress messages posted to it.
class ProgressWindow {
 public:
  ProgressWindow() {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.lpszClassName = L"RendererProgressTest";
    RegisterClassW(&windowClass);
    handle_ = CreateWindowExW(0, L"RendererProgressTest", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  }
  ~ProgressWindow() { DestroyWindow(handle_); }
  HWND Handle() const { return handle_; }

  // (tag, value) of every progress message queued so far, in order.
  std::vector<std::pair<WPARAM, LPARAM>> Take() {
    std::vector<std::pair<WPARAM, LPARAM>> messages;
    MSG message{};
    // PeekMessageW returns at once when nothing is queued, so the loop ends without blocking.
    // PM_REMOVE empties the queue, and the next range starts with its own messages only.
    while (PeekMessageW(&message, handle_, WM_PDF_PROGRESS, WM_PDF_PROGRESS, PM_REMOVE))
      messages.emplace_back(message.wParam, message.lParam);
    return messages;
  }

 private:
  HWND handle_ = nullptr;
};

// Keeps what reaches the root logger, where the program's log configuration
// would put its file appender.
class RecordingAppender : public log4cplus::Appender {
 public:
  std::vector<std::string> messages;
  // log4cplus wants this call in the destructor of the most derived appender, because the base
  // destructor can no longer reach the overridden close().
  ~RecordingAppender() override { destructorImpl(); }
  void close() override {}

 protected:
  void append(const log4cplus::spi::InternalLoggingEvent& event) override { messages.push_back(event.getMessage()); }
};

TEST(MuPDFConvert, MuPdfMessagesGoToTheLogNotToStderr) {
  TempFolder folder;
  testing_support::WriteGarbagePdf(folder / "garbage.pdf");
  auto* recorder = new RecordingAppender;
  // The shared pointer owns the recorder from here on. It outlives removeAppender, so the raw
  // pointer can still be read in the checks at the end.
  log4cplus::SharedAppenderPtr appender(recorder);
  log4cplus::Logger::getRoot().addAppender(appender);

  std::fflush(stderr);
  // Descriptor 2 itself is redirected, which also catches text that a C library writes to stderr.
  // The copy made by dup is what puts it back later.
  int savedStderr = dup(2);
  FILE* captured = std::fopen((folder / "stderr.txt").c_str(), "w");
  dup2(fileno(captured), 2);
  MuPDFConvert renderer;
  int count = renderer.GetPageCount(WideFromUtf8(folder / "garbage.pdf").c_str());
  // Flushed before the switch back, so that text still in the buffer lands in the captured file
  // and not on the real stderr.
  std::fflush(stderr);
  dup2(savedStderr, 2);
  close(savedStderr);
  std::fclose(captured);
  log4cplus::Logger::getRoot().removeAppender(appender);

  EXPECT_EQ(count, -1);
  EXPECT_EQ(testing_support::ReadFileBytes(folder / "stderr.txt"), "");
  ASSERT_FALSE(recorder->messages.empty());
  // Searching backwards from position 0 can match only at the start, so this tests for the prefix.
  EXPECT_EQ(recorder->messages.front().rfind("MuPDF: ", 0), 0u) << recorder->messages.front();
}

TEST(MuPDFConvert, PageCountAnswers) {
  TempFolder folder;
  testing_support::WriteTextPdf(folder / "three.pdf", 3);
  testing_support::WriteEncryptedPdf(folder / "locked.pdf", 2, "pw");
  testing_support::WriteGarbagePdf(folder / "garbage.pdf");
  // A locked document answers 0 and an unreadable or missing one -1, so callers can tell the two
  // apart.
  const std::pair<const char*, int> cases[] = {
      {"three.pdf", 3}, {"locked.pdf", 0}, {"garbage.pdf", -1}, {"missing.pdf", -1}};
  for (auto [name, expected] : cases) {
    MuPDFConvert renderer;
    EXPECT_EQ(renderer.GetPageCount(WideFromUtf8(folder / name).c_str()), expected) << name;
  }
}

// One call of ConvertToPng and its results. The renderer changes both ends of the range through
// the pointers it is given.
struct RangeCase {
  int first, last;                 // asked for
  int firstAfter, lastAfter;       // as the renderer leaves them
  std::vector<std::string> files;  // pictures written
  std::vector<LPARAM> progress;
};

TEST(MuPDFConvert, RendersARangeToNumberedPicturesOfThePageWidth) {
  // The start is left out and the end included: 1, 3 draws pages 2 and 3. An end of -1 means the
  // last page and comes back as 3. An empty range is no error: the call still succeeds, with no
  // pictures and no messages. Progress is one value for each page, matching index * 50 / pages in
  // whole numbers: 0, 16, 33 for three pages.
  const RangeCase cases[] = {
      {1, 3, 1, 3, {"p_002.png", "p_003.png"}, {0, 25}},
      {0, -1, 0, 3, {"p_001.png", "p_002.png", "p_003.png"}, {0, 16, 33}},
      {1, 9, 1, 3, {"p_002.png", "p_003.png"}, {0, 25}},  // the end lowered to the page count
      {5, 9, 5, 3, {}, {}},                                // starts after the last page
      {2, 2, 2, 2, {}, {}},
  };
  TempFolder pdfFolder;
  std::string pdf = pdfFolder / "three pages.pdf";
  testing_support::WriteTextPdf(pdf, 3);
  ProgressWindow window;
  for (const RangeCase& range : cases) {
    TempFolder output;
    int first = range.first, last = range.last;
    MuPDFConvert renderer;
    ASSERT_TRUE(renderer.ConvertToPng(WideFromUtf8(pdf).c_str(), (output / "p_").c_str(), &first, &last, window.Handle(), 7,
                                      nullptr));
    EXPECT_EQ(first, range.firstAfter);
    EXPECT_EQ(last, range.lastAfter);
    EXPECT_EQ(FilesIn(output.Path()), range.files);
    for (const std::string& name : range.files) {
      PngSize size = SizeOfPng(output / name);
      // The page is scaled to a width of 794, and the height follows: 842 * 794 / 595 = 1123.6,
      // rounded to 1124.
      EXPECT_EQ(size.width, 794u) << name;
      EXPECT_EQ(size.height, 1124u) << name;  // A4 at the same scale
    }
    std::vector<std::pair<WPARAM, LPARAM>> expected;
    // The 7 passed to ConvertToPng comes back as the tag in wParam of each message.
    for (LPARAM value : range.progress) expected.emplace_back(7, value);
    EXPECT_EQ(window.Take(), expected) << range.first << "-" << range.last;
  }
}

TEST(MuPDFConvert, RecordsOnSeveralThreadsRenderAtTheSameTime) {
  TempFolder folder;
  std::string pdf = folder / "three.pdf";
  testing_support::WriteTextPdf(pdf, 3);
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      std::string prefix = folder / ("t" + std::to_string(t) + "_");
      for (int round = 0; round < 3; ++round) {
        // Set again in each round, because ConvertToPng writes the real end over the -1.
        int first = 0, last = -1;
        // Each round has renderers of its own. The threads share just the source PDF and the
        // atomic failure count, and the thread number in the prefix keeps their pictures apart.
        MuPDFConvert counter, renderer;
        if (counter.GetPageCount(WideFromUtf8(pdf).c_str()) != 3 ||
            !renderer.ConvertToPng(WideFromUtf8(pdf).c_str(), prefix.c_str(), &first, &last, nullptr, 0, nullptr))
          ++failures;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(failures, 0);
  EXPECT_EQ(SizeOfPng(folder / "t3_003.png").width, 794u);
}

TEST(MuPDFConvert, EncryptedDocumentRendersOnlyWithItsPassword) {
  TempFolder pdfFolder;
  std::string pdf = pdfFolder / "locked.pdf";
  testing_support::WriteEncryptedPdf(pdf, 2, "right");
  // No password, a wrong one and an empty one are all refused, and a refusal must leave no picture
  // behind.
  const std::pair<const char*, bool> cases[] = {{nullptr, false}, {"wrong", false}, {"", false}, {"right", true}};
  for (auto [password, renders] : cases) {
    TempFolder output;
    int first = 0, last = -1;
    MuPDFConvert renderer;
    EXPECT_EQ(renderer.ConvertToPng(WideFromUtf8(pdf).c_str(), (output / "p").c_str(), &first, &last, nullptr, 0, password),
              renders);
    EXPECT_EQ(FilesIn(output.Path()).size(), renders ? 2u : 0u) << (password ? password : "(none)");
  }
}

TEST(MuPDFConvert, UnreadableDocumentRendersNothing) {
  TempFolder folder;
  testing_support::WriteGarbagePdf(folder / "garbage.pdf");
  int first = 0, last = -1;
  MuPDFConvert renderer;
  EXPECT_FALSE(renderer.ConvertToPng(WideFromUtf8(folder / "garbage.pdf").c_str(), (folder / "p").c_str(), &first, &last,
                                     nullptr, 0, nullptr));
  // The prefix lies in the same folder as the source, so a stray picture would show up in this
  // list.
  EXPECT_EQ(FilesIn(folder.Path()), std::vector<std::string>{"garbage.pdf"});
}

TEST(MuPDFConvert, PrefixIsNotCutAndIsReadInTheAnsiCodePage) {
  TempFolder pdfFolder;
  std::string pdf = pdfFolder / "one.pdf";
  testing_support::WriteTextPdf(pdf, 1);
  TempFolder output;
  // Past the old 1024-byte buffer: folders of 200 bytes each, then a Chinese name.
  std::string folder = output.Path();
  while (folder.size() < 1100) folder += "/" + std::string(200, 'd');
  // Each added part is 201 bytes with its slash. The single names stay within the usual limit of
  // 255 bytes while the whole path passes 1100.
  fs::create_directories(folder);
  std::string prefix = folder + "/页面_";
  int first = 0, last = -1;
  MuPDFConvert renderer;
  // The prefix goes in as ANSI text but the picture is looked up by its UTF-8 name, so the
  // renderer must convert the prefix without loss.
  ASSERT_TRUE(renderer.ConvertToPng(WideFromUtf8(pdf).c_str(), testing_support::AnsiFromUtf8(prefix).c_str(), &first, &last, nullptr, 0, nullptr));
  EXPECT_EQ(SizeOfPng(prefix + "001.png").width, 794u);
}

TEST(MuPDFConvert, ZeroSizePageIsDrawnAtTheDefaultPageSize) {
  // MuPDF gives a page without area a default box, so the page still draws.
  TempFolder folder;
  testing_support::WriteZeroSizePagePdf(folder / "zero.pdf");
  int first = 0, last = -1;
  MuPDFConvert renderer;
  ASSERT_TRUE(renderer.ConvertToPng(WideFromUtf8(folder / "zero.pdf").c_str(), (folder / "z").c_str(), &first, &last, nullptr,
                                    0, nullptr));
  EXPECT_EQ(SizeOfPng(folder / "z001.png").width, 794u);
}

TEST(MuPDFConvert, PageWithoutWidthHasNoZoom) {
  float zoom = 0;
  // The width is a divisor, so zero and negative widths are refused. For 595 the zoom is 794 /
  // 595, about 1.334.
  EXPECT_FALSE(PageZoom(72.0f, 0.0f, zoom));
  EXPECT_FALSE(PageZoom(72.0f, -3.0f, zoom));
  ASSERT_TRUE(PageZoom(72.0f, 595.0f, zoom));
  EXPECT_FLOAT_EQ(zoom, 794.0f / 595.0f);
}

TEST(MuPDFConvert, PageFileNamesHaveThreeDigitsAtLeast) {
  // Three digits are a minimum and not a cut: 12 is padded to 012, while 1234 keeps all four.
  const std::pair<int, const char*> cases[] = {{1, "x001.png"}, {12, "x012.png"}, {123, "x123.png"}, {1234, "x1234.png"}};
  for (auto [number, name] : cases) EXPECT_EQ(PageFileName("x", number, ".png"), name);
}

}  // namespace
