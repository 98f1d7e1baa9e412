/*
 * Builds PNG files of zeros chunk by chunk, and black-box JPEGs through FreeImage, as byte strings
 * in memory. The PNG path appends signature, header, one data chunk and end chunk to a single
 * string; zlib supplies both the compressed rows and the chunk checksums. Writing to disk is just
 * that string streamed to a file.
 */
#include "PictureBomb.h"

#include <FreeImage.h>
#include <zlib.h>

#include <cstdint>
#include <fstream>
#include <vector>

namespace test_support {
namespace {

// Most significant byte first, as PNG stores its numbers: 400 goes out as 00 00 01 90.
void PutWord(std::string& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((value >> shift) & 0xFF);
}

// The length counts the data alone, while the checksum covers type and data; an empty chunk such
// as IEND still has a checksum, over its four letters.
void PutChunk(std::string& out, const char* type, const std::string& data) {
  PutWord(out, static_cast<std::uint32_t>(data.size()));
  std::string typed = std::string(type, 4) + data;
  out += typed;
  PutWord(out, static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(typed.data()), typed.size())));
}

// Each row is a filter byte and its bytes of zeros, deflated row by row so that the
// picture is never held whole.
std::string DeflatedRows(size_t rowBytes, int height) {
  // One row serves for the whole picture, since deflate only reads it.
  std::vector<unsigned char> row(1 + rowBytes, 0);
  z_stream stream{};
  deflateInit(&stream, Z_BEST_COMPRESSION);
  std::string out;
  std::vector<unsigned char> buffer(1 << 16);
  for (int y = 0; y < height; ++y) {
    stream.next_in = row.data();
    stream.avail_in = static_cast<uInt>(row.size());
    const int flush = y + 1 == height ? Z_FINISH : Z_NO_FLUSH;
    // A full buffer may mean more output is waiting, so deflate is called again until it leaves
    // room.
    do {
      stream.next_out = buffer.data();
      stream.avail_out = static_cast<uInt>(buffer.size());
      deflate(&stream, flush);
      out.append(reinterpret_cast<char*>(buffer.data()), buffer.size() - stream.avail_out);
    } while (stream.avail_out == 0 || (flush == Z_FINISH && stream.avail_in > 0));
  }
  deflateEnd(&stream);
  return out;
}

}  // namespace

std::string PngBomb(int width, int height, BombPixels pixels) {
  const bool rgba = pixels == BombPixels::Rgba;
  std::string png = "\x89PNG\r\n\x1a\n";
  std::string header;
  PutWord(header, static_cast<std::uint32_t>(width));
  PutWord(header, static_cast<std::uint32_t>(height));
  // Bit depth and colour type (1-bit grey or 8-bit RGBA), then deflate, no filter, no interlace.
  header += rgba ? std::string("\x08\x06\x00\x00\x00", 5) : std::string("\x01\x00\x00\x00\x00", 5);
  PutChunk(png, "IHDR", header);
  // One-bit rows round up to whole bytes: width 9 takes 2 bytes, or 36 as RGBA.
  const size_t rowBytes = rgba ? static_cast<size_t>(width) * 4 : (static_cast<size_t>(width) + 7) / 8;
  PutChunk(png, "IDAT", DeflatedRows(rowBytes, height));
  PutChunk(png, "IEND", "");
  return png;
}

bool WritePngBomb(const std::string& path, int width, int height, BombPixels pixels) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << PngBomb(width, height, pixels);
  return static_cast<bool>(file);
}

}  // namespace test_support

namespace test_support {

std::string GreyJpeg(int width, int height) {
  FIBITMAP* grey = FreeImage_Allocate(width, height, 8);
  FIMEMORY* memory = FreeImage_OpenMemory();
  std::string jpeg;
  if (grey && memory && FreeImage_SaveToMemory(FIF_JPEG, grey, memory, 0)) {
    BYTE* bytes = nullptr;
    DWORD size = 0;
    FreeImage_AcquireMemory(memory, &bytes, &size);
    // The bytes belong to the memory stream, so they are copied before it closes.
    jpeg.assign(reinterpret_cast<const char*>(bytes), size);
  }
  if (memory) FreeImage_CloseMemory(memory);
  if (grey) FreeImage_Unload(grey);
  return jpeg;
}

}  // namespace test_support
