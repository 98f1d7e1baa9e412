// Runs the single-image road of the main window from its own program folder,
// so that scribon finds settings.ini and webreq.so beside it:
//   main_window_probe PICTURE TYPE(txt|docx)
// or the PDF road with the text output:
//   main_window_probe PDF pdf
// and prints what the window showed, one fact a line.
#include <cstdio>
#include <iostream>

#include "TestWindow.h"

namespace {

int RunPdfRoad(TestWindow& window, const std::wstring& pdf) {
  constexpr wchar_t kList[] = L"list_pdfOcr";
  window.Click(L"btn_pdfocr");
  window.SelectOptionControl(L"opt_txt");
  ::SendMessageW(window.GetHWND(), WM_ADD_FILE, reinterpret_cast<WPARAM>(pdf.c_str()), 0);
  ::SendMessageW(window.GetHWND(), WM_READ_PDF_PAGES, 0, 0);
  window.PumpUntil([&] { return window.RowText(kList, 0, L"filepage") != L"全部"; });
  std::printf("pages %s\n", WideToUtf8(window.RowText(kList, 0, L"filepage")).c_str());
  window.Click(L"btn_startocr");
  const bool ended = window.PumpUntil([&] {
    const std::wstring progress = window.RowText(kList, 0, L"progress_text");
    return window.IsModeIdle(4) && (progress == L"100%" || progress == L"失败");
  });
  std::printf("ended %d\n", ended ? 1 : 0);
  std::printf("progress %s\n", WideToUtf8(window.RowText(kList, 0, L"progress_text")).c_str());
  std::printf("output %s\n", WideToUtf8(window.RowControl(kList, 0, L"btn_openfile")->GetUserData().GetData()).c_str());
  std::printf("usage %d\n", window.UsageCount("FPdfocr"));
  std::printf("busy %d\n", window.Visible(L"gif_conver") ? 1 : 0);
  for (const auto& box : window.boxes) std::printf("box %s\n", WideToUtf8(box.text).c_str());
  std::fflush(stdout);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || !LoadSkinArchive()) return 2;
  TestWindow window;
  if (!window.Create(nullptr, L"ZROCR", WS_OVERLAPPEDWINDOW, 0)) return 3;
  if (std::string(argv[2]) == "pdf") return RunPdfRoad(window, Utf8ToWide(argv[1]));
  window.Click(L"btn_solaocr");
  window.SelectOptionControl(std::string(argv[2]) == "txt" ? L"opt_txt" : L"opt_docx");
  const std::wstring picture = Utf8ToWide(argv[1]);
  ::SendMessageW(window.GetHWND(), WM_ADD_FILE, reinterpret_cast<WPARAM>(picture.c_str()), 0);
  std::printf("page %d\n", window.pages()->GetCurSel());
  window.Click(L"btn_startocr");
  // The worker sets its flag before it stops the busy animation: wait for both.
  const bool ended = window.PumpUntil([&] { return window.IsModeIdle(0) && !window.Visible(L"gif_conver"); });
  std::printf("ended %d\n", ended ? 1 : 0);
  std::printf("usage %d\n", window.UsageCount("FSola"));
  std::printf("shown %d\n", window.singleImageResultShown() ? 1 : 0);
  COcrTextWnd* result = window.resultWindow();
  std::printf("resultwindow %d\n", result && IsWindowVisible(result->GetHWND()) ? 1 : 0);
  std::printf("busy %d\n", window.Visible(L"gif_conver") ? 1 : 0);
  for (const auto& box : window.boxes) std::printf("box %s\n", WideToUtf8(box.text).c_str());
  std::printf("text %s\n", WideToUtf8(window.TextOf(L"ocrtext")).c_str());
  std::fflush(stdout);
  return 0;
}
