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

struct AreaShrinker::Columns {
  Spans spans;
};

namespace {
bool Shrinks(int sourceWidth, int sourceHeight, int width, int height) {
  return width > 0 && height > 0 && width <= sourceWidth && height <= sourceHeight;
}
}  // namespace

AreaShrinker::AreaShrinker(int sourceWidth, int sourceHeight, int width, int height, bool fromTop)
    : sourceWidth_(sourceWidth), sourceHeight_(sourceHeight), width_(width), height_(height), fromTop_(fromTop) {
  if (!Shrinks(sourceWidth, sourceHeight, width, height)) return;
  columns_ = std::make_unique<Columns>(Columns{MakeSpans(sourceWidth, width)});
  narrowed_.resize(size_t(sourceHeight) * size_t(width) * kChannels);
}

AreaShrinker::~AreaShrinker() = default;

// Rows are averaged across as they come, kept narrowed, then averaged down at the end.
// Sums stay within 64 bits: 255 x the source length, times the weights' scale.
void AreaShrinker::AddRow(const BYTE* in) {
  if (!columns_ || rowsAdded_ >= sourceHeight_) return;
  uint8_t* out = &narrowed_[size_t(rowsAdded_++) * size_t(width_) * kChannels];
  for (int x = 0; x < width_; ++x) {
    const Span& span = columns_->spans.spans[size_t(x)];
    uint64_t sum[kChannels] = {};
    for (int k = 0; k < span.count; ++k) {
      const BYTE* pixel = in + size_t(span.first + k) * kChannels;
      uint64_t weight = columns_->spans.weights[span.weights + size_t(k)];
      for (int c = 0; c < kChannels; ++c) sum[c] += weight * pixel[c];
    }
    for (int c = 0; c < kChannels; ++c)
      out[x * kChannels + c] = uint8_t((sum[c] + columns_->spans.total / 2) / columns_->spans.total);
  }
}

FIBITMAP* AreaShrinker::Finish() {
  if (!columns_ || rowsAdded_ != sourceHeight_) return nullptr;
  FIBITMAP* target = FreeImage_Allocate(width_, height_, 24, FI_RGBA_RED_MASK, FI_RGBA_GREEN_MASK, FI_RGBA_BLUE_MASK);
  if (!target) return nullptr;
  Spans rows = MakeSpans(sourceHeight_, height_);
  std::vector<uint64_t> sums(size_t(width_) * kChannels);
  for (int y = 0; y < height_; ++y) {
    const Span& span = rows.spans[size_t(y)];
    std::fill(sums.begin(), sums.end(), 0);
    for (int k = 0; k < span.count; ++k) {
      const uint8_t* in = &narrowed_[size_t(span.first + k) * size_t(width_) * kChannels];
      uint64_t weight = rows.weights[span.weights + size_t(k)];
      for (size_t i = 0; i < sums.size(); ++i) sums[i] += weight * in[i];
    }
    BYTE* out = FreeImage_GetScanLine(target, fromTop_ ? height_ - 1 - y : y);
    for (size_t i = 0; i < sums.size(); ++i) out[i] = BYTE((sums[i] + rows.total / 2) / rows.total);
  }
  // The narrowed rows go at once: the caller encodes next.
  std::vector<uint8_t>().swap(narrowed_);
  return target;
}

FIBITMAP* ShrinkByAreaAverage(FIBITMAP* source, int width, int height) {
  if (!source || FreeImage_GetBPP(source) != 24 || FreeImage_GetImageType(source) != FIT_BITMAP) return nullptr;
  int sourceWidth = int(FreeImage_GetWidth(source)), sourceHeight = int(FreeImage_GetHeight(source));
  if (!Shrinks(sourceWidth, sourceHeight, width, height)) return nullptr;
  AreaShrinker shrinker(sourceWidth, sourceHeight, width, height);
  for (int y = 0; y < sourceHeight; ++y) shrinker.AddRow(FreeImage_GetScanLine(source, y));
  return shrinker.Finish();
}

}  // namespace scribon
