#include "workflow/WordWriter.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include <log4cplus/logger.h>
#include <log4cplus/loggingmacros.h>

#include "platform/codepage.h"
#include "platform/partfile.h"
#include "platform/paths.h"
#include "workflow/DocwrightCommands.h"
#include "workflow/PageFileName.h"
#include "workflow/FileLists.h"
#include "workflow/FolderFiles.h"
#include "workflow/OutputFile.h"
#include "workflow/TempPlaces.h"

namespace {

// Where a long page line is handed over: a new private page folder for a
// single output, beside the page output for the pages of a PDF range. The
// launcher deletes the first once its command has ended; the second goes with
// the page folder after the join.
std::wstring HandOverFilePath(const WordPageRequest& request) {
  if (request.pageMode) {
    if (request.outputPath.size() < 4) return {};
    return request.outputPath.substr(0, request.outputPath.size() - 4) + L".ini";
  }
  const std::wstring prefix = GetOutFile_PngName(request.outputPath);
  return prefix.empty() ? std::wstring() : prefix + L".ini";
}

}  // namespace

bool RecognisedNoText(const std::vector<tagScShape>& blocks, bool pageMode, const std::wstring& picture) {
  if (!blocks.empty() || pageMode) return false;
  LOG4CPLUS_INFO(log4cplus::Logger::getRoot(), ">>识别失败,图片上没有返回任何文字，文件名字" << WideToUtf8(picture));
  return true;
}

std::wstring WordOutputName(const std::wstring& outputPath, bool keepLayout) {
  return GetPathOrName(outputPath, true) + (keepLayout ? L"/PB_" : L"/BJ_") + GetPathOrName(outputPath, false);
}

bool CWordWriter::CreatWord_SendText(const WordPageRequest& request, IWordPageHost& host, WordPageOutcome* outcome) {
  WordPageOutcome own;
  WordPageOutcome& result = outcome ? *outcome : own;
  if (request.picture.empty()) return false;
  std::wstring picture = request.picture;
  std::vector<tagScShape> blocks;
  result.recognitionCode = host.GetText_BD(picture, blocks);
  if (result.recognitionCode != 0) return false;
  result.textFound = !blocks.empty();
  if (RecognisedNoText(blocks, request.pageMode, request.picture)) return false;
  host.OnBlocksRecognised(request.mode, request.pageMode, blocks);
  // Docwright writes later, where nobody hears of a refused folder: it is
  // tried now, while the user can still be told.
  result.outputFailure = ProbeOutputFolder(GetPathOrName(request.outputPath, true));
  if (result.outputFailure != OutputFailure::None) return false;
  int width = 0, height = 0;
  if (!host.GetPic_Width_Height(picture, width, height)) width = 0;
  return SendBlocks(blocks, width, request, &result);
}

bool CWordWriter::SendBlocks(const std::vector<tagScShape>& blocks, int pictureWidth,
                             const WordPageRequest& request, WordPageOutcome* outcome) {
  auto started = [outcome](bool start) {
    if (!start && outcome) outcome->writerNotStarted = true;
    return start;
  };
  if (!IsCommandLineSafePath(request.outputPath)) return false;
  if (RecognisedNoText(blocks, request.pageMode, request.picture)) return false;
  const TextCommandLines lines = BuildTextCommandLines(blocks, pictureWidth, request.outputPath);
  if (static_cast<int>(lines.editable.size()) <= DocwrightLineLimit())
    return started(launcher_.Start(request.keepLayout ? lines.keepLayout : lines.editable));

  // The hand-over file holds the keep-layout line for both commands, in the
  // ANSI code page. A path that the code page cannot carry would reach
  // Docwright changed, so such a line is refused rather than misdirected.
  const std::string ansi = WideToAnsi(lines.keepLayout);
  const std::wstring handOver = HandOverFilePath(request);
  // Written whole before it is renamed into place: both commands of a PDF page read
  // the same file, and writing it for the second must not cut it short under the first.
  const bool written =
      AnsiToWide(ansi) == lines.keepLayout && IsCommandLineSafePath(handOver) && WriteWholeFile(handOver, ansi);
  // A page's file belongs to its page folder; a single output's goes with its command.
  const std::wstring ownHandOver = request.pageMode ? std::wstring() : handOver;
  if (!written) {
    RemoveHandOverFile(ownHandOver);
    return false;
  }
  const std::wstring command = (request.keepLayout ? L"TextPB_ini " : L"TextBJ_ini ") + QuotedIfSpaced(handOver);
  return started(launcher_.Start(command, ownHandOver));
}

bool JoinTextPages(const std::wstring& output, const std::wstring& prefix, int first, int last) {
  std::string joined;
  for (int page = first + 1; page <= last; ++page) {
    std::ifstream in(FileSystemPath(PageFileName(prefix, page, L".txt")), std::ios::binary);
    // Read by iterators: a blank page's empty file adds nothing and is no error.
    if (in) joined.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return WriteOutputFile(output, joined) == OutputFailure::None;
}

bool RenumberPageFiles(const std::wstring& prefix, const std::vector<int>& pageNumbers, const std::wstring& joined,
                       const std::vector<PageFileForm>& forms) {
  auto named = [](const std::wstring& pageFile, PageFileLayout layout) {
    return layout == PageFileLayout::Plain ? pageFile : WordOutputName(pageFile, layout == PageFileLayout::KeepLayout);
  };
  for (size_t k = 0; k < pageNumbers.size(); ++k) {
    for (const PageFileForm& form : forms) {
      const std::wstring from = named(PageFileName(prefix, pageNumbers[k], form.extension), form.layout);
      const std::wstring to = named(PageFileName(joined, static_cast<int>(k) + 1, form.extension), form.layout);
      std::error_code error;
      std::filesystem::rename(FileSystemPath(from), FileSystemPath(to), error);
      if (error) return false;
    }
  }
  return true;
}

bool CWordWriter::AllPagePdf2Word(const std::wstring& base, const std::wstring& prefix, int first, int last) {
  if (!IsCommandLineSafePath(base) || !IsCommandLineSafePath(prefix)) return false;
  const bool textJoined = JoinTextPages(base + L"_3.txt", prefix, first, last);
  return launcher_.Run(BuildAddWordLine(base, prefix, first, last)) == kDocwrightDone && textJoined;
}

bool CWordWriter::Select_PagePdf2Word(const std::wstring& outputPath, const std::wstring& prefix, int first,
                                      int last, int outputType, bool keepLayout) {
  if (outputType == OUT_TXT) return JoinTextPages(outputPath, prefix, first, last);
  if (!IsCommandLineSafePath(outputPath) || !IsCommandLineSafePath(prefix)) return false;
  return launcher_.Run(BuildAddWordLayoutLine(outputPath, prefix, first, last, outputType, keepLayout)) ==
         kDocwrightDone;
}

int CWordWriter::ResavePdf(const std::wstring& source, const std::wstring& target, const std::wstring& password) {
  if (!IsCommandLineSafePath(source) || !IsCommandLineSafePath(target)) return kDocwrightNotAsked;
  if (password.empty()) return launcher_.Run(BuildPdfOutSaveLine(source, target, L"ZROCR"));
  // The password never goes on the command line: a file only this user can
  // read hands it over, and Docwright deletes it once it has opened it.
  const std::wstring handOver = CreateUniqueTempFile(L"pdfpass", L"");
  if (handOver.empty() || !IsCommandLineSafePath(handOver)) return kDocwrightNotAsked;
  std::string bytes = WideToUtf8(password);
  const bool written = WriteWholeFile(handOver, bytes);
  std::fill(bytes.begin(), bytes.end(), '\0');
  const int exitCode = written ? launcher_.Run(BuildPdfOutSaveLine(source, target, L"@" + handOver))
                               : kDocwrightNotAsked;
  // Docwright deletes it; this covers a start that failed.
  DeleteFileW(handOver.c_str());
  return exitCode;
}
