// How large a picture may be before any of it is decoded. Pictures come from the user's
// files, the screen, PDF pages and the service's callers, and a few hundred compressed
// bytes can announce billions of pixels: every decoder reads the size from the header
// first and asks here whether, and how far reduced, the picture may be decoded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace picture_bounds {

// At most this many pixels are decoded at once: 2^27, a 16384 x 8192 picture, 512 MB at
// 32 bits. Photos of 100 megapixels and a 9000 x 8000 upload still fit.
constexpr std::uint64_t kLargestDecodedPixels = std::uint64_t(1) << 27;

// FreeImage's header is left out: its Windows-like names clash with the platform layer's
// and with leptonica's. The format is FreeImage's FREE_IMAGE_FORMAT number.
struct PictureHeader {
  int format = -1;
  int width = 0;
  int height = 0;
};

// The format and pixel size a file's header announces, read without decoding pixels (for
// an icon, of its largest image). Nothing when the format is unknown,
// cannot be read, or keeps its size where only a full decode finds it.
std::optional<PictureHeader> ReadPictureHeader(const std::string& utf8Path);
std::optional<PictureHeader> ReadPictureHeader(const unsigned char* data, std::size_t size);

bool FitsDecodeBudget(std::int64_t width, std::int64_t height);

// The FreeImage load flags, to be added to the format's own, for a picture of which
// `neededSide` pixels of the longer side are needed (0: all of them): a JPEG larger than
// that, or over the budget, is decoded by libjpeg at 1/2, 1/4 or 1/8 of its size, never
// below the needed side where the budget allows. Nothing when even the smallest decode
// would not fit.
std::optional<int> BoundedLoadFlags(const PictureHeader& header, int neededSide);

// What the user is told about a file whose header announces a picture that not even a
// reduced decode brings within the budget: "图片尺寸过大（W x H）". Empty for any other
// file, unreadable ones included: their decoder says so.
std::wstring TooLargeReason(const std::string& utf8Path);

}  // namespace picture_bounds
