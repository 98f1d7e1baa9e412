// The result text control holding a reply of 75,000 lines (3 MB), as a recognition of
// a dense document gives it: the time of setting it, and of each repaint while it is
// scrolled from top to bottom, against the same control holding 30 lines. The target:
// every repaint of the long result under 50 ms.
#include <cairo.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "DuiLib/UIlib.h"
#include "platform/cairo_dc.h"
#include "platform/win32.h"

using namespace DuiLib;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kRuns = 5;

double Milliseconds(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

std::wstring Reply(int lines) {
  std::wstring text;
  for (int line = 0; line < lines; ++line)
    text += L"第" + std::to_wstring(line) + L"行：识别结果的文字，含有 recognised words 与数字 12345\r\n";
  return text;
}

struct Figures {
  double set = 0;
  double slowestPaint = 0;
  double meanPaint = 0;
};

// The control as the main window has it: 560 x 400, word wrap, a scroll bar.
Figures Measure(const std::wstring& reply) {
  CPaintManagerUI manager;
  CDialogBuilder builder;
  CControlUI* root = builder.Create(
      L"<VerticalLayout><RichEdit name='ocrtext' vscrollbar='true' wordwrap='true' readonly='true'/></VerticalLayout>",
      nullptr, nullptr, &manager);
  manager.AttachDialog(root);
  manager.LayoutRoot(RECT{0, 0, 560, 400});
  auto* edit = static_cast<CRichEditUI*>(manager.FindControl(L"ocrtext")->GetInterface(L"RichEdit"));
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 560, 400);
  cairo_t* cr = cairo_create(surface);
  HDC dc = CreateDcForCairo(cr);

  Figures figures;
  Clock::time_point start = Clock::now();
  edit->SetText(reply.c_str());
  manager.Paint(dc, RECT{0, 0, 560, 400});
  figures.set = Milliseconds(start);
  constexpr int kSteps = 40;
  double total = 0;
  for (int step = 0; step <= kSteps; ++step) {
    SIZE position{0, static_cast<LONG>(static_cast<long long>(edit->GetScrollRange().cy) * step / kSteps)};
    edit->SetScrollPos(position);
    start = Clock::now();
    manager.Paint(dc, RECT{0, 0, 560, 400});
    const double paint = Milliseconds(start);
    figures.slowestPaint = std::max(figures.slowestPaint, paint);
    total += paint;
  }
  figures.meanPaint = total / (kSteps + 1);
  DeleteDC(dc);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  return figures;
}

}  // namespace

int main() {
  const std::wstring shortReply = Reply(30), longReply = Reply(75000);
  // Each figure is the best of its runs, the two replies measured in turns.
  constexpr double Figures::*kFigures[] = {&Figures::set, &Figures::meanPaint, &Figures::slowestPaint};
  std::vector<std::function<double()>> measures;
  for (const std::wstring* reply : {&shortReply, &longReply})
    for (double Figures::*figure : kFigures) measures.push_back([reply, figure] { return Measure(*reply).*figure; });
  const std::vector<double> best = bench::BestMeasuredInTurns(kRuns, measures);
  const Figures reference{best[0], best[2], best[1]}, measured{best[3], best[5], best[4]};
  std::printf("best of %d runs each\n", kRuns);
  std::printf("reply of %zu characters (reference)  set and shown %7.1f ms, repaint mean %6.2f ms, slowest %6.2f ms\n",
              shortReply.size(), reference.set, reference.meanPaint, reference.slowestPaint);
  std::printf("reply of %zu characters           set and shown %7.1f ms, repaint mean %6.2f ms, slowest %6.2f ms\n",
              longReply.size(), measured.set, measured.meanPaint, measured.slowestPaint);
  std::printf("long against reference: set %.1f x, mean repaint %.2f x, slowest repaint %.2f x (target: under 50 ms)\n",
              measured.set / reference.set, measured.meanPaint / reference.meanPaint,
              measured.slowestPaint / reference.slowestPaint);
  return measured.slowestPaint < 50 ? 0 : 1;
}
