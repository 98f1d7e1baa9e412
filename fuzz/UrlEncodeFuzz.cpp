// The two URL encoders: the recognition library's form encoding, and webreq's
// percent-encoding into the caller's fixed buffer (its size from the first byte, or
// the size its callers use).
#include <string>

#include "FuzzSupport.h"
#include "RequestEncoding.h"
#include "UrlEncode.h"
#include "webreq/webreq.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::string encoded = scribon::UrlEncode(text);
  fuzz::Check(encoded.size() <= 3 * text.size(), "form encoding longer than three bytes a byte");
  if (size == 0) return 0;
  const std::string rest = text.substr(1);  // zero-terminated: the encoder stops at the first zero
  for (std::size_t outSize : {static_cast<std::size_t>(data[0]), static_cast<std::size_t>(kWebreqUrlEncodeBufferSize)}) {
    fuzz::GuardedBuffer<char> out(outSize);
    webreq::PercentEncode(rest.c_str(), out.data(), outSize);
    out.CheckGuard();
    if (outSize > 0) fuzz::Check(std::string(out.data(), outSize).find('\0') != std::string::npos, "no end inside the buffer");
  }
  return 0;
}
