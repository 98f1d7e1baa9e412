// The machine id: an MD5 over a GUID, the processor's identification, the time,
// random characters, the product code and the uptime, made once and then kept in
// main.ini so that the same installation always reports the same id.
#pragma once

#include <string>

#include "platform/wintypes.h"

namespace Talk2Svr {

std::string MakeGuidText();
std::string MakeCpuIdText();
std::string MakeTimeStamp(const SYSTEMTIME& localTime);
std::string MakeRandomText(unsigned seed);  // 40 characters: upper, lower and digits

// The text whose digest is the id: "guid+cpu+time+random+product+tick".
std::string ComposeMachineIdSource(const std::string& guid, const std::string& cpu, const std::string& timeStamp,
                                   const std::string& random, const std::string& productCode, DWORD tick);

// A new id: 32 upper-case hex digits.
std::string MakeMachineId(const std::string& productCode);

}  // namespace Talk2Svr
