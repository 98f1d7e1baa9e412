// What the service answered to the last update check: the offered update, if any,
// and the settings it hands out (contact address, web sites, copyright).
#pragma once

#include <cstdint>
#include <string>

namespace Talk2Svr {

struct tag_Check_Update_Info {
  std::int32_t code = 0;         // the service's result code; 200 is success
  std::string contactAddress;    // customer-service contact URL, UTF-8 bytes
  std::wstring website;
  std::wstring copyright;
  std::wstring ver;              // version of the offered update, as the service writes it
  std::wstring setupurl;
  std::string md5;               // of the package, 32 upper-case hex digits
  bool iszip = false;            // the package is a ZIP archive, else an installer
  bool isquietly = false;        // apply without asking the user
  bool hasUpdate = false;
  std::wstring param;            // command-line parameters for an installer
  std::wstring setupname;
  std::wstring updateMessage;    // release notes
  std::wstring size;             // package size as display text
  std::wstring helpsite;
  std::wstring message;          // the service's top-level message
};

}  // namespace Talk2Svr
