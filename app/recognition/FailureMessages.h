// What a failed recognition tells the user: its cause (the picture, the
// service, the output folder, the disk) in a sentence for the message box and
// in a few characters for a list row.
#pragma once

#include <string>
#include <vector>

#include "workflow/OutputFile.h"

enum class FailureCause {
  Picture,       // unreadable, of an unknown format, or not preparable for upload
  Service,       // no answer: a connection refused or cut, a time-out
  Refused,       // the service answered and refused the request (an error reply)
  ReplyUnusable,  // the service answered with a reply that cannot be read (too large, not JSON)
  OutputFolder,  // missing or not writable
  DiskFull,
  NoText,            // the service found no text where a document needs some
  UnsupportedName,   // the picture's name ends in none of the accepted endings: no output name
  UnsafeOutputPath,  // Docwright takes the output path on its command line, where a quote
                     // or a control character cannot travel
  Document,          // a PDF that cannot be opened or read
  PasswordRefused,   // a protected PDF whose password was not accepted
  PasswordMissing,   // a protected PDF for which no password was given
  DocumentWriter,    // Docwright, which re-saves PDFs and writes Word documents, could not be started
};

// A failure as the worker found it: its cause and, for the output folder, which one.
struct RecognitionFailure {
  FailureCause cause = FailureCause::Picture;
  std::wstring folder;
};

inline constexpr wchar_t kUnsupportedPicture[] = L"格式不支持，请重新选择图片！";

// The cause behind a recognition call's code (CPubData). A service that
// answered and refused, or answered with a reply that cannot be used, is told
// as such; no answer is the service's only when the picture itself can be
// read. A picture that could not be prepared because the temp folder is full
// is the disk's failure.
FailureCause CauseOfRecognitionCode(int code, bool pictureReadable, bool tempFolderFull);
FailureCause CauseOfOutputFailure(OutputFailure failure);

// The message box text; folder names the output folder for OutputFolder.
std::wstring FailureMessage(FailureCause cause, const std::wstring& folder);
inline std::wstring FailureMessage(const RecognitionFailure& failure) {
  return FailureMessage(failure.cause, failure.folder);
}
// The few characters a list row shows in place of "失败".
std::wstring FailureRowNote(FailureCause cause);

// A PDF row whose pages partly failed: the short note ("第3页失败",
// "第3、5页失败", "第3页等4页失败") and the full list for its tool tip.
std::wstring FailedPagesNote(const std::vector<int>& pages);
std::wstring FailedPagesDetail(const std::vector<int>& pages);

// What the user is told after a merged batch whose document was written without
// some of its pictures: the sentence, and the names of the pictures it lacks for
// the box's field, so that a partial document is not taken for a whole one.
struct MergedWithoutNotice {
  std::wstring text;
  std::wstring names;
};
MergedWithoutNotice MergedWithoutPictures(const std::vector<std::wstring>& missingPictures);

// A page range that names no pages (4-2, 0-0).
inline constexpr wchar_t kRangeRefusedNote[] = L"页码不正确";
inline constexpr wchar_t kRangeRefusedDetail[] = L"所选页码不正确，请重新选择页码!";
// A page range that holds no page of the document (5-9 of a 3-page file).
inline constexpr wchar_t kRangeOutsideNote[] = L"页码超出范围";
inline constexpr wchar_t kRangeOutsideDetail[] = L"所选页码超出了文件的页数，请重新选择页码!";
