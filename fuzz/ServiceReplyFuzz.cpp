// The service client's update-check reply, read with either contact preference.
#include <string>

#include "FuzzSupport.h"
#include "ServiceRequests.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string reply(reinterpret_cast<const char*>(data), size);
  for (bool preferAfterSales : {false, true}) {
    Talk2Svr::tag_Check_Update_Info info;
    Talk2Svr::ParseUpdateReply(reply, preferAfterSales, info);
  }
  return 0;
}
