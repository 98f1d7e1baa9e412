// The history window over a main.ini that a long use has grown: 200,000 capture records
// (some 19 MB), against the same window over 20 records, run headless in this process.
// Figures: the time from asking for the window to its first paint (the best of three,
// and the first, on a fresh heap), the memory it takes beyond what the process held
// before, a look-up of another section of the file and the write probe as the service
// client makes them at every start, and the write of a record's count as each
// recognition makes it. Targets: the large history opens within a second and within
// 100 MB more memory.
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "HistoryWnd.h"
#include "platform/codepage.h"
#include "platform/win32.h"

namespace fs = std::filesystem;

namespace {

constexpr int kRuns = 3;
constexpr int kLargeHistory = 200000, kReferenceHistory = 20;

// Handles what is queued, a few rounds, so that layouts and paints have run.
void Settle() {
  for (int round = 0; round < 5; ++round) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
}

// A main.ini as the program writes it, with the service client's sections around the
// capture history.
std::wstring WriteMainIni(const fs::path& folder, int records) {
  const fs::path path = folder / ("main-" + std::to_string(records) + ".ini");
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << "[uinfo]\r\nqq=10001\r\n[info]\r\npackdt=1.0.0\r\n[CaptureOcr]\r\nCount=" << records << "\r\n";
  for (int i = 1; i <= records; ++i) {
    const std::wstring record = L"2026-12-" + std::to_wstring(1 + i % 28) + L",/tmp/zrocr-1000/" +
                                std::to_wstring(20261201000000LL + i) + L".jpg,/home/用户/桌面/截图结果/" +
                                std::to_wstring(20261201000000LL + i) + L".txt";
    file << i << "=" << WideToAnsi(record) << "\r\n";
  }
  file << "[test]\r\ntest=0\r\n";
  return Utf8ToWide(path.string());
}

struct Figures {
  double seconds = 0;
  double megabytes = 0;
  std::wstring lastShown;
};

Figures OpenHistory(const std::wstring& ini) {
  Settle();
  const double before = bench::StatusMegabytes("VmRSS");
  std::ofstream("/proc/self/clear_refs") << "5";  // the peak starts again from here
  Figures figures;
  auto window = std::make_unique<CHistoryWnd>(2, ini);
  HWND handle = nullptr;
  figures.seconds = bench::Seconds([&] {
    handle = window->Create(nullptr, L"", WS_POPUP | WS_VISIBLE, WS_EX_TOOLWINDOW, 0, 0, 350, 300);
    UpdateWindow(handle);
    Settle();
  });
  figures.megabytes = bench::StatusMegabytes("VmHWM") - before;
  // The end of the history is there to scroll to.
  if (DuiLib::CControlUI* list = window->GetPaintManager()->FindControl(L"list_history")) {
    auto* rows = static_cast<DuiLib::CListUI*>(list);
    rows->SetScrollPos(SIZE{0, rows->GetScrollRange().cy});
    Settle();
    if (rows->GetCount() > 0) {
      DuiLib::CControlUI* last = rows->GetItemAt(rows->GetCount() - 1);
      if (DuiLib::CControlUI* input = window->GetPaintManager()->FindSubControlByName(last, L"infile"))
        figures.lastShown = input->GetUserData().GetData();
    }
  }
  DestroyWindow(handle);
  Settle();
  return figures;
}

}  // namespace

int main() {
  bench::StartFigureLines();
  setenv("ZROCR_HEADLESS", "1", 1);
  unsetenv("DISPLAY");
  std::ifstream skin(ZROCR_SKIN_ARCHIVE, std::ios::binary);
  static const std::vector<char> bytes((std::istreambuf_iterator<char>(skin)), {});
  if (bytes.empty() || !DuiLib::CPaintManagerUI::SetResourceZip(bytes.data(), static_cast<unsigned>(bytes.size()))) {
    std::printf("no skin archive at %s\n", ZROCR_SKIN_ARCHIVE);
    return 2;
  }
  const fs::path folder = fs::temp_directory_path() / ("history-bench-" + std::to_string(getpid()));
  fs::create_directories(folder);
  const std::wstring large = WriteMainIni(folder, kLargeHistory), reference = WriteMainIni(folder, kReferenceHistory);
  std::printf("main.ini of %d records: %.1f MB; reference of %d records\n", kLargeHistory,
              fs::file_size(WideToUtf8(large)) / 1048576.0, kReferenceHistory);

  Figures best[2];
  double firstSeconds[2] = {0, 0};
  for (int run = 0; run < kRuns; ++run) {
    const std::wstring* files[] = {&reference, &large};
    for (int i = 0; i < 2; ++i) {
      const Figures figures = OpenHistory(*files[i]);
      if (run == 0) firstSeconds[i] = figures.seconds;
      if (run == 0 || figures.seconds < best[i].seconds) best[i].seconds = figures.seconds;
      // Memory freed by one run stays with the process for the next: its first run counts.
      if (run == 0 || figures.megabytes > best[i].megabytes) best[i].megabytes = figures.megabytes;
      best[i].lastShown = figures.lastShown;
    }
  }
  std::printf("best time of %d runs each, memory of the first\n", kRuns);
  std::printf("history of %6d records (reference)  opened in %7.1f ms, %6.1f MB more\n", kReferenceHistory,
              best[0].seconds * 1000, best[0].megabytes);
  std::printf("history of %6d records              opened in %7.1f ms, %6.1f MB more\n", kLargeHistory,
              best[1].seconds * 1000, best[1].megabytes);
  std::printf("large against reference: opening %.1f x (target: under 1 s), memory %+.1f MB (target: under 100 MB)\n",
              best[1].seconds / best[0].seconds, best[1].megabytes);
  std::printf("first opening of each, on a fresh heap: %.1f ms and %.1f ms\n", firstSeconds[0] * 1000,
              firstSeconds[1] * 1000);
  const bool endShown = best[1].lastShown.find(std::to_wstring(20261201000000LL + kLargeHistory)) != std::wstring::npos;
  std::printf("scrolled to the end, the last row shows the last record: %s\n", endShown ? "yes" : "no");

  // The service client reads its own key from the same file at every start.
  char value[64];
  const std::vector<double> lookUps = bench::BestInTurns(
      kRuns, {[&] { GetPrivateProfileStringA("uinfo", "qq", "", value, sizeof value, WideToUtf8(reference).c_str()); },
              [&] { GetPrivateProfileStringA("uinfo", "qq", "", value, sizeof value, WideToUtf8(large).c_str()); }});
  std::printf("a key of another section: %.2f ms against %.2f ms (%.1f x)\n", lookUps[1] * 1000, lookUps[0] * 1000,
              lookUps[1] / lookUps[0]);
  const std::vector<double> probes = bench::BestInTurns(
      kRuns, {[&] { WritePrivateProfileStringA("test", "test", "0", WideToUtf8(reference).c_str()); },
              [&] { WritePrivateProfileStringA("test", "test", "0", WideToUtf8(large).c_str()); }});
  std::printf("the start's write probe, a value that stands: %.2f ms against %.2f ms (%.1f x)\n", probes[1] * 1000,
              probes[0] * 1000, probes[1] / probes[0]);

  // Each recognition appends a record: the file is written whole again.
  int written = 0;
  const std::vector<double> appends = bench::BestInTurns(kRuns, {[&] {
    WritePrivateProfileStringA("CaptureOcr", "Count", std::to_string(++written).c_str(), WideToUtf8(reference).c_str());
  }, [&] {
    WritePrivateProfileStringA("CaptureOcr", "Count", std::to_string(++written).c_str(), WideToUtf8(large).c_str());
  }});
  std::printf("a record's count written: %.2f ms against %.2f ms (%.1f x)\n", appends[1] * 1000, appends[0] * 1000,
              appends[1] / appends[0]);

  std::error_code ignored;
  fs::remove_all(folder, ignored);
  return firstSeconds[1] < 1.0 && best[1].megabytes < 100 && endShown ? 0 : 1;
}
