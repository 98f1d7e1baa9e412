#include "PictureScaling.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace scribon {
namespace {

constexpr int kChannels = 3;

// How one output position is made of source positions: in units where a source pixel is
// `to` long and an output pixel `from` long, output pixel o covers [o*from, (o+1)*from)
// and source pixel i covers [i*to, (i+1)*to); the weight of i is their overlap.
struct Span {
  int first = 0;
  int count = 0;
  size_t weights = 0;  // index of the first weight
};

struct Spans {
  std::vector<Span> spans;
  std::vector<uint32_t> weights;
  uint64_t total = 0;  // the sum of each span's weights: `from`
};

Spans MakeSpans(int from, int to) {
  Spans result;
  result.total = uint64_t(from);
  result.spans.resize(size_t(to));
  for (int o = 0; o < to; ++o) {
    uint64_t start = uint64_t(o) * uint64_t(from), end = start + uint64_t(from);
    Span& span = result.spans[size_t(o)];
    span.first = int(start / uint64_t(to));
    span.weights = result.weights.size();
    for (int i = span.first; uint64_t(i) * uint64_t(to) < end && i < from; ++i) {
      uint64_t pixelStart = uint64_t(i) * uint64_t(to), pixelEnd = pixelStart + uint64_t(to);
      uint64_t overlap = std::min(end, pixelEnd) - std::max(start, pixelStart);
      result.weights.push_back(uint32_t(overlap));
      ++span.count;
    }
  }
  return result;
}

}  // namespace

FIBITMAP* ShrinkByAreaAverage(FIBITMAP* source, int width, int height) {
  if (!source || FreeImage_GetBPP(source) != 24 || FreeImage_GetImageType(source) != FIT_BITMAP) return nullptr;
  int sourceWidth = int(FreeImage_GetWidth(source)), sourceHeight = int(FreeImage_GetHeight(source));
  if (width <= 0 || height <= 0 || width > sourceWidth || height > sourceHeight) return nullptr;
  FIBITMAP* target = FreeImage_Allocate(width, height, 24, FI_RGBA_RED_MASK, FI_RGBA_GREEN_MASK, FI_RGBA_BLUE_MASK);
  if (!target) return nullptr;

  Spans columns = MakeSpans(sourceWidth, width);
  Spans rows = MakeSpans(sourceHeight, height);
  // Rows averaged across first, kept whole, then averaged down. Sums stay within 64 bits:
  // 255 x the source length, times the weights' scale.
  std::vector<uint8_t> narrowed(size_t(sourceHeight) * size_t(width) * kChannels);
  for (int y = 0; y < sourceHeight; ++y) {
    const BYTE* in = FreeImage_GetScanLine(source, y);
    uint8_t* out = &narrowed[size_t(y) * size_t(width) * kChannels];
    for (int x = 0; x < width; ++x) {
      const Span& span = columns.spans[size_t(x)];
      uint64_t sum[kChannels] = {};
      for (int k = 0; k < span.count; ++k) {
        const BYTE* pixel = in + size_t(span.first + k) * kChannels;
        uint64_t weight = columns.weights[span.weights + size_t(k)];
        for (int c = 0; c < kChannels; ++c) sum[c] += weight * pixel[c];
      }
      for (int c = 0; c < kChannels; ++c) out[x * kChannels + c] = uint8_t((sum[c] + columns.total / 2) / columns.total);
    }
  }
  std::vector<uint64_t> sums(size_t(width) * kChannels);
  for (int y = 0; y < height; ++y) {
    const Span& span = rows.spans[size_t(y)];
    std::fill(sums.begin(), sums.end(), 0);
    for (int k = 0; k < span.count; ++k) {
      const uint8_t* in = &narrowed[size_t(span.first + k) * size_t(width) * kChannels];
      uint64_t weight = rows.weights[span.weights + size_t(k)];
      for (size_t i = 0; i < sums.size(); ++i) sums[i] += weight * in[i];
    }
    BYTE* out = FreeImage_GetScanLine(target, y);
    for (size_t i = 0; i < sums.size(); ++i) out[i] = BYTE((sums[i] + rows.total / 2) / rows.total);
  }
  return target;
}

}  // namespace scribon
