// Docwright's command line: the split into tokens, the page command read from them,
// and the page and boxes laid out for it (nothing is written).
#include <climits>
#include <string>

#include "Arguments.h"
#include "FuzzSupport.h"
#include "PageLayout.h"
#include "TextCommand.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::string> tokens =
      docwright::SplitCommandLine(std::string_view(reinterpret_cast<const char*>(data), size));
  for (const std::string& token : tokens) {
    docwright::Unquoted(token);
    docwright::ParseInt(token);
  }
  if (tokens.empty()) return 0;
  docwright::TextCommand command;
  std::string error;
  if (!docwright::ParseTextCommand({tokens.begin() + 1, tokens.end()}, command, error)) return 0;
  docwright::PageForCommand(command);
  docwright::HalfPointsForHeight(command.rowHeight);
  docwright::FormatOfPath(command.outputPath);
  for (auto layout : {docwright::Layout::KeepLayout, docwright::Layout::Editable})
    docwright::WordOutputName(command.outputPath, layout);
  for (const auto& block : command.blocks) {
    if (docwright::HasPlace(block)) docwright::PlaceOf(block);
    const long long height = static_cast<long long>(block.bottom) - block.top;
    if (height >= INT_MIN && height <= INT_MAX) docwright::HalfPointsForHeight(static_cast<int>(height));
  }
  return 0;
}
