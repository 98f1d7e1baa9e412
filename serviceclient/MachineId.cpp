#include "MachineId.h"

#include <ctime>
#include <random>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

#include "TextConversion.h"
#include "common/Md5.h"
#include "platform/com.h"
#include "platform/win32.h"

namespace Talk2Svr {

std::string MakeGuidText() {
  const HRESULT initialised = CoInitialize(nullptr);
  GUID guid;
  const bool made = SUCCEEDED(CoCreateGuid(&guid));
  if (SUCCEEDED(initialised)) CoUninitialize();
  if (!made) return {};
  return FormatString("{%08X-%04X-%04x-%02X%02X-%02X%02X%02X%02X%02X%02X}", guid.Data1, guid.Data2, guid.Data3,
                      guid.Data4[0], guid.Data4[1], guid.Data4[2], guid.Data4[3], guid.Data4[4], guid.Data4[5],
                      guid.Data4[6], guid.Data4[7]);
}

std::string MakeCpuIdText() {
  // EAX, EBX, ECX, EDX of leaves 1 and 3; zeros where the processor has no such
  // instruction, so that the id is still made from its other pieces.
  unsigned leaf1[4] = {};
  unsigned leaf3[4] = {};
#if defined(__x86_64__) || defined(__i386__)
  __cpuid(1, leaf1[0], leaf1[1], leaf1[2], leaf1[3]);
  __cpuid(3, leaf3[0], leaf3[1], leaf3[2], leaf3[3]);
#endif
  return FormatString("%08X%08X", leaf1[3], leaf1[0]) + FormatString("%08X%08X", leaf3[3], leaf3[2]);
}

std::string MakeTimeStamp(const SYSTEMTIME& localTime) {
  return FormatString("%04d%02d%02d%02d%02d%02d", localTime.wYear, localTime.wMonth, localTime.wDay,
                      localTime.wHour, localTime.wMinute, localTime.wSecond);
}

std::string MakeRandomText(unsigned seed) {
  // A generator of our own rather than the C library's, whose one shared state
  // other threads may be drawing from at the same time.
  std::minstd_rand draw(seed);
  std::string text;
  for (int i = 0; i < 40; ++i) {
    switch (draw() % 3) {
      case 1: text += static_cast<char>('A' + draw() % 26); break;
      case 2: text += static_cast<char>('a' + draw() % 26); break;
      default: text += static_cast<char>('0' + draw() % 10); break;
    }
  }
  return text;
}

std::string ComposeMachineIdSource(const std::string& guid, const std::string& cpu, const std::string& timeStamp,
                                   const std::string& random, const std::string& productCode, DWORD tick) {
  return FormatString("%s+%s+%s+%s+%s+%d", guid.c_str(), cpu.c_str(), timeStamp.c_str(), random.c_str(),
                      productCode.c_str(), static_cast<int>(tick));
}

std::string MakeMachineId(const std::string& productCode) {
  SYSTEMTIME now;
  GetLocalTime(&now);
  const std::string source =
      ComposeMachineIdSource(MakeGuidText(), MakeCpuIdText(), MakeTimeStamp(now),
                             MakeRandomText(static_cast<unsigned>(std::time(nullptr))), productCode, GetTickCount());
  return Md5OfString(source);
}

}  // namespace Talk2Svr
