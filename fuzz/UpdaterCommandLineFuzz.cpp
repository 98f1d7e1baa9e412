// zrupdate's command line, as UTF-8 bytes turned into the wide line it parses.
#include <string>

#include "CmdLineParser.h"
#include "FuzzSupport.h"
#include "common/TextConversion.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  CmdLineParser parser;
  parser.Parse(UTF82Unicode(std::string(reinterpret_cast<const char*>(data), size)));
  for (const wchar_t* key : {L"o", L"e", L"c", L"m", L"--o", L""}) {
    const int count = parser.Count(key);
    for (int i = 0; i <= count; ++i) parser.GetValue(key, i);
  }
  fuzz::Check(parser.Options().size() <= parser.Tokens().size(), "more options than tokens");
  return 0;
}
