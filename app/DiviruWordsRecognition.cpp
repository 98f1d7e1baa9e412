// The recognition workers of the single-image, capture and batch modes: each
// picture goes to the OCR service, its text to a txt file (or Docwright), and
// the main window hears of it through sent messages.
#include <log4cplus/logger.h>
#include <log4cplus/loggingmacros.h>

#include <thread>

#include "DiviruWords.h"
#include "OutputNames.h"
#include "platform/win32.h"
#include "recognition/FailureMessages.h"
#include "workflow/DocwrightCommands.h"
#include "workflow/OutputFile.h"
#include "workflow/SessionTemp.h"

using namespace DuiLib;

namespace {

log4cplus::Logger Log() { return log4cplus::Logger::getRoot(); }

}  // namespace

void CDiviruWords::StartWorker(int mode) {
  static unsigned (*const kWorkers[])(void*) = {&CDiviruWords::ThreadProc_Sola, nullptr,
                                                &CDiviruWords::ThreadProc_Capture, nullptr, nullptr};
  // Before the worker runs: no row it will reach shows what an earlier run left.
  ShowRowsWaiting(ListOfMode(mode));
  if (mode == kInvoiceOcr) {
    StartCardRun();
    return;
  }
  if (mode == kBatchOcr) {
    StartBatchRun();
    return;
  }
  if (mode == kPdfOcr) {
    StartPdfRun();
    return;
  }
  if (!kWorkers[mode]) return;
  // The flag is taken here, before the thread runs, so that a second click
  // cannot start a second worker of the same mode.
  m_idle[mode] = false;
  m_workers.Start([this, worker = kWorkers[mode]] { worker(this); });
}

namespace {

// The desktop folder, made when it is missing, as a capture's output goes there. One
// that cannot be made is still named: the save into it then tells the folder failed.
std::wstring DesktopFolder() {
  const std::wstring folder = GetDesktopFolder();
  CreateFolderTree(folder);
  return folder;
}

}  // namespace

std::wstring CDiviruWords::GetSave_To_FilePathName(const std::wstring& source, int outputType) {
  if (source.empty()) LOG4CPLUS_INFO(Log(), ">>文件格式不对,文件名为" << WideToUtf8(source));
  std::wstring customFolder;
  RunOnUiThread([&] { customFolder = m_editOutpath->GetText().GetData(); });
  return OutputPathFor(source, outputType, m_outputPlace == SAVE_TO_CUSTOM_DIR, customFolder);
}

bool CDiviruWords::PicFileSaveTo(int mode, const std::wstring& picture, int outputType, bool pageMode,
                                 std::wstring* outputPath, RecognitionFailure* failure,
                                 const std::wstring& workingCopy) {
  LOG4CPLUS_INFO(Log(), ">>IN PicFileSaveTo...");
  std::lock_guard<std::mutex> hold(m_recognitionLock);
  m_resultTextTarget = mode;
  // A failed recognition must not leave the previous picture's blocks behind
  // to be shown over this one.
  KeepModeBlocks(mode, {});
  std::wstring output;
  if (!pageMode) {
    output = GetSave_To_FilePathName(picture, outputType);
    if (mode == kCaptureOcr && m_outputPlace != SAVE_TO_CUSTOM_DIR && !output.empty())
      output = PathJoin(DesktopFolder(), GetPathOrName(output, false));
  } else {
    output = PathReplaceExtension(picture, outputType == OUT_DOC ? L".doc" : outputType == OUT_DOCX ? L".docx" : L".txt");
  }
  return RecogniseAndWrite(mode, workingCopy.empty() ? picture : workingCopy, outputType, pageMode, output,
                           outputPath, failure);
}

bool CDiviruWords::PicFileSaveTo_BatchOcr(const std::wstring& picture, int outputType, const std::wstring& pageFile,
                                          RecognitionFailure* failure) {
  LOG4CPLUS_INFO(Log(), ">>IN PicFileSaveTo...");
  std::lock_guard<std::mutex> hold(m_recognitionLock);
  m_resultTextTarget = kBatchOcr;
  return RecogniseAndWrite(kBatchOcr, picture, outputType, false, pageFile, nullptr, failure);
}

bool CDiviruWords::RecogniseAndWrite(int mode, const std::wstring& picture, int outputType, bool pageMode,
                                     const std::wstring& output, std::wstring* outputPath, RecognitionFailure* failure) {
  RecognitionFailure why;
  const bool written = outputType == OUT_TXT ? RecogniseIntoText(mode, picture, pageMode, output, why)
                                             : RecogniseIntoDocument(mode, picture, pageMode, output, why);
  if (outputPath) *outputPath = outputType == OUT_TXT ? output : WordOutputName(output, m_keepLayout);
  if (failure) *failure = why;
  LOG4CPLUS_INFO(Log(), ">>OUT PicFileSaveTo...");
  return written;
}

FailureCause CDiviruWords::CauseOfRecognition(int code, const std::wstring& picture) {
  return ::CauseOfRecognition(m_pictureRecognizer, code, picture);
}

namespace {

RecognitionFailure OutputFolderFailure(OutputFailure failure, const std::wstring& output) {
  return {CauseOfOutputFailure(failure), GetPathOrName(output, true)};
}

}  // namespace

bool CDiviruWords::RecogniseIntoDocument(int mode, const std::wstring& picture, bool pageMode,
                                         const std::wstring& output, RecognitionFailure& why) {
  if (output.empty()) {
    why.cause = FailureCause::UnsupportedName;
    return false;
  }
  if (!IsCommandLineSafePath(output)) {
    LOG4CPLUS_INFO(Log(), "output path cannot be handed to the Word writer: " << WideToUtf8(output));
    why.cause = FailureCause::UnsafeOutputPath;
    return false;
  }
  WordPageOutcome outcome;
  if (m_wordWriter.CreatWord_SendText({picture, output, pageMode, mode, m_keepLayout}, *this, &outcome)) return true;
  if (outcome.recognitionCode != 0)
    why.cause = CauseOfRecognition(outcome.recognitionCode, picture);
  else if (outcome.outputFailure != OutputFailure::None)
    why = OutputFolderFailure(outcome.outputFailure, output);
  else if (outcome.writerNotStarted)
    why.cause = FailureCause::DocumentWriter;
  else if (!outcome.textFound)
    why.cause = FailureCause::NoText;
  return false;
}

bool CDiviruWords::RecogniseIntoText(int mode, const std::wstring& picture, bool pageMode, const std::wstring& output,
                                     RecognitionFailure& why) {
  std::vector<tagScShape> blocks;
  std::wstring path = picture;
  const int code = GetText_BD(path, blocks);
  if (code != 0) {
    LOG4CPLUS_INFO(Log(), "网络获取文字识别失败，文件名为：" << WideToUtf8(picture) << " (code " << code << ")");
    why.cause = CauseOfRecognition(code, picture);
    return false;
  }
  int width = 0, height = 0;
  if (!GetPic_Width_Height(path, width, height)) {
    LOG4CPLUS_INFO(Log(), "网络获取图片长宽，文件名为：" << WideToUtf8(picture));
    why.cause = FailureCause::Picture;
    return false;
  }
  if (RecognisedNoText(blocks, pageMode, picture)) {
    why.cause = FailureCause::NoText;
    return false;
  }
  // Shown before it is written: a text that cannot be saved can still be copied.
  OnBlocksRecognised(mode, pageMode, blocks);
  if (output.empty()) {
    why.cause = FailureCause::UnsupportedName;
    return false;
  }
  std::string text;
  for (const tagScShape& block : blocks) text += block.text + "\r\n";
  // A file that cannot be written is a failed run: the user must not be told
  // the text was saved when it was not.
  const OutputFailure failure = WriteOutputFile(output, text);
  if (failure == OutputFailure::None) return true;
  LOG4CPLUS_INFO(Log(), "output could not be written: " << WideToUtf8(output));
  why = OutputFolderFailure(failure, output);
  return false;
}

unsigned CDiviruWords::RunPictureWorker(int mode, const char* usageKey) {
  RunOnUiThread([&] { ShowGifPic(true); });
  int type = OUT_TXT;
  std::wstring picture, workingCopy;
  RunOnUiThread([&] {
    type = GetFileSave_To_Type();
    // The service reads the copy the result window works on, a large picture's smaller
    // copy; the output and the history name the picture shown: the user's file, or the
    // capture file, whose time stamp names the output.
    workingCopy = m_showpic->GetUserData().GetData();
    picture = mode == kSolaOcr ? m_singleImagePicturePath : m_capturePicturePath;
  });
  if (picture.empty()) picture = workingCopy;
  std::wstring output;
  RecognitionFailure failure;
  if (!PicFileSaveTo(mode, picture, type, false, &output, &failure, workingCopy)) {
    const std::wstring why = FailureMessage(failure);
    ::SendMessageW(m_hWnd, WM_BAD_PICTURE, mode, reinterpret_cast<LPARAM>(why.c_str()));
    LOG4CPLUS_INFO(Log(), "网络识别失败,识别路径：" << WideToUtf8(picture));
    LOG4CPLUS_INFO(Log(), "失败原因：" << WideToUtf8(why));
  } else {
    // A capture lives in this run's temporary folder: the record points at a copy
    // that stays after the run, as the output does, and only while a record names it.
    const std::wstring recorded = mode == kCaptureOcr ? KeepBeyondSession(picture) : picture;
    if (!m_history.WriteIniHistoryFile(OcrModeName(mode), recorded, output) && recorded != picture)
      RemoveKeptCopies({recorded});
    RaiseUsage(usageKey);
    ::SendMessageW(m_hWnd, WM_SHOW_OCR_RESULT, reinterpret_cast<WPARAM>(output.c_str()), 0);
  }
  RunOnUiThread([&] { ShowGifPic(false); });
  // Last: whoever waits for the mode to be idle may then let the window go.
  m_idle[mode] = true;
  return 0;
}

unsigned CDiviruWords::ThreadProc_Sola(void* window) {
  return static_cast<CDiviruWords*>(window)->RunPictureWorker(kSolaOcr, kUsageSola);
}

unsigned CDiviruWords::ThreadProc_Capture(void* window) {
  return static_cast<CDiviruWords*>(window)->RunPictureWorker(kCaptureOcr, kUsageCapture);
}

unsigned CDiviruWords::ThreadProc_BatchOcr(void* window) {
  auto* self = static_cast<CDiviruWords*>(window);
  BatchRunSettings settings;
  std::vector<std::wstring> files;
  self->RunOnUiThread([&] {
    settings.merge = IsSelectedOption(self->Find(L"opt_Merger"));
    settings.outputType = self->GetFileSave_To_Type();
    settings.keepLayout = self->m_keepLayout;
    files = *self->m_fileLists.ListOfMode(kBatchOcr);
  });
  self->m_batchRecognition->ThreadProc_BatchOcr(files, settings);
  return 0;
}

void CDiviruWords::StartBatchRun() {
  // Taken here, before the thread runs, so that a second click starts no second run.
  m_idle[kBatchOcr] = false;
  m_workers.Start([this] { ThreadProc_BatchOcr(this); });
}

// Every general-text recognition of the window goes through the one recognizer
// the PDF and card workers use too.
int CDiviruWords::GetText_BD(std::wstring& picture, std::vector<tagScShape>& blocks) {
  return m_pictureRecognizer.GetText_BD(picture, blocks);
}

bool CDiviruWords::GetPic_Width_Height(std::wstring& picture, int& width, int& height) {
  return m_pictureRecognizer.GetPic_Width_Height(picture, width, height);
}

void CDiviruWords::KeepModeBlocks(int mode, const std::vector<tagScShape>& blocks) {
  RunOnUiThread([&] {
    if (mode == kSolaOcr) m_singleImageBlocks = blocks;
    if (mode == kCaptureOcr) m_captureBlocks = blocks;
  });
}

void CDiviruWords::OnBlocksRecognised(int mode, bool pageMode, const std::vector<tagScShape>& blocks) {
  KeepModeBlocks(mode, blocks);
  if (pageMode) return;
  // The text is made here, on the worker: the window's thread only shows it.
  for (const tagScShape& block : blocks) m_workingText += AnsiToWide(block.text) + L"\r\n";
  ::SendMessageW(m_hWnd, WM_SHOW_RESULT_TEXT, 0, 0);
  m_workingText.clear();
}
