// Builds small .ico files in memory for icon tests: one square image of a single
// colour whose left half is transparent, stored as a 24-bit DIB (transparency in
// the AND mask), a 32-bit DIB (in the alpha channel) or a PNG.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <string>

namespace ico_builder {

enum class Storage { Dib24, Dib32, Png };

// Writes the low byte first, as icon files and DIB headers need, whatever the byte order of the
// machine.
inline void Put16(std::string& out, unsigned value) {
  out.push_back(static_cast<char>(value & 0xFF));
  out.push_back(static_cast<char>((value >> 8) & 0xFF));
}
// Low half first, so 22 becomes the bytes 16 00 00 00 in hex.
inline void Put32(std::string& out, std::uint32_t value) {
  Put16(out, value & 0xFFFF);
  Put16(out, value >> 16);
}

inline std::string PngImage(int size, std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, red / 255.0, green / 255.0, blue / 255.0);
  // A new ARGB surface is fully transparent, so only the right half is painted. For an odd size
  // the extra column is coloured: size 5 fills columns 2 to 4.
  cairo_rectangle(cr, size / 2, 0, size - size / 2, size);
  cairo_fill(cr);
  cairo_destroy(cr);
  std::string png;
  cairo_surface_write_to_png_stream(
      surface,
      [](void* closure, const unsigned char* data, unsigned int length) {
        // Cairo may deliver the PNG in several pieces, so each is appended.
        static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
        return CAIRO_STATUS_SUCCESS;
      },
      &png);
  cairo_surface_destroy(surface);
  return png;
}

// Lays out a 40-byte header, the colour rows and then the mask rows, with no bitmap file header,
// as an icon stores it.
inline std::string DibImage(int size, int bitCount, std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  std::string image;
  // Rows are padded to whole 4-byte units. Five pixels of 24 bits take 15 bytes and are stored in
  // 16; a 16-pixel mask row needs 2 bytes and takes 4.
  size_t colourRow = ((static_cast<size_t>(size) * bitCount + 31) / 32) * 4;
  size_t maskRow = ((static_cast<size_t>(size) + 31) / 32) * 4;
  Put32(image, 40);
  Put32(image, static_cast<std::uint32_t>(size));
  // The height in an icon's header counts colour and mask rows together: 32 for a 16-pixel image.
  Put32(image, static_cast<std::uint32_t>(size * 2));
  Put16(image, 1);
  Put16(image, static_cast<unsigned>(bitCount));
  for (int i = 0; i < 6; ++i) Put32(image, 0);
  // A positive height means bottom-up rows, but all rows are alike here, so the order does not
  // show.
  for (int y = 0; y < size; ++y) {
    std::string row;
    for (int x = 0; x < size; ++x) {
      bool transparent = x < size / 2;
      row += static_cast<char>(blue);
      row += static_cast<char>(green);
      row += static_cast<char>(red);
      if (bitCount == 32) row += static_cast<char>(transparent ? 0 : 255);
    }
    row.resize(colourRow, '\0');
    image += row;
  }
  for (int y = 0; y < size; ++y) {
    std::string row(maskRow, '\0');
    // A set bit means transparent, and the leftmost pixel is the highest bit: x = 3 sets 0x10 in
    // byte 0.
    for (int x = 0; x < size / 2; ++x) row[x / 8] = static_cast<char>(row[x / 8] | (0x80 >> (x % 8)));
    image += row;
  }
  return image;
}

inline std::string MakeIco(Storage storage, int size, std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  std::string image = storage == Storage::Png ? PngImage(size, red, green, blue)
                                              : DibImage(size, storage == Storage::Dib24 ? 24 : 32, red, green, blue);
  std::string ico;
  Put16(ico, 0);
  Put16(ico, 1);
  Put16(ico, 1);
  // Width and height have one byte each. A size of 256 wraps to 0, which is how the format writes
  // 256.
  ico.push_back(static_cast<char>(size));
  ico.push_back(static_cast<char>(size));
  ico.push_back(0);
  ico.push_back(0);
  Put16(ico, 1);
  Put16(ico, storage == Storage::Dib24 ? 24 : 32);
  Put32(ico, static_cast<std::uint32_t>(image.size()));
  // The image starts after the 6-byte file header and the single 16-byte directory entry.
  Put32(ico, 22);
  return ico + image;
}

}  // namespace ico_builder
