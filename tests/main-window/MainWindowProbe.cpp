// Runs the single-image road of the main window from its own program folder,
// so that scribon finds settings.ini and webreq.so beside it:
//   main_window_probe PICTURE TYPE(txt|docx)
// and prints what the window showed, one fact a line.
#include <cstdio>
#include <iostream>

#include "TestWindow.h"

int main(int argc, char** argv) {
  if (argc < 3 || !LoadSkinArchive()) return 2;
  TestWindow window;
  if (!window.Create(nullptr, L"ZROCR", WS_OVERLAPPEDWINDOW, 0)) return 3;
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
