// GUIDs in their braced text form, and new random GUIDs.
#include <cstdio>
#include <random>

#include "platform/com.h"

namespace {

// Gives -1 for anything else, including the terminating zero, which is what stops ReadHex at the
// end of a short text.
int HexDigit(wchar_t c) {
  if (c >= L'0' && c <= L'9') return c - L'0';
  if (c >= L'a' && c <= L'f') return c - L'a' + 10;
  if (c >= L'A' && c <= L'F') return c - L'A' + 10;
  return -1;
}

// Reads `digits` hex digits at text[*at]; false on anything else.
bool ReadHex(LPCOLESTR text, size_t* at, int digits, std::uint32_t* value) {
  *value = 0;
  // Each digit shifts the earlier ones up by four bits: "1F" gives 1, then 1 * 16 + 15 = 31.
  // Callers ask for at most 8 digits, which just fill 32 bits.
  for (int i = 0; i < digits; ++i) {
    int digit = HexDigit(text[*at]);
    if (digit < 0) return false;
    *value = *value * 16 + static_cast<std::uint32_t>(digit);
    ++*at;
  }
  return true;
}

// Moves on only after a match, so it cannot step past the terminating zero.
bool Expect(LPCOLESTR text, size_t* at, wchar_t c) {
  if (text[*at] != c) return false;
  ++*at;
  return true;
}

// Accepts only the braced form with groups of 8, 4, 4, 4 and 12 digits. The result is gathered in
// a local, so *guid stays as it was on failure.
bool ParseGuid(LPCOLESTR text, GUID* guid) {
  if (!text || !guid) return false;
  size_t at = 0;
  std::uint32_t value = 0;
  GUID parsed;
  if (!Expect(text, &at, L'{') || !ReadHex(text, &at, 8, &value)) return false;
  parsed.Data1 = value;
  if (!Expect(text, &at, L'-') || !ReadHex(text, &at, 4, &value)) return false;
  parsed.Data2 = static_cast<std::uint16_t>(value);
  if (!Expect(text, &at, L'-') || !ReadHex(text, &at, 4, &value)) return false;
  parsed.Data3 = static_cast<std::uint16_t>(value);
  if (!Expect(text, &at, L'-')) return false;
  // Data4 holds the last two groups: two bytes, a hyphen, then six bytes.
  for (int i = 0; i < 8; ++i) {
    if (i == 2 && !Expect(text, &at, L'-')) return false;
    if (!ReadHex(text, &at, 2, &value)) return false;
    parsed.Data4[i] = static_cast<std::uint8_t>(value);
  }
  // The text must end right after the brace; trailing characters make it invalid.
  if (!Expect(text, &at, L'}') || text[at] != 0) return false;
  *guid = parsed;
  return true;
}

}  // namespace

int StringFromGUID2(REFGUID guid, LPOLESTR buffer, int bufferLength) {
  // 32 digits, 4 hyphens and 2 braces make 38 characters, plus the terminating zero. A shorter
  // buffer gets 0 and is not written.
  constexpr int kLength = 39;
  if (!buffer || bufferLength < kLength) return 0;
  std::swprintf(buffer, kLength, L"{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", guid.Data1,
                static_cast<unsigned>(guid.Data2), static_cast<unsigned>(guid.Data3),
                static_cast<unsigned>(guid.Data4[0]), static_cast<unsigned>(guid.Data4[1]),
                static_cast<unsigned>(guid.Data4[2]), static_cast<unsigned>(guid.Data4[3]),
                static_cast<unsigned>(guid.Data4[4]), static_cast<unsigned>(guid.Data4[5]),
                static_cast<unsigned>(guid.Data4[6]), static_cast<unsigned>(guid.Data4[7]));
  return kLength;
}

// Differs from IIDFromString only in the code for malformed or null text.
HRESULT CLSIDFromString(LPCOLESTR text, LPCLSID clsid) {
  if (!clsid) return E_INVALIDARG;
  return ParseGuid(text, clsid) ? NOERROR : CO_E_CLASSSTRING;
}

HRESULT IIDFromString(LPCOLESTR text, LPIID iid) {
  if (!iid) return E_INVALIDARG;
  return ParseGuid(text, iid) ? S_OK : E_INVALIDARG;
}

HRESULT CoCreateGuid(GUID* guid) {
  if (!guid) return E_INVALIDARG;
  // One generator per thread, seeded on its first use, so no lock is needed.
  static thread_local std::mt19937_64 generator{std::random_device{}()};
  std::uint64_t high = generator(), low = generator();
  // The top 32 bits of high fill Data1, the next 16 Data2 and the lowest 12 Data3, whose top
  // nibble is overwritten: 0xABCD becomes 0x4BCD.
  guid->Data1 = static_cast<std::uint32_t>(high >> 32);
  guid->Data2 = static_cast<std::uint16_t>(high >> 16);
  // Version 4 in the top nibble of Data3, the RFC 4122 variant in Data4[0].
  guid->Data3 = static_cast<std::uint16_t>((high & 0x0FFF) | 0x4000);
  for (int i = 0; i < 8; ++i) guid->Data4[i] = static_cast<std::uint8_t>(low >> (8 * i));
  // Keeps the low six bits and sets the top two to binary 10, so 0xFF becomes 0xBF.
  guid->Data4[0] = static_cast<std::uint8_t>((guid->Data4[0] & 0x3F) | 0x80);
  return S_OK;
}
