// Renders a 30-page text PDF and a 10-page scanned PDF to PNG pictures 794
// pixels wide, with the renderer and with `mutool draw -w 794`, and prints the
// time of each as a ratio to mutool's. Best of three runs each.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "PdfFixtures.h"
#include "pdf/MuPDFConvert.h"
#include "platform/win32.h"

using testing_support::TempFolder;
namespace fs = std::filesystem;

namespace {

constexpr int kRuns = 3;

double BestSeconds(const std::function<void(const std::string& folder)>& render) {
  double best = 1e9;
  for (int run = 0; run < kRuns; ++run) {
    TempFolder output;
    auto start = std::chrono::steady_clock::now();
    render(output.Path());
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  return best;
}

// Scanned pages: each page one A4 JPEG at 300 dpi, made by drawing a text page
// with mutool and encoding it with cjpeg.
void WriteScannedPdf(const TempFolder& folder, const std::string& path, int pages) {
  std::string text = folder / "scan-source.pdf";
  testing_support::WriteTextPdf(text, 1);
  testing_support::RunProgram({"/usr/bin/mutool", "draw", "-r", "300", "-F", "pnm", "-o", folder / "scan.ppm", text});
  auto jpeg = testing_support::RunProgram({"/usr/bin/cjpeg", "-quality", "85", "-outfile", folder / "scan.jpg",
                                           folder / "scan.ppm"});
  if (jpeg.exitCode != 0) std::fprintf(stderr, "cjpeg failed: %s\n", jpeg.output.c_str());
  std::vector<std::string> arguments = {"/usr/bin/mutool", "create", "-o", path};
  for (int page = 1; page <= pages; ++page) {
    std::string pageFile = folder / ("scan-page" + std::to_string(page) + ".txt");
    testing_support::WriteFileBytes(pageFile, "%%MediaBox 0 0 595 842\n%%Image Scan " + (folder / "scan.jpg") +
                                                  "\nq 595 0 0 842 0 0 cm /Scan Do Q\n");
    arguments.push_back(pageFile);
  }
  testing_support::RunProgram(arguments);
}

void Compare(const char* name, const std::string& pdf, int pages) {
  double ours = BestSeconds([&](const std::string& folder) {
    int first = 0, last = -1;
    MuPDFConvert renderer;
    if (!renderer.ConvertToPng(testing_support::WideFromUtf8(pdf).c_str(), (folder + "/p").c_str(), &first, &last, nullptr, 0, nullptr) ||
        last != pages)
      std::fprintf(stderr, "%s: the renderer failed\n", name);
  });
  double reference = BestSeconds([&](const std::string& folder) {
    testing_support::RunProgram({"/usr/bin/mutool", "draw", "-q", "-w", "794", "-o", folder + "/p%03d.png", pdf});
  });
  std::printf("%-22s renderer %7.1f ms  mutool draw %7.1f ms  ratio %.2f\n", name, ours * 1000, reference * 1000,
              ours / reference);
}

}  // namespace

int main() {
  TempFolder folder;
  std::string textPdf = folder / "text30.pdf";
  testing_support::WriteTextPdf(textPdf, 30);
  std::string scannedPdf = folder / "scanned10.pdf";
  WriteScannedPdf(folder, scannedPdf, 10);
  std::printf("PDF pages to PNG at 794 pixels wide, best of %d runs (ratio < 1: faster than mutool)\n", kRuns);
  Compare("30-page text PDF", textPdf, 30);
  Compare("10-page scanned PDF", scannedPdf, 10);
  return 0;
}
