// The updater's update description, and the decision and road taken from it.
#include <string>

#include "FuzzSupport.h"
#include "UpdateDecision.h"
#include "UpdateInfoParser.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  UpInfoMap entries;
  if (!ParseUpdateInfo(std::string(reinterpret_cast<const char*>(data), size), entries)) return 0;
  for (const char* installed : {"", "1.0.0.1", "99.99.99.99"}) {
    const UpdateDecision decision = DecideUpdate(entries, installed);
    ChooseRoad(decision, false);
    ChooseRoad(decision, true);
  }
  return 0;
}
