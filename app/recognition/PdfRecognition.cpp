#include "recognition/PdfRecognition.h"

#include <log4cplus/logger.h>
#include <log4cplus/loggingmacros.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "pdf/MuPDFConvert.h"
#include "platform/codepage.h"
#include "recognition/FailureMessages.h"
#include "recognition/PageRange.h"
#include "recognition/RowProgress.h"
#include "workflow/DocwrightLauncher.h"
#include "workflow/FileLists.h"
#include "workflow/FolderFiles.h"
#include "workflow/OutputFile.h"
#include "workflow/OutputTypes.h"
#include "workflow/PageFileName.h"
#include "workflow/TempPlaces.h"

namespace fs = std::filesystem;

namespace {

log4cplus::Logger Log() { return log4cplus::Logger::getRoot(); }

bool Exists(const std::wstring& path) {
  std::error_code error;
  return !path.empty() && fs::exists(FileSystemPath(path), error);
}

// The row says why its output could not be written, the tool tip with the folder.
void NoteOutputFailure(IPdfRecognitionHost& host, int row, OutputFailure failure, const std::wstring& out) {
  const FailureCause cause = CauseOfOutputFailure(failure);
  host.SetRowNote(row, FailureRowNote(cause), FailureMessage(cause, GetPathOrName(out, true)));
}

std::wstring WithoutExtension(const std::wstring& path) {
  return path.size() > 4 ? path.substr(0, path.size() - 4) : path;
}

}  // namespace

std::wstring CPdfRecognition::DealPdfError(const std::wstring& pdfPath, const std::wstring& password, int* resaveCode) {
  LOG4CPLUS_INFO(Log(), ">>IN DealPdfError...");
  if (resaveCode) *resaveCode = kDocwrightDone;
  const std::wstring md5 = GetFileMd5(pdfPath);
  const std::wstring cache = GetMD5_SaveFilePath(programFolder_);
  std::wstring copy;
  if (!md5.empty() && !cache.empty()) {
    copy = cache + md5 + L".pdf";
    if (!Exists(copy)) {
      const int code = writer_.ResavePdf(pdfPath, copy, password);
      if (resaveCode) *resaveCode = code;
    }
  }
  LOG4CPLUS_INFO(Log(), ">>OUT DealPdfError...");
  return copy;
}

void CPdfRecognition::ThreadProc_AddPdfList(const std::vector<std::wstring>& pdfPaths) {
  LOG4CPLUS_INFO(Log(), ">>IN ThreadProc_AddPdfList...");
  std::lock_guard<std::mutex> listLock(pdfListLock_);
  for (size_t i = 0; i < pdfPaths.size(); ++i) {
    const int row = static_cast<int>(i);
    const std::wstring copy = DealPdfError(pdfPaths[i], L"");
    if (Exists(copy)) {
      MuPDFConvert renderer;
      const int count = renderer.GetPageCount(copy.c_str());
      host_.SetPageCountText(row, count == 0   ? std::wstring(kPageCountEncrypted)
                                  : count < 0 ? std::wstring(kPageCountUnread)
                                              : std::to_wstring(count));
    } else if (!copy.empty() && Exists(WithoutExtension(copy) + L".ini")) {
      host_.SetPageCountText(row, kPageCountEncrypted);
    }
  }
  LOG4CPLUS_INFO(Log(), ">>OUT ThreadProc_AddPdfList...");
}

bool CPdfRecognition::RenderPdfPages(const std::wstring& pdfPath, int* first, int* last, const std::wstring& prefix,
                                     const std::wstring& password, int row,
                                     const std::function<void(int pageNumber)>& pageDrawn) {
  LOG4CPLUS_INFO(Log(), ">>IN RenderPdfPages...");
  MuPDFConvert renderer;
  renderer.SetPageDrawn(pageDrawn);
  const std::string ansiPassword = WideToAnsi(password);
  const std::string ansiPrefix = WideToAnsi(prefix);
  const bool drawn = renderer.ConvertToPng(pdfPath.c_str(), ansiPrefix.c_str(), first, last, host_.ProgressWindow(),
                                           static_cast<WPARAM>(row), password.empty() ? nullptr : ansiPassword.c_str());
  LOG4CPLUS_INFO(Log(), ">>OUT RenderPdfPages...");
  return drawn;
}

bool CPdfRecognition::PicFileSaveTo_pdf(const std::wstring& pagePicture, RecognitionFailure* failure) {
  LOG4CPLUS_INFO(Log(), ">>IN PicFileSaveTo_pdf...");
  std::lock_guard<std::mutex> lock(recognitionLock_);
  std::vector<tagScShape> blocks;
  std::wstring picture = pagePicture;
  const int code = recognizer_.GetText_BD(picture, blocks);
  if (code != 0) {
    LOG4CPLUS_INFO(Log(), ">>获取图片上的文字失败，文件名：" << WideToUtf8(pagePicture));
    if (failure) failure->cause = CauseOfRecognition(recognizer_, code, pagePicture);
    LOG4CPLUS_INFO(Log(), ">>OUT PicFileSaveTo_pdf...");
    return false;
  }
  std::string text;
  for (const tagScShape& block : blocks) text += block.text + "\r\n";
  const OutputFailure textFailure = WriteOutputFile(WithoutExtension(pagePicture) + L".txt", text);
  bool written = textFailure == OutputFailure::None;

  int width = 0, height = 0;
  if (!recognizer_.GetPic_Width_Height(picture, width, height)) width = 0;
  WordPageRequest request;
  WordPageOutcome outcome;
  request.picture = pagePicture;
  request.outputPath = WithoutExtension(pagePicture) + L".docx";
  request.pageMode = true;
  request.mode = kPdfOcr;
  // A whole document is kept in both layouts, whatever the preference.
  for (bool keepLayout : {true, false}) {
    request.keepLayout = keepLayout;
    written = writer_.SendBlocks(blocks, width, request, &outcome) && written;
  }
  // The page files lie in the private temp folder: one that takes no file says so.
  if (!written && failure) {
    if (outcome.writerNotStarted && textFailure == OutputFailure::None)
      failure->cause = FailureCause::DocumentWriter;
    else
      *failure = {textFailure == OutputFailure::DiskFull ? FailureCause::DiskFull : FailureCause::OutputFolder,
                  GetPathOrName(pagePicture, true)};
  }
  LOG4CPLUS_INFO(Log(), ">>OUT PicFileSaveTo_pdf...");
  return written;
}

void CPdfRecognition::NoteFailure(int row, const std::wstring& path, const RecognitionFailure& failure) {
  const std::wstring why = FailureMessage(failure);
  LOG4CPLUS_INFO(Log(), "PDF识别失败,文件的名字" << WideToUtf8(path) << " 失败原因：" << WideToUtf8(why));
  host_.SetRowNote(row, FailureRowNote(failure.cause), why);
}

int CPdfRecognition::ThreadProc_PdfOcr(const std::vector<std::wstring>& pdfPaths) {
  LOG4CPLUS_INFO(Log(), ">>IN ThreadProc_PdfOcr...");
  host_.SetRunBusy(true);
  const int outputType = host_.GetFileSave_To_Type();
  const bool keepLayout = host_.KeepLayout();
  int done = 0;
  for (size_t i = 0; i < pdfPaths.size(); ++i) {
    const int row = static_cast<int>(i);
    if (RecognisePdf(pdfPaths[i], row, outputType, keepLayout))
      ++done;
    else
      host_.PostProgress(row, kRowFailed);
  }
  host_.SetRunBusy(false);
  LOG4CPLUS_INFO(Log(), ">>OUT ThreadProc_PdfOcr...");
  return done;
}

bool CPdfRecognition::CopyCachedResult(const std::wstring& path, const std::wstring& cached, const std::wstring& out,
                                       int row) {
  host_.PostProgress(row, 20);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  if (!CopyToOutput(cached, out, row)) return false;
  Finish(path, out, row);
  return true;
}

bool CPdfRecognition::CopyToOutput(const std::wstring& from, const std::wstring& out, int row) {
  std::ifstream in(FileSystemPath(from), std::ios::binary);
  std::string bytes(std::istreambuf_iterator<char>(in), {});
  if (!in.is_open() || in.bad()) return false;
  const OutputFailure failure = WriteOutputFile(out, bytes);
  if (failure == OutputFailure::None) return true;
  NoteOutputFailure(host_, row, failure, out);
  return false;
}

void CPdfRecognition::Finish(const std::wstring& path, const std::wstring& out, int row) {
  host_.SetRowOutput(row, out);
  history_.WriteIniHistoryFile(OcrModeName(kPdfOcr), path, out);
  host_.PostProgress(row, 100);
}

bool CPdfRecognition::RecognisePdf(const std::wstring& path, int row, int outputType, bool keepLayout) {
  std::wstring range, pageCount;
  if (!host_.GetRowTexts(row, range, pageCount)) return false;
  const std::wstring md5 = GetFileMd5(path);
  const std::wstring cache = GetMD5_SaveFilePath(programFolder_);
  const std::wstring out = host_.GetSave_To_FilePathName(path, outputType);
  // Without a digest or a cache folder the cache names would point elsewhere
  // (at the current folder), and without an output nothing can be written.
  if (md5.empty()) NoteFailure(row, path, {FailureCause::Document, L""});
  else if (cache.empty()) NoteFailure(row, path, {CauseOfOutputFailure(ProbeOutputFolder(programFolder_)), programFolder_});
  else if (out.empty()) NoteFailure(row, path, {FailureCause::UnsupportedName, L""});
  if (md5.empty() || cache.empty() || out.empty()) return false;
  const bool wholeDocument = range == kAllPages;
  int first = 0, last = -1;
  if (!ParsePageRange(range, first, last)) {
    host_.SetRowNote(row, kRangeRefusedNote, kRangeRefusedDetail);
    return false;
  }

  const std::wstring copy = cache + md5 + L".pdf";
  const bool encrypted = pageCount == kPageCountEncrypted || (!Exists(copy) && Exists(cache + md5 + L".ini"));
  const std::wstring suffix = WholeDocumentSuffix(outputType, keepLayout);
  // The text of a protected PDF is not kept beyond the run, so its whole
  // document is neither looked up in nor added to the cache.
  if (wholeDocument && !encrypted && Exists(cache + md5 + suffix))
    return CopyCachedResult(path, cache + md5 + suffix, out, row);

  const std::wstring pngName = GetOutFile_PngName(path);
  const size_t slash = pngName.rfind(L'/');
  const std::wstring guid = GetNewGUID();
  if (slash == std::wstring::npos || guid.empty()) return false;
  const std::wstring prefix = pngName.substr(0, slash + 1) + guid;

  std::wstring password;
  if (encrypted) {
    password = host_.AskPassword(row, path);
    if (password.empty()) {
      NoteFailure(row, path, {FailureCause::PasswordMissing, L""});
      return false;
    }
  }
  int resaveCode = kDocwrightDone;
  const std::wstring resaved = DealPdfError(path, password, &resaveCode);
  // Each page is recognised as soon as it is drawn, and its picture removed once it has
  // served: a document of any length holds one page picture at a time in the temporary
  // folder, and the row moves from its first page on. A page that fails costs only
  // itself: the others are written, and the row names the ones missing.
  std::vector<int> failedPages;
  RecognitionFailure pageFailure;
  auto recognisePage = [&](int i) {
    const std::wstring page = PageFileName(prefix, i, L".png");
    // A page the renderer could not read (a file cut short) has no picture: it is
    // a failed page, named on the row like one the service did not read.
    bool pageDone = false;
    if (!Exists(page)) pageFailure.cause = FailureCause::Document;
    else pageDone = wholeDocument ? PicFileSaveTo_pdf(page, &pageFailure)
                                  : host_.SaveRangePage(page, outputType, pageFailure);
    if (pageDone) {
      usage_.Raise(kUsagePdfocr);
    } else {
      failedPages.push_back(i);
      LOG4CPLUS_INFO(Log(), ">>第" << i << "页识别失败，文件名：" << WideToUtf8(path) << " 失败原因："
                                   << WideToUtf8(FailureMessage(pageFailure)));
    }
    std::error_code error;
    fs::remove(FileSystemPath(page), error);
    host_.PostProgress(row, (i - first) * 99 / (last - first));
  };
  bool ok = RenderPdfPages(resaved, &first, &last, prefix, password, row, recognisePage);
  if (!ok) {
    // Docwright refuses a wrong password before anything is drawn; a copy kept from
    // an earlier run still needs its password, which the renderer then refused.
    const bool refused = resaveCode == kDocwrightPasswordNotAccepted ||
                         (!password.empty() && MuPDFConvert().GetPageCount(resaved.c_str()) == 0);
    // Without Docwright no copy was made: the document itself is not at fault.
    NoteFailure(row, path, {resaveCode == kDocwrightNotStarted ? FailureCause::DocumentWriter
                            : !refused                         ? FailureCause::Document
                            : password.empty()                 ? FailureCause::PasswordMissing
                                                               : FailureCause::PasswordRefused, L""});
  }
  std::fill(password.begin(), password.end(), L'\0');
  // A range beyond the last page draws nothing; an empty output would pass for its text.
  if (ok && !wholeDocument && last <= first) {
    host_.SetRowNote(row, kRangeOutsideNote, kRangeOutsideDetail);
    ok = false;
  }
  // Not one page recognised: there is nothing to write, and the row says why the pages failed.
  if (ok && last > first && failedPages.size() == static_cast<size_t>(last - first)) {
    NoteFailure(row, path, pageFailure);
    ok = false;
  }

  // An incomplete whole document is not kept in the cache, where a later run
  // would take it for the whole.
  const bool cacheable = !encrypted && failedPages.empty();
  const std::wstring base = cacheable ? cache + md5 : prefix + L"_whole";
  if (ok) ok = JoinPages(out, prefix, first, last, failedPages, outputType, keepLayout, wholeDocument, base, row);
  if (wholeDocument && (!ok || !cacheable)) {
    std::error_code error;
    for (const wchar_t* made : {L"_1.docx", L"_2.docx", L"_3.txt"}) fs::remove(FileSystemPath(base + made), error);
  }
  // Page documents still being written would land in the folder after it is gone.
  writer_.Launcher().WaitForPageCommands(kPageCommandWaitMs);
  DeletePageFiles(prefix);
  if (!ok) return false;
  host_.SetRowNote(row, FailedPagesNote(failedPages), FailedPagesDetail(failedPages));
  Finish(path, out, row);
  return true;
}

bool CPdfRecognition::JoinPages(const std::wstring& out, const std::wstring& prefix, int first, int last,
                                const std::vector<int>& failedPages, int outputType, bool keepLayout,
                                bool wholeDocument, const std::wstring& wholeBase, int row) {
  const OutputFailure folder = ProbeOutputFolder(GetPathOrName(out, true));
  if (folder != OutputFailure::None) {
    NoteOutputFailure(host_, row, folder, out);
    return false;
  }
  std::wstring joinPrefix = prefix;
  if (!failedPages.empty()) {
    // Docwright joins a run of numbers: the recognised pages are numbered
    // again without the gaps, once their documents are written.
    writer_.Launcher().WaitForPageCommands(kPageCommandWaitMs);
    std::vector<int> recognised;
    for (int i = first + 1; i <= last; ++i)
      if (std::find(failedPages.begin(), failedPages.end(), i) == failedPages.end()) recognised.push_back(i);
    std::vector<PageFileForm> forms = {{L".txt", PageFileLayout::Plain}};
    if (wholeDocument)
      forms = {{L".txt", PageFileLayout::Plain}, {L".docx", PageFileLayout::KeepLayout}, {L".docx", PageFileLayout::Editable}};
    else if (outputType != OUT_TXT)
      forms = {{outputType == OUT_DOC ? L".doc" : L".docx",
                keepLayout ? PageFileLayout::KeepLayout : PageFileLayout::Editable}};
    joinPrefix = prefix + L"j";
    if (!RenumberPageFiles(prefix, recognised, joinPrefix, forms)) return false;
    first = 0;
    last = static_cast<int>(recognised.size());
  }
  if (wholeDocument)
    return writer_.AllPagePdf2Word(wholeBase, joinPrefix, first, last) &&
           CopyToOutput(wholeBase + WholeDocumentSuffix(outputType, keepLayout), out, row);
  return writer_.Select_PagePdf2Word(out, joinPrefix, first, last, outputType, keepLayout);
}
