// Renders a 30-page text PDF and a 10-page scanned PDF to PNG pictures 794
// pixels wide, with the renderer and with `mutool draw -w 794`, and prints the
// time of each as a ratio to mutool's. Best of five runs each, the two taken in turns.
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "BenchSupport.h"
#include "PdfFixtures.h"
#include "pdf/MuPDFConvert.h"
#include "platform/win32.h"

using testing_support::TempFolder;
namespace fs = std::filesystem;

namespace {

constexpr int kRuns = 5;

// Seconds a rendering into a fresh folder takes; the folder is made and removed
// outside the timing.
std::function<double()> TimedInFreshFolder(const std::function<void(const std::string& folder)>& render) {
  return [render] {
    TempFolder output;
    return bench::Seconds([&] { render(output.Path()); });
  };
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
  const auto best = bench::BestMeasuredInTurns(kRuns, {TimedInFreshFolder([&](const std::string& folder) {
    int first = 0, last = -1;
    MuPDFConvert renderer;
    if (!renderer.ConvertToPng(testing_support::WideFromUtf8(pdf).c_str(), (folder + "/p").c_str(), &first, &last, nullptr, 0, nullptr) ||
        last != pages)
      std::fprintf(stderr, "%s: the renderer failed\n", name);
  }), TimedInFreshFolder([&](const std::string& folder) {
    testing_support::RunProgram({"/usr/bin/mutool", "draw", "-q", "-w", "794", "-o", folder + "/p%03d.png", pdf});
  })});
  const double ours = best[0], reference = best[1];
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
