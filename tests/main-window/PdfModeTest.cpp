// PDF mode of the main window without a display: the list rows, the
// page-count reader, the page-range dialog's messages and a run whose files
// cannot be drawn, driven by drops, clicks and sent messages.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>

#include "PdfFixtures.h"
#include "TestWindow.h"
#include "workflow/TempPlaces.h"

namespace {

using testing_support::TempFolder;
using testing_support::WideFromUtf8;
using testing_support::WriteTextPdf;

constexpr wchar_t kList[] = L"list_pdfOcr";

class PdfMode : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { unsetenv("DISPLAY"); }

  void SetUp() override {
    // Docwright is not started: the re-saved copies the tests need are put in the cache beforehand.
    SetProcessStartRecorderForTesting([](const ProcessStartRequest&) { return false; });
    ASSERT_TRUE(LoadSkinArchive());
    window = std::make_unique<TestWindow>();
    ASSERT_TRUE(window->Create(nullptr, L"ZROCR", WS_OVERLAPPEDWINDOW, 0));
    window->Click(L"btn_pdfocr");
  }
  void TearDown() override {
    if (window && IsWindow(window->GetHWND())) DestroyWindow(window->GetHWND());
    window.reset();  // waits for the PDF threads
    SetProcessStartRecorderForTesting(nullptr);
    std::error_code ignored;
    for (const std::string& copy : cachedCopies) std::filesystem::remove(copy, ignored);
  }
  void Drop(const std::vector<std::string>& paths) {
    ::SendMessageW(window->GetHWND(), WM_DROPFILES, reinterpret_cast<WPARAM>(CreateDropFiles(paths, POINT{10, 10})), 0);
  }
  // A PDF of the pages, with its re-saved copy already in the program's cache.
  std::string CachedPdf(const std::string& name, int pages) {
    const std::string path = sources / name;
    WriteTextPdf(path, pages);
    // A comment after the end makes the bytes, and so the cache name, this file's own:
    // tests running at the same time never share a cached copy.
    std::ofstream(path, std::ios::binary | std::ios::app) << "% " << sources.Path() << "/" << name << "\n";
    const std::string cache = WideToUtf8(GetMD5_SaveFilePath(GetProgramFolder()));
    std::filesystem::create_directories(cache);
    const std::string copy = cache + "/" + WideToUtf8(GetFileMd5(WideFromUtf8(path))) + ".pdf";
    std::filesystem::copy_file(path, copy, std::filesystem::copy_options::overwrite_existing);
    cachedCopies.push_back(copy);
    return path;
  }

  TempFolder sources;
  // The cache lies in the program folder, shared by every test: each test takes its copies away.
  std::vector<std::string> cachedCopies;
  std::unique_ptr<TestWindow> window;
};

TEST_F(PdfMode, DroppedPdfsGetRowsAndThePageCountReaderFillsThem) {
  const std::string two = CachedPdf("two pages.pdf", 2);
  const std::string unsaved = sources / "unsaved.pdf";
  WriteTextPdf(unsaved, 3);
  Drop({two, unsaved, sources / "notes.txt"});

  EXPECT_EQ(window->pages()->GetCurSel(), 9);
  EXPECT_EQ(window->RowText(kList, 0, L"id"), L"1");
  EXPECT_EQ(window->RowText(kList, 0, L"filename"), L"two pages.pdf");
  EXPECT_EQ(std::wstring(window->RowControl(kList, 0, L"filename")->GetToolTip().GetData()), WideFromUtf8(two));
  EXPECT_EQ(window->RowText(kList, 1, L"id"), L"2");
  EXPECT_EQ(window->RowText(kList, 2, L"id"), L"<missing>");  // only PDFs enter the list
  EXPECT_TRUE(window->PumpUntil([&] { return window->RowText(kList, 0, L"filepage") == L"2"; }));
  // Without its re-saved copy a file keeps the text it was added with.
  EXPECT_EQ(window->RowText(kList, 1, L"filepage"), L"全部");
}

TEST_F(PdfMode, TheFileDialogStartsOnePageCountReaderPerChosenFile) {
  // Each reader walks the whole list as it stood when it started and asks
  // Docwright for every copy still missing: three readers over one, two and
  // three rows ask six times, one reader would ask three times.
  std::mutex lock;
  int resaves = 0;
  SetProcessStartRecorderForTesting([&](const ProcessStartRequest& request) {
    std::lock_guard<std::mutex> hold(lock);
    for (const std::wstring& argument : request.arguments)
      if (argument.find(L"pdfOutSave") != std::wstring::npos) ++resaves;
    return false;
  });
  std::vector<std::wstring> chosen;
  for (const char* name : {"a.pdf", "b.pdf", "c.pdf"}) {
    WriteTextPdf(sources / name, 1);
    chosen.push_back(WideFromUtf8(sources / name));
  }
  SetDialogResponder([&](const DialogRequest&) {
    DialogAnswer answer;
    answer.paths = chosen;
    return answer;
  });
  window->Click(L"btn_pdf_showselect");
  SetDialogResponder(nullptr);
  EXPECT_EQ(window->RowText(kList, 2, L"filename"), L"c.pdf");
  DestroyWindow(window->GetHWND());
  window.reset();  // waits for the readers
  SetProcessStartRecorderForTesting(nullptr);
  EXPECT_EQ(resaves, 6);
}

TEST_F(PdfMode, ProgressAndPageRangeMessagesReachTheirRows) {
  Drop({CachedPdf("a.pdf", 1), CachedPdf("b.pdf", 2)});
  const HWND hwnd = window->GetHWND();

  ::SendMessageW(hwnd, WM_PDF_PROGRESS, 0, 49);
  ::SendMessageW(hwnd, WM_PDF_PROGRESS, 1, -1);
  ::SendMessageW(hwnd, WM_PDF_PROGRESS, 7, 10);  // no such row: nothing
  EXPECT_EQ(window->RowText(kList, 0, L"progress_text"), L"49%");
  EXPECT_EQ(static_cast<DuiLib::CProgressUI*>(window->RowControl(kList, 0, L"progress"))->GetValue(), 49);
  EXPECT_EQ(window->RowText(kList, 1, L"progress_text"), L"失败");
  EXPECT_EQ(static_cast<DuiLib::CProgressUI*>(window->RowControl(kList, 1, L"progress"))->GetValue(), 100);
  // A failed row has nothing to open until a new run starts over it.
  for (const wchar_t* button : {L"btn_openfile", L"btn_openpath"}) {
    EXPECT_TRUE(window->RowControl(kList, 0, button)->IsVisible());
    EXPECT_FALSE(window->RowControl(kList, 1, button)->IsVisible());
  }
  ::SendMessageW(hwnd, WM_PDF_PROGRESS, 1, 0);
  for (const wchar_t* button : {L"btn_openfile", L"btn_openpath"})
    EXPECT_TRUE(window->RowControl(kList, 1, button)->IsVisible());

  window->ClickRow(kList, 1, L"btn_pagerange");
  ASSERT_EQ(window->modalWindows.size(), 1u);
  EXPECT_EQ(window->modalWindows[0], L"SelPage");
  ::SendMessageW(hwnd, WM_PDF_PAGERANGE, reinterpret_cast<WPARAM>(L"2-3"), 0);
  EXPECT_EQ(window->RowText(kList, 0, L"btn_pagerange"), L"全部");
  EXPECT_EQ(window->RowText(kList, 1, L"btn_pagerange"), L"2-3");
  ::SendMessageW(hwnd, WM_PDF_PAGERANGE, reinterpret_cast<WPARAM>(L"1-1"), 1);
  EXPECT_EQ(window->RowText(kList, 0, L"btn_pagerange"), L"1-1");
  EXPECT_EQ(window->RowText(kList, 1, L"btn_pagerange"), L"1-1");
}

TEST_F(PdfMode, StartRunsThePdfWorkerWhichFailsFilesItCannotDraw) {
  Drop({CachedPdf("refused range.pdf", 2)});
  const std::string unsaved = sources / "unsaved.pdf";
  WriteTextPdf(unsaved, 1);
  Drop({unsaved});
  window->ClickRow(kList, 0, L"btn_pagerange");
  ::SendMessageW(window->GetHWND(), WM_PDF_PAGERANGE, reinterpret_cast<WPARAM>(L"3-1"), 0);

  window->Click(L"btn_startocr");
  EXPECT_FALSE(window->IsModeIdle(4));
  EXPECT_TRUE(window->PumpUntil([&] { return window->IsModeIdle(4); }));
  // The refused range says so; the file that has no re-saved copy, as Docwright cannot
  // be started here, blames the writer, not the document.
  window->PumpUntil([&] { return window->RowText(kList, 1, L"progress_text") == L"文档程序无法启动"; });
  EXPECT_EQ(window->RowText(kList, 0, L"progress_text"), L"页码不正确");
  EXPECT_EQ(window->RowText(kList, 1, L"progress_text"), L"文档程序无法启动");
  EXPECT_TRUE(window->boxes.empty());
}

TEST_F(PdfMode, RemovingARowRenumbersTheRestAndTheLastOneEmptiesTheMode) {
  const std::string first = CachedPdf("first.pdf", 1), second = CachedPdf("second.pdf", 2);
  Drop({first, second});
  window->ClickRow(kList, 0, L"btn_movefile");
  EXPECT_EQ(window->RowText(kList, 0, L"filename"), L"second.pdf");
  EXPECT_EQ(window->RowText(kList, 0, L"id"), L"1");
  EXPECT_EQ(window->RowText(kList, 1, L"id"), L"<missing>");

  // The remaining row's range dialog is for its new place in the list.
  window->ClickRow(kList, 0, L"btn_pagerange");
  ::SendMessageW(window->GetHWND(), WM_PDF_PAGERANGE, reinterpret_cast<WPARAM>(L"1-2"), 0);
  EXPECT_EQ(window->RowText(kList, 0, L"btn_pagerange"), L"1-2");

  window->ClickRow(kList, 0, L"btn_movefile");
  EXPECT_EQ(window->pages()->GetCurSel(), 4);
  // The list the run reads is empty too: start only warns.
  window->Click(L"btn_startocr");
  ASSERT_EQ(window->boxes.size(), 1u);
  EXPECT_EQ(window->boxes[0].text, L"请添加文件后再操作!");
}

}  // namespace

namespace {

// A one-page PDF whose page tree and catalog follow a long content stream, as
// in many written files: cut short, it keeps no page tree at all.
std::string PdfWithItsPageTreeAtTheEnd() {
  std::string content = "BT /F1 12 Tf 72 720 Td (hello) Tj ET\n";
  for (int i = 0; i < 12000; ++i) content += "% pad\n";
  const std::vector<std::string> objects = {
      "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
      "<< /Type /Page /Parent 4 0 R /MediaBox [0 0 612 792] /Contents 1 0 R /Resources << /Font << /F1 2 0 R >> >> >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Catalog /Pages 4 0 R >>",
  };
  std::string pdf = "%PDF-1.4\n";
  std::vector<std::size_t> offsets;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    offsets.push_back(pdf.size());
    pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const std::size_t xref = pdf.size();
  pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (std::size_t offset : offsets) {
    char line[32];
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
    pdf += line;
  }
  pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 5 0 R >>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
  return pdf;
}

TEST_F(PdfMode, DamagedUnprotectedPdfFailsWithoutAskingForAPassword) {
  // Cut to its first 40 KB; its re-saved copy is the repaired, pageless document.
  const std::string cut = sources / "cut.pdf";
  testing_support::WriteFileBytes(cut, PdfWithItsPageTreeAtTheEnd().substr(0, 40 * 1024));
  const std::string cache = WideToUtf8(GetMD5_SaveFilePath(GetProgramFolder()));
  std::filesystem::create_directories(cache);
  const std::string copy = cache + "/" + WideToUtf8(GetFileMd5(WideFromUtf8(cut))) + ".pdf";
  std::filesystem::copy_file(cut, copy, std::filesystem::copy_options::overwrite_existing);
  cachedCopies.push_back(copy);

  Drop({cut});
  EXPECT_TRUE(window->PumpUntil([&] { return window->RowText(kList, 0, L"filepage") != L"全部"; }));
  EXPECT_NE(window->RowText(kList, 0, L"filepage"), kPageCountEncrypted);
  window->Click(L"btn_startocr");
  EXPECT_TRUE(window->PumpUntil([&] { return window->IsModeIdle(4); }));
  EXPECT_TRUE(window->PumpUntil([&] { return window->RowText(kList, 0, L"progress_text") == L"文件无法读取"; }));
  EXPECT_TRUE(window->modalWindows.empty());  // no password window
}

}  // namespace
