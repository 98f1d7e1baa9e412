// Joining page documents into one. The page documents are written by other
// Docwright processes that the caller started without waiting, so a page that
// is not there yet is waited for, up to a deadline shared by the whole join,
// and skipped after it.
#pragma once

#include <chrono>
#include <string>

#include "TextCommand.h"

namespace docwright {

struct JoinRequest {
  std::string output;     // exactly where the joined document goes
  std::string prefix;     // page i's output is prefix + i (three digits at least) + extension
  std::string extension;  // ".doc" or ".docx"
  int first = 0;          // pages first + 1 to last
  int last = 0;
  Layout layout = Layout::KeepLayout;
};

struct JoinResult {
  bool written = false;
  int pagesJoined = 0;
  int pagesMissing = 0;
};

// The page document written for page `number` of a prefix: the Word output
// name of prefix + number + extension.
std::string PageDocumentPath(const std::string& prefix, int number, const std::string& extension, Layout layout);

// How long a join waits for missing pages: DOCWRIGHT_PAGE_WAIT_MS when set, else 5 s.
std::chrono::milliseconds PageWaitFromEnvironment();

JoinResult JoinPages(const JoinRequest& request, std::chrono::steady_clock::time_point deadline);

}  // namespace docwright
