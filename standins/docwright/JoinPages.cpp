/*
 * Gathers numbered page documents and writes them as one. JoinPages goes through the numbers in
 * ascending order, waits for each file, reads it in the format that the requested extension names
 * and keeps its content and section. A page that does not appear or cannot be read is counted and
 * passed over, so the output is still written from the others.
 */
#include "JoinPages.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <thread>
#include <vector>

#include "Arguments.h"
#include "DocxDocument.h"
#include "RtfDocument.h"

namespace docwright {
namespace {

constexpr auto kPollInterval = std::chrono::milliseconds(50);
constexpr auto kDefaultPageWait = std::chrono::milliseconds(5000);

// The file is looked for before the clock is read, so a page already in place is accepted even
// after the deadline.
bool WaitForFile(const std::string& path, std::chrono::steady_clock::time_point deadline) {
  std::error_code ignored;
  while (!std::filesystem::is_regular_file(path, ignored)) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(kPollInterval);
  }
  return true;
}

}  // namespace

std::string PageDocumentPath(const std::string& prefix, int number, const std::string& extension, Layout layout) {
  char digits[16];
  // Pads to three digits and lets longer numbers grow: 7 gives "007", 1234 stays "1234".
  std::snprintf(digits, sizeof digits, "%03d", number);
  return WordOutputName(prefix + digits + extension, layout);
}

std::chrono::milliseconds PageWaitFromEnvironment() {
  const char* text = std::getenv("DOCWRIGHT_PAGE_WAIT_MS");
  std::optional<int> value = text ? ParseInt(text) : std::nullopt;
  // Zero is a valid setting, while a negative or unparsable one falls back to the default.
  if (!value || *value < 0) return kDefaultPageWait;
  return std::chrono::milliseconds(*value);
}

JoinResult JoinPages(const JoinRequest& request, std::chrono::steady_clock::time_point deadline) {
  const DocumentFormat format = FormatOfPath(request.extension);
  JoinResult result;
  std::vector<DocumentPage> pages;
  // The first number is exclusive: first 2 and last 5 join pages 3, 4 and 5.
  for (int number = request.first + 1; number <= request.last; ++number) {
    std::string path = PageDocumentPath(request.prefix, number, request.extension, request.layout);
    std::optional<DocumentPage> page;
    if (WaitForFile(path, deadline)) page = format == DocumentFormat::Docx ? ReadDocxPage(path) : ReadRtfPage(path);
    if (!page) {
      std::fprintf(stderr, "Docwright: page %d skipped, no readable document at %s\n", number, path.c_str());
      ++result.pagesMissing;
      continue;
    }
    pages.push_back(std::move(*page));
    ++result.pagesJoined;
  }
  // The pages decide the format: the output name may differ from theirs.
  result.written = format == DocumentFormat::Docx ? WriteDocx(request.output, pages) : WriteRtf(request.output, pages);
  return result;
}

}  // namespace docwright
