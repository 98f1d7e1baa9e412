// Runs scribon's calls from a program folder of its own, as the program does, and prints
// what they returned:  scribon_probe PICTURE CALL...
//   result CALL CODE            then one "block L T R B GROUP HEX" line per block in the
//                               vector; the vector starts with one sentinel block
//   path CALL UTF8-PATH         for Bmp2Jpg and LargePicToMin
//   size CALL 0|1 WIDTH HEIGHT  for Size and OcrSize
//   log TEXT                    each line scribon logs, before the result of its call
#include "ocrclient/PubData.h"
#include "platform/codepage.h"

#include <log4cplus/consoleappender.h>
#include <log4cplus/initializer.h>
#include <log4cplus/layout.h>
#include <log4cplus/logger.h>

#include <cstdio>
#include <functional>
#include <map>
#include <string>

namespace {

using Recognition = int (PubData::CPubData::*)(std::wstring&, std::vector<tagScShape>&);

const std::map<std::string, Recognition> kRecognitions = {
    {"GetText_BD", &PubData::CPubData::GetText_BD},
    {"GetText_JK", &PubData::CPubData::GetText_JK},
    {"IDCard_Front", &PubData::CPubData::GetText_BD_IDCard_Front},
    {"IDCard_Back", &PubData::CPubData::GetText_BD_IDCard_Back},
    {"BankCard", &PubData::CPubData::GetText_BD_BankCard},
    {"Business_Bicense", &PubData::CPubData::GetText_BD_Business_Bicense},
    {"Vehicle_License", &PubData::CPubData::GetText_BD_Vehicle_License},
    {"Driving_License", &PubData::CPubData::GetText_BD_Driving_License},
    {"Train_Ticket", &PubData::CPubData::GetText_BD_Train_Ticket},
    {"Taxi_Receipt", &PubData::CPubData::GetText_BD_Taxi_Receipt},
    {"Vat_Invoice", &PubData::CPubData::GetText_BD_Vat_Invoice},
    {"Quota_Invoice", &PubData::CPubData::GetText_BD_Quota_Invoice},
};

std::string Hex(const std::string& bytes) {
  std::string hex;
  char two[3];
  for (unsigned char c : bytes) {
    std::snprintf(two, sizeof two, "%02x", c);
    hex += two;
  }
  return hex.empty() ? "-" : hex;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  log4cplus::Initializer logging;
  log4cplus::SharedAppenderPtr console(new log4cplus::ConsoleAppender());
  console->setLayout(std::make_unique<log4cplus::PatternLayout>("log %m%n"));
  log4cplus::Logger::getRoot().addAppender(console);
  std::wstring picture = Utf8ToWide(argv[1]);
  PubData::CPubData data;
  for (int i = 2; i < argc; ++i) {
    std::string call = argv[i];
    if (auto found = kRecognitions.find(call); found != kRecognitions.end()) {
      tagScShape sentinel;
      sentinel.text = "sentinel";
      sentinel.left = -7;
      std::vector<tagScShape> blocks{sentinel};
      int code = (data.*(found->second))(picture, blocks);
      std::printf("result %s %d\n", call.c_str(), code);
      for (const auto& block : blocks)
        std::printf("block %d %d %d %d %d %s\n", block.left, block.top, block.right, block.bottom, block.groupId,
                    Hex(block.text).c_str());
    } else if (call == "Bmp2Jpg" || call == "LargePicToMin") {
      std::wstring path = call == "Bmp2Jpg" ? data.Bmp2Jpg(picture) : data.LargePicToMin(picture);
      std::printf("path %s %s\n", call.c_str(), WideToUtf8(path).c_str());
    } else if (call == "Size" || call == "OcrSize") {
      int width = -1, height = -1;
      bool ok = call == "Size" ? data.GetPic_Width_Height(picture, width, height)
                               : data.GetOcrPic_Width_Height(picture, width, height);
      std::printf("size %s %d %d %d\n", call.c_str(), ok ? 1 : 0, width, height);
    } else {
      std::printf("unknown %s\n", call.c_str());
    }
    std::fflush(stdout);
  }
  return 0;
}
