// Runs the single-image road of the main window from its own program folder,
// so that scribon finds settings.ini and webreq.so beside it:
//   main_window_probe PICTURE TYPE(txt|docx)
// or the PDF road with the text output:
//   main_window_probe PDF pdf
// or the batch (merged, txt) or card (bank card) road over a list of pictures,
// the first one offered twice, with the window shown and a screenshot taken, and then
// run a second time:
//   main_window_probe batch|card SCREENSHOT.png SCREENSHOT_SCRIPT PICTURE...
// and prints what the window showed, one fact a line.
#include <chrono>
#include <cstdio>
#include <cstdlib>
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

int RunListRoad(TestWindow& window, bool cards, const std::string& shot, const std::string& script,
                const std::vector<std::wstring>& pictures) {
  const wchar_t* list = cards ? L"list_InvoiceOcr" : L"list_BatchocrOrInvoice";
  window.ShowWindow(true, true);
  window.CenterWindow();
  // Cards are reached from the batch, whose merge option must not stay on show.
  window.Click(L"btn_batchocr");
  if (cards) window.Click(L"opt_invoiceocr");
  std::string mergeShown = window.Visible(L"HorOut1") ? "1" : "0";
  // The rows are painted before the screen is taken.
  auto screenshot = [&](const std::string& path) {
    const auto painted = std::chrono::steady_clock::now() + std::chrono::milliseconds(700);
    window.PumpUntil([&] { return std::chrono::steady_clock::now() >= painted; });
    std::fflush(stdout);
    return std::system(("/usr/bin/python3 '" + script + "' '" + path + "'").c_str());
  };
  if (cards) {
    window.Click(L"btn_bankcard");
    mergeShown += window.Visible(L"HorOut1") ? "1" : "0";
    std::printf("kindscreenshot %d\n", screenshot(shot.substr(0, shot.size() - 4) + "-kind.png"));
  } else {
    window.SelectOptionControl(L"opt_txt");
  }
  for (const std::wstring& picture : pictures)
    ::SendMessageW(window.GetHWND(), WM_ADD_FILE, reinterpret_cast<WPARAM>(picture.c_str()), 0);
  ::SendMessageW(window.GetHWND(), WM_ADD_FILE, reinterpret_cast<WPARAM>(pictures[0].c_str()), 0);
  auto* rows = static_cast<DuiLib::CListUI*>(window.Find(list));
  std::printf("rows %d\n", rows->GetCount());
  mergeShown += window.Visible(L"HorOut1") ? "1" : "0";
  // On the kind and list pages for cards; on the start and list pages for the batch.
  std::printf("mergeshown %s\n", mergeShown.c_str());
  window.Click(L"btn_startocr");
  const int mode = cards ? kInvoiceOcr : kBatchOcr;
  const bool ended = window.PumpUntil([&] { return window.IsModeIdle(mode) && !window.Visible(L"gif_conver"); });
  std::printf("ended %d\n", ended ? 1 : 0);
  for (int row = 0; row < rows->GetCount(); ++row)
    std::printf("row %d %s\n", row, WideToUtf8(window.RowText(list, row, L"progress_text")).c_str());
  std::printf("output %s\n", WideToUtf8(window.RowControl(list, 0, L"btn_openfile")->GetUserData().GetData()).c_str());
  // The row marked after the run and the text on show belong to the same picture.
  // (The view ends its lines as it likes, and keeps no line break after the last.)
  auto lines = [](const std::wstring& text) {
    std::wstring joined;
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n') continue;
      joined += text[i] == L'\r' ? L'\n' : text[i];
    }
    while (!joined.empty() && joined.back() == L'\n') joined.pop_back();
    return joined;
  };
  const int selected = rows->GetCurSel();
  DuiLib::CControlUI* selectedText = window.RowControl(list, selected, L"progress_text");
  const std::wstring rowText = selectedText ? lines(selectedText->GetUserData().GetData()) : L"";
  std::printf("selected %d\n", selected);
  std::printf("agrees %d\n",
              !rowText.empty() && lines(window.TextOf(cards ? L"Invoice_ocrtext" : L"Batch_ocrtext")) == rowText ? 1 : 0);
  rows->SelectItem(0);
  const std::wstring shown = window.TextOf(cards ? L"Invoice_ocrtext" : L"Batch_ocrtext");
  std::printf("text %s\n", WideToUtf8(shown.substr(0, shown.find(L'\r'))).c_str());
  std::printf("usage %d\n", window.UsageCount(cards ? "FInv2" : "FBatch"));
  std::printf("screenshot %d\n", screenshot(shot));
  // A second run over the same rows: as it starts, before the worker reaches any
  // row, every row waits, with no text or output of the first run left on it.
  window.Click(L"btn_startocr");
  std::string again, leftOver;
  for (int row = 0; row < rows->GetCount(); ++row) {
    again += (row ? "|" : "") + WideToUtf8(window.RowText(list, row, L"progress_text"));
    if (!window.RowControl(list, row, L"progress_text")->GetUserData().IsEmpty() ||
        !window.RowControl(list, row, L"btn_openfile")->GetUserData().IsEmpty())
      leftOver += std::to_string(row);
  }
  std::printf("again %s\n", again.c_str());
  std::printf("leftover %s\n", leftOver.empty() ? "none" : leftOver.c_str());
  const bool endedAgain = window.PumpUntil([&] { return window.IsModeIdle(mode) && !window.Visible(L"gif_conver"); });
  std::printf("endedagain %d\n", endedAgain ? 1 : 0);
  std::fflush(stdout);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || !LoadSkinArchive()) return 2;
  TestWindow window;
  if (!window.Create(nullptr, L"ZROCR", WS_OVERLAPPEDWINDOW, 0)) return 3;
  const std::string road = argv[1];
  if ((road == "batch" || road == "card") && argc >= 5) {
    std::vector<std::wstring> pictures;
    for (int i = 4; i < argc; ++i) pictures.push_back(Utf8ToWide(argv[i]));
    return RunListRoad(window, road == "card", argv[2], argv[3], pictures);
  }
  if (std::string(argv[2]) == "pdf") return RunPdfRoad(window, Utf8ToWide(argv[1]));
  // The result window shows only over a main window that is itself shown.
  window.ShowWindow(true, true);
  window.Click(L"btn_solaocr");
  window.SelectOptionControl(std::string(argv[2]) == "txt" ? L"opt_txt" : L"opt_docx");
  const std::wstring picture = Utf8ToWide(argv[1]);
  ::SendMessageW(window.GetHWND(), WM_ADD_FILE, reinterpret_cast<WPARAM>(picture.c_str()), 0);
  window.WaitForPicture();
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
  // Back into the mode from another one: the picture comes back with its blocks.
  window.Click(L"opt_batchocr");
  window.Click(L"opt_solaocr");
  std::printf("blocksagain %d\n", result && !result->JoinedRowTexts().empty() ? 1 : 0);
  std::fflush(stdout);
  return 0;
}
