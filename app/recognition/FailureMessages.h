// What a failed recognition tells the user: its cause (the picture, the
// service, the output folder, the disk) in a sentence for the message box and
// in a few characters for a list row.
#pragma once

#include <string>
#include <vector>

#include "workflow/OutputFile.h"

enum class FailureCause {
  Picture,       // unreadable, of an unknown format, or not preparable for upload
  Service,       // no answer, or an answer that is no result
  OutputFolder,  // missing or not writable
  DiskFull,
  NoText,        // the service found no text where a document needs some
};

// The cause behind a recognition call's code (CPubData): 6 the service, any
// other the picture. A picture that could not be prepared because the temp
// folder is full is the disk's failure: tempFolderFull says so.
FailureCause CauseOfRecognitionCode(int code, bool tempFolderFull);
FailureCause CauseOfOutputFailure(OutputFailure failure);

// The message box text; folder names the output folder for OutputFolder.
std::wstring FailureMessage(FailureCause cause, const std::wstring& folder);
// The few characters a list row shows in place of "失败".
std::wstring FailureRowNote(FailureCause cause);

// A PDF row whose pages partly failed: the short note ("第3页失败",
// "第3、5页失败", "第3页等4页失败") and the full list for its tool tip.
std::wstring FailedPagesNote(const std::vector<int>& pages);
std::wstring FailedPagesDetail(const std::vector<int>& pages);

// A page range that holds no page of the document (5-9 of a 3-page file).
inline constexpr wchar_t kRangeOutsideNote[] = L"页码超出范围";
inline constexpr wchar_t kRangeOutsideDetail[] = L"所选页码超出了文件的页数，请重新选择页码!";
