/*
 * Streams pixel rows into a PNG file through zlib without holding the compressed picture in
 * memory. WriteFastPng writes the signature and IHDR, feeds each row to a single deflate stream,
 * sends the output as a series of IDAT chunks and closes with IEND. WriteChunk frames every chunk
 * with its length and checksum, and any failed write makes the whole call return false.
 */
#include "pdf/PngWriter.h"

#include <zlib.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

// Size of the output buffer, and so the largest IDAT body.
constexpr size_t kChunkBytes = 256 * 1024;

// Closes the file on the early returns; the successful path closes it by hand to see the result.
struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

// PNG stores its numbers high byte first: 794 becomes 00 00 03 1A.
void PutBigEndian(unsigned char* out, unsigned long value) {
  out[0] = static_cast<unsigned char>(value >> 24);
  out[1] = static_cast<unsigned char>(value >> 16);
  out[2] = static_cast<unsigned char>(value >> 8);
  out[3] = static_cast<unsigned char>(value);
}

bool WriteChunk(std::FILE* file, const char* type, const unsigned char* data, size_t length) {
  unsigned char head[8], tail[4];
  PutBigEndian(head, length);
  for (int i = 0; i < 4; ++i) head[4 + i] = static_cast<unsigned char>(type[i]);
  // The checksum covers the type and the data but not the length field.
  uLong crc = crc32(0, head + 4, 4);
  if (length) crc = crc32(crc, data, static_cast<uInt>(length));
  PutBigEndian(tail, crc);
  return std::fwrite(head, 1, 8, file) == 8 && (length == 0 || std::fwrite(data, 1, length, file) == length) &&
         std::fwrite(tail, 1, 4, file) == 4;
}

}  // namespace

bool WriteFastPng(const std::string& path, const unsigned char* samples, int width, int height, std::ptrdiff_t stride,
                  int components) {
  // Indexed by the number of components; the entries for 0 and 2 are placeholders, as those counts
  // are refused below.
  static const unsigned char kColourTypes[] = {0, 0, 0, 2, 6};
  if (width <= 0 || height <= 0 || components == 2 || components < 1 || components > 4) return false;
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
  if (!file) return false;
  static const unsigned char kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  unsigned char header[13];
  PutBigEndian(header, static_cast<unsigned long>(width));
  PutBigEndian(header + 4, static_cast<unsigned long>(height));
  header[8] = 8;
  header[9] = kColourTypes[components];
  // Compression method, filter method and interlace: 0 is deflate, the standard filter set and no
  // interlacing.
  header[10] = header[11] = header[12] = 0;
  if (std::fwrite(kSignature, 1, 8, file.get()) != 8 || !WriteChunk(file.get(), "IHDR", header, sizeof header))
    return false;

  // Level 1 and no row filter: a page's white space and text strokes still shrink well,
  // at several times the speed of the default level with filtering.
  z_stream stream{};
  if (deflateInit(&stream, Z_BEST_SPEED) != Z_OK) return false;
  std::vector<unsigned char> out(kChunkBytes);
  stream.next_out = out.data();
  stream.avail_out = static_cast<uInt>(out.size());
  // Feeds bytes on; an IDAT chunk goes out whenever the buffer is full, and at the end.
  auto feed = [&](const unsigned char* data, size_t length, int flush) {
    stream.next_in = const_cast<unsigned char*>(data);
    stream.avail_in = static_cast<uInt>(length);
    for (;;) {
      int status = deflate(&stream, flush);
      // Z_BUF_ERROR is let through: it only means no progress was possible, as when the previous
      // round used up the input just as it filled the buffer.
      if (status == Z_STREAM_ERROR) return false;
      bool full = stream.avail_out == 0, finished = status == Z_STREAM_END;
      if (full || finished) {
        if (!WriteChunk(file.get(), "IDAT", out.data(), out.size() - stream.avail_out)) return false;
        stream.next_out = out.data();
        stream.avail_out = static_cast<uInt>(out.size());
      }
      // A full buffer may hide more pending output, so the loop goes round again. With Z_FINISH
      // only the end of the stream ends it.
      if (finished || (flush == Z_NO_FLUSH && stream.avail_in == 0 && !full)) return true;
    }
  };
  static const unsigned char kNoFilter = 0;
  // Leaves out any padding in stride: 794 RGB pixels are 2382 bytes, preceded in the stream by the
  // row's filter byte.
  size_t rowBytes = static_cast<size_t>(width) * static_cast<size_t>(components);
  bool written = true;
  for (int y = 0; y < height && written; ++y)
    written = feed(&kNoFilter, 1, Z_NO_FLUSH) && feed(samples + y * stride, rowBytes, Z_NO_FLUSH);
  written = written && feed(nullptr, 0, Z_FINISH);
  deflateEnd(&stream);
  if (!written || !WriteChunk(file.get(), "IEND", nullptr, 0)) return false;
  // Buffered bytes may reach the disk only now, so the result of fclose counts. release() keeps
  // the deleter from closing the file twice.
  return std::fclose(file.release()) == 0;
}

