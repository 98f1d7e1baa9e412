// Text conversion in both directions: the input as GBK and as UTF-8 bytes, and as
// UTF-32 units (any value, surrogates and values past U+10FFFF included), each into a
// buffer of exactly the size the first call asks for.
#include <cstring>

#include "FuzzSupport.h"
#include "platform/codepage.h"

namespace {

constexpr UINT kCodePages[] = {936, CP_UTF8};

void ToWideAndBack(UINT codePage, const char* bytes, int count) {
  const int wideCount = MultiByteToWideChar(codePage, 0, bytes, count, nullptr, 0);
  fuzz::Check(wideCount >= 0, "negative length");
  if (wideCount == 0) return;
  fuzz::GuardedBuffer<wchar_t> wide(static_cast<std::size_t>(wideCount));
  const int converted = MultiByteToWideChar(codePage, 0, bytes, count, wide.data(), wideCount);
  wide.CheckGuard();
  fuzz::Check(converted == wideCount, "sizing and converting disagree");
  for (UINT back : kCodePages) {
    const int narrowCount = WideCharToMultiByte(back, 0, wide.data(), converted, nullptr, 0, nullptr, nullptr);
    if (narrowCount <= 0) continue;
    fuzz::GuardedBuffer<char> narrow(static_cast<std::size_t>(narrowCount));
    WideCharToMultiByte(back, 0, wide.data(), converted, narrow.data(), narrowCount, nullptr, nullptr);
    narrow.CheckGuard();
    // One unit short: the call must refuse rather than write past the end.
    fuzz::GuardedBuffer<char> shortBuffer(static_cast<std::size_t>(narrowCount - 1));
    WideCharToMultiByte(back, 0, wide.data(), converted, shortBuffer.data(), narrowCount - 1, nullptr, nullptr);
    shortBuffer.CheckGuard();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const char* bytes = reinterpret_cast<const char*>(data);
  for (UINT codePage : kCodePages) {
    ToWideAndBack(codePage, bytes, static_cast<int>(size));
    // The zero-terminated form (count -1) of the same bytes.
    std::string terminated(bytes, size);
    ToWideAndBack(codePage, terminated.c_str(), -1);
  }
  std::vector<wchar_t> units(size / sizeof(wchar_t));
  if (!units.empty()) std::memcpy(units.data(), data, units.size() * sizeof(wchar_t));
  for (UINT codePage : kCodePages) {
    const int count = WideCharToMultiByte(codePage, 0, units.data(), static_cast<int>(units.size()), nullptr, 0,
                                          nullptr, nullptr);
    if (count <= 0) continue;
    fuzz::GuardedBuffer<char> narrow(static_cast<std::size_t>(count));
    WideCharToMultiByte(codePage, 0, units.data(), static_cast<int>(units.size()), narrow.data(), count, nullptr,
                        nullptr);
    narrow.CheckGuard();
  }
  return 0;
}
