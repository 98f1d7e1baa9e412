#include "recognition/BatchRecognition.h"

#include <log4cplus/logger.h>
#include <log4cplus/loggingmacros.h>

#include <chrono>
#include <thread>

#include "platform/codepage.h"
#include "workflow/DocwrightCommands.h"
#include "workflow/PageFileName.h"
#include "workflow/FileLists.h"
#include "workflow/FolderFiles.h"
#include "workflow/TempPlaces.h"

namespace {

log4cplus::Logger Log() { return log4cplus::Logger::getRoot(); }

const wchar_t* ExtensionOf(int outputType) {
  return outputType == OUT_DOC ? L"doc" : outputType == OUT_DOCX ? L"docx" : L"txt";
}

// The merged pages' prefix: a fresh page folder, and a GUID as the name, so
// that deleting the pages afterwards touches no other file even when the
// folder falls back to the private temp folder itself.
std::wstring MergedPagePrefix(const std::wstring& firstFile) {
  const std::wstring folder = GetPathOrName(GetOutFile_PngName(firstFile), true);
  const std::wstring guid = GetNewGUID();
  return folder.empty() || guid.empty() ? std::wstring() : folder + L"/" + guid + L"_";
}

// The files whose rows are not among the recognised ones, in list order.
std::vector<std::wstring> MissingFiles(const std::vector<std::wstring>& files, const std::vector<size_t>& recognisedRows) {
  std::vector<std::wstring> missing;
  size_t next = 0;
  for (size_t i = 0; i < files.size(); ++i) {
    if (next < recognisedRows.size() && recognisedRows[next] == i)
      ++next;
    else
      missing.push_back(files[i]);
  }
  return missing;
}

}  // namespace

int CBatchRecognition::ThreadProc_BatchOcr(const std::vector<std::wstring>& files, const BatchRunSettings& settings) {
  host_.SetRunBusy(true);
  const std::wstring prefix = files.empty() ? std::wstring() : MergedPagePrefix(files.front());
  const std::wstring merged = files.empty() ? std::wstring() : host_.GetSave_To_FilePathName(files.front(), settings.outputType);
  std::wstring mergedText;
  std::vector<size_t> recognisedRows;
  for (size_t i = 0; i < files.size(); ++i) {
    const int row = static_cast<int>(i);
    host_.SetRowProgress(row, 20);
    bool ok = false;
    std::wstring output;
    RecognitionFailure failure;
    if (settings.merge) {
      const std::wstring page = PageFileName(prefix, row + 1, std::wstring(L".") + ExtensionOf(settings.outputType));
      ok = !prefix.empty() && !merged.empty() &&
           host_.PicFileSaveTo_BatchOcr(files[i], settings.outputType, page, failure);
    } else {
      ok = host_.PicFileSaveTo(files[i], settings.outputType, output, failure);
      if (ok) host_.SetRowOutput(row, output);
    }
    std::wstring text;
    if (ok) {
      host_.SetRowProgress(row, 100);
      usage_.Raise(kUsageBatch);
      recognisedRows.push_back(i);
      text = host_.BatchText();
    } else {
      host_.SetRowProgress(row, kRowFailed);
      host_.SetRowNote(row, FailureRowNote(failure.cause), FailureMessage(failure));
      LOG4CPLUS_INFO(Log(), ">>识别失败，路径：" << WideToUtf8(files[i]));
    }
    host_.SetRowText(row, text);
    mergedText += text;
    if (!settings.merge && ok) history_.WriteIniHistoryFile(OcrModeName(kBatchOcr), files[i], output);
    if (settings.pauseMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(settings.pauseMs));
  }
  int recognised = static_cast<int>(recognisedRows.size());
  std::vector<std::wstring> missing;
  if (settings.merge && !files.empty()) {
    // A merged document that could not be written stands behind no row: the
    // pictures recognised into it are failures after all.
    std::vector<int> pageNumbers;
    for (size_t i : recognisedRows) pageNumbers.push_back(static_cast<int>(i) + 1);
    if (recognised > 0 && WriteMerged(merged, prefix, pageNumbers, mergedText, settings)) {
      for (size_t i = 0; i < files.size(); ++i) host_.SetRowOutput(static_cast<int>(i), merged);
      for (size_t i : recognisedRows) history_.WriteIniHistoryFile(OcrModeName(kBatchOcr), files[i], merged);
      missing = MissingFiles(files, recognisedRows);
    } else {
      if (recognised > 0) LOG4CPLUS_INFO(Log(), "merged output could not be written: " << WideToUtf8(merged));
      for (size_t i : recognisedRows) host_.SetRowProgress(static_cast<int>(i), kRowFailed);
      recognised = 0;
    }
    if (!prefix.empty()) DeletePageFiles(prefix);
  }
  // A document that lacks some pictures must not pass for the whole batch.
  if (!missing.empty()) {
    const MergedWithoutNotice notice = MergedWithoutPictures(missing);
    LOG4CPLUS_INFO(Log(), "合并文档" << WideToUtf8(merged) << " " << WideToUtf8(notice.text + notice.names));
    host_.ShowMergedWithout(notice);
  }
  host_.SetRunBusy(false);
  return recognised;
}

bool CBatchRecognition::WriteMerged(const std::wstring& merged, const std::wstring& prefix,
                                    const std::vector<int>& pageNumbers, const std::wstring& text,
                                    const BatchRunSettings& settings) {
  if (settings.outputType != OUT_DOC && settings.outputType != OUT_DOCX) {
    // The one text output in UTF-8: a merged batch gathers pictures of any script.
    return WriteOutputFile(merged, WideToUtf8(text)) == OutputFailure::None;
  }
  // Docwright joins a run of page numbers and waits for each missing one: the
  // pages of the recognised pictures are numbered again without the gaps of
  // the failed ones, once every page command has finished writing.
  writer_.Launcher().WaitForPageCommands(kPageCommandWaitMs);
  const std::wstring extension = std::wstring(L".") + ExtensionOf(settings.outputType);
  const std::wstring joined = prefix + L"j";
  const PageFileLayout layout = settings.keepLayout ? PageFileLayout::KeepLayout : PageFileLayout::Editable;
  if (!RenumberPageFiles(prefix, pageNumbers, joined, {{extension, layout}})) return false;
  return writer_.Select_PagePdf2Word(merged, joined, 0, static_cast<int>(pageNumbers.size()), settings.outputType,
                                     settings.keepLayout);
}
