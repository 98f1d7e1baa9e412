/*
 * Draws lines of known text into a PNG and scores how far a recognised text strays from the true
 * one. WriteTextPng passes its lines as a single column to WriteColumnsPng, which measures the
 * columns on a scratch surface, sizes the page, paints background and text, then shrinks the
 * result if asked. Drawing happens in enlarged pixels, while the returned sizes and line boxes are
 * in pixels of the finished picture. The random painting uses fixed seeds, so a repeated run draws
 * the same blotches and grain. CharacterErrorRate stands apart from the drawing and works on
 * strings alone.
 */
#include "TextPicture.h"

#include "common/EditDistance.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>

namespace zrocr_pictures {
namespace {

constexpr const char* kFontFamily = "WenQuanYi Micro Hei";
// The main font holds blank glyphs for a few characters (the degree Celsius sign among them),
// so Pango does not fall back by itself; those are drawn in this font instead, so that the
// picture shows every character of its true text.
constexpr const char* kFallbackFamily = "Droid Sans Fallback";

// The caller owns the returned layout and releases it with g_object_unref. The size is absolute,
// in device units rather than points, so no screen resolution enters into it. The layout keeps its
// own copy of the font description, which is why it can be freed here.
PangoLayout* MakeLayout(cairo_t* cairo, double fontPixels) {
  PangoLayout* layout = pango_cairo_create_layout(cairo);
  PangoFontDescription* font = pango_font_description_new();
  pango_font_description_set_family(font, kFontFamily);
  pango_font_description_set_absolute_size(font, fontPixels * PANGO_SCALE);
  pango_layout_set_font_description(layout, font);
  pango_font_description_free(font);
  return layout;
}

// Marks the characters the layout's font draws blank to be drawn in the fallback font.
void DrawBlankGlyphsInFallback(PangoLayout* layout, const std::string& line) {
  // The characters are measured one at a time on a copy, so the layout keeps the whole line as its
  // text. The layout must already hold this same line, because the attribute ranges below are byte
  // offsets into it.
  PangoLayout* probe = pango_layout_copy(layout);
  // The copy brings along the marks of the line before; left in place, they would have some
  // characters measured in the fallback font.
  pango_layout_set_attributes(probe, nullptr);
  PangoAttrList* attributes = pango_attr_list_new();
  for (size_t start = 0; start < line.size();) {
    // One character runs from its lead byte over the continuation bytes (10xxxxxx) that follow: E2
    // 84 83 gives end = start + 3.
    size_t end = start + 1;
    while (end < line.size() && (static_cast<unsigned char>(line[end]) & 0xc0) == 0x80) ++end;
    pango_layout_set_text(probe, line.c_str() + start, int(end - start));
    PangoRectangle ink;
    pango_layout_get_pixel_extents(probe, &ink, nullptr);
    // A space has no ink in any font, so it is not taken for a missing glyph.
    if (ink.width == 0 && line[start] != ' ') {
      PangoAttribute* family = pango_attr_family_new(kFallbackFamily);
      family->start_index = unsigned(start);
      family->end_index = unsigned(end);
      pango_attr_list_insert(attributes, family);
    }
    start = end;
  }
  // This replaces the marks of the previous line even when the new list is empty. The layout holds
  // its own reference, so the one made here is dropped.
  pango_layout_set_attributes(layout, attributes);
  pango_attr_list_unref(attributes);
  g_object_unref(probe);
}

// Decodes UTF-8 and drops blanks and line breaks, so a different line layout costs nothing in the
// error rate. The lead byte tells how many bytes follow and how many of its own bits count: for E2
// 84 83, extra is 2, the mask is 0x0f, and the point grows 0x2, 0x84, 0x2103.
std::u32string Codepoints(const std::string& utf8) {
  std::u32string points;
  for (size_t i = 0; i < utf8.size();) {
    unsigned char c = utf8[i];
    int extra = c >= 0xf0 ? 3 : c >= 0xe0 ? 2 : c >= 0xc0 ? 1 : 0;
    char32_t point = extra == 0 ? c : c & (0x3f >> extra);
    for (int k = 1; k <= extra && i + k < utf8.size(); ++k) point = (point << 6) | (utf8[i + k] & 0x3f);
    i += extra + 1;
    if (point != U' ' && point != U'\n' && point != U'\t' && point != U'\r') points += point;
  }
  return points;
}

// Light falling unevenly on tinted paper, with soft blotches.
void PaintPhotoBackground(cairo_t* cairo, int width, int height) {
  cairo_pattern_t* light = cairo_pattern_create_linear(0, 0, width, height);
  cairo_pattern_add_color_stop_rgb(light, 0, 0.93, 0.89, 0.80);
  cairo_pattern_add_color_stop_rgb(light, 0.6, 0.78, 0.74, 0.66);
  cairo_pattern_add_color_stop_rgb(light, 1, 0.62, 0.60, 0.56);
  cairo_set_source(cairo, light);
  cairo_paint(cairo);
  cairo_pattern_destroy(light);
  std::mt19937 random(7);
  std::uniform_real_distribution<double> unit(0, 1);
  for (int i = 0; i < 12; ++i) {
    double x = unit(random) * width, y = unit(random) * height, radius = (0.1 + 0.3 * unit(random)) * height;
    cairo_pattern_t* blotch = cairo_pattern_create_radial(x, y, 0, x, y, radius);
    // About half the blotches darken the paper and half lighten it. Each is a quarter opaque in
    // its middle and fades to nothing at its rim, so no edge shows.
    double shade = unit(random) < 0.5 ? 0.3 : 1.0;
    cairo_pattern_add_color_stop_rgba(blotch, 0, shade, shade * 0.95, shade * 0.85, 0.25);
    cairo_pattern_add_color_stop_rgba(blotch, 1, shade, shade, shade, 0);
    cairo_set_source(cairo, blotch);
    cairo_paint(cairo);
    cairo_pattern_destroy(blotch);
  }
}

// Sensor grain over paper and ink alike.
void AddGrain(cairo_surface_t* surface) {
  // Cairo must finish its pending drawing before the bytes are touched directly, and must be told
  // of the change afterwards by cairo_surface_mark_dirty.
  cairo_surface_flush(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  int stride = cairo_image_surface_get_stride(surface);
  std::mt19937 random(11);
  std::normal_distribution<double> grain(0, 9);
  for (int y = 0; y < cairo_image_surface_get_height(surface); ++y) {
    for (int x = 0; x < cairo_image_surface_get_width(surface); ++x) {
      unsigned char* pixel = data + y * stride + 4 * x;
      int shift = int(grain(random));
      // One shift for all three colour bytes changes the brightness and leaves the tint; the
      // fourth byte of the pixel is unused in RGB24. Clamping keeps a bright pixel from wrapping
      // round to black.
      for (int c = 0; c < 3; ++c) pixel[c] = (unsigned char)std::clamp(pixel[c] + shift, 0, 255);
    }
  }
  cairo_surface_mark_dirty(surface);
}

}  // namespace

TextPicture WriteTextPng(const std::vector<std::string>& lines, double fontPixels, const std::string& pngPath,
                         const PictureLook& look) {
  return WriteColumnsPng({lines}, fontPixels, pngPath, look);
}

TextPicture WriteColumnsPng(const std::vector<std::vector<std::string>>& columns, double fontPixels,
                            const std::string& pngPath, const PictureLook& look) {
  // A reduceFrom below 1 counts as 1. With fontPixels 20 and reduceFrom 3, text is drawn at 60
  // pixels with a gutter of 180, which is 60 in the finished picture.
  const double scale = std::max(1.0, look.reduceFrom);
  const double drawPixels = fontPixels * scale;
  const int gutter = int(drawPixels * 3);
  // Measure first on a scratch surface, so each column fits its longest line.
  cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1);
  cairo_t* measure = cairo_create(scratch);
  PangoLayout* measureLayout = MakeLayout(measure, drawPixels);
  std::vector<int> columnWidths;
  size_t tallest = 0;
  int widest = 0;  // all columns with their gutters
  for (const auto& column : columns) {
    int columnWidth = 0;
    for (const auto& line : column) {
      pango_layout_set_text(measureLayout, line.c_str(), -1);
      DrawBlankGlyphsInFallback(measureLayout, line);
      PangoRectangle ink, logical;
      pango_layout_get_pixel_extents(measureLayout, &ink, &logical);
      columnWidth = std::max(columnWidth, logical.width);
    }
    // The gutter goes before every column but the first: widths 100 and 80 with a gutter of 60
    // make 240.
    widest += columnWidth + (columnWidths.empty() ? 0 : gutter);
    columnWidths.push_back(columnWidth);
    tallest = std::max(tallest, column.size());
  }
  g_object_unref(measureLayout);
  cairo_destroy(measure);
  cairo_surface_destroy(scratch);

  const double angle = look.angleDegrees * M_PI / 180;
  // A turned page needs room for the ends of its longest line to rise and fall.
  int margin = int(drawPixels * 2 + widest * std::abs(std::sin(angle)) / 2);
  int lineStep = int(drawPixels * look.lineStepEm);
  // The page size is given in finished pixels, so it is scaled up before comparing. Text that
  // needs more room than the page enlarges the picture.
  int drawWidth = std::max(widest + 2 * margin, int(look.pageWidth * scale));
  int drawHeight = std::max(int(tallest) * lineStep + 2 * margin, int(look.pageHeight * scale));
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, drawWidth, drawHeight);
  cairo_t* cairo = cairo_create(surface);
  if (look.photoBackground) {
    PaintPhotoBackground(cairo, drawWidth, drawHeight);
    cairo_set_source_rgb(cairo, 0.16, 0.13, 0.12);
  } else {
    cairo_set_source_rgb(cairo, 1, 1, 1);
    cairo_paint(cairo);
    cairo_set_source_rgb(cairo, 0, 0, 0);
  }
  // Turns everything drawn from here on about the centre of the picture. The background is already
  // painted, so its light stays with the picture and does not turn with the text.
  cairo_translate(cairo, drawWidth / 2.0, drawHeight / 2.0);
  cairo_rotate(cairo, angle);
  cairo_translate(cairo, -drawWidth / 2.0, -drawHeight / 2.0);
  // Made after the rotation, since a Pango layout takes up the transformation its cairo context
  // has at creation.
  PangoLayout* layout = MakeLayout(cairo, drawPixels);
  TextPicture picture;
  auto at = [scale](int value) { return int(std::lround(value / scale)); };
  int x = margin;
  for (size_t column = 0; column < columns.size(); ++column) {
    int y = margin;
    for (const auto& line : columns[column]) {
      pango_layout_set_text(layout, line.c_str(), -1);
      DrawBlankGlyphsInFallback(layout, line);
      PangoRectangle ink, logical;
      pango_layout_get_pixel_extents(layout, &ink, &logical);
      cairo_move_to(cairo, x, y);
      pango_cairo_show_layout(cairo, layout);
      // The ink box is relative to the layout's origin, hence the added x and y. At scale 3, x =
      // 120 and ink.x = 4 give a left edge of 124 / 3, rounded to 41.
      picture.lines.push_back({line, at(x + ink.x), at(y + ink.y), at(x + ink.x + ink.width), at(y + ink.y + ink.height)});
      // A fixed step, whatever the line's own height, keeps the column within the height reckoned
      // from tallest * lineStep.
      y += lineStep;
    }
    x += columnWidths[column] + gutter;
  }
  g_object_unref(layout);
  cairo_destroy(cairo);
  // Grain comes before the reduction, so shrinking averages it along with the text.
  if (look.photoBackground) AddGrain(surface);

  picture.width = int(std::lround(drawWidth / scale));
  picture.height = int(std::lround(drawHeight / scale));
  if (scale > 1) {
    cairo_surface_t* reduced = cairo_image_surface_create(CAIRO_FORMAT_RGB24, picture.width, picture.height);
    cairo_t* reduce = cairo_create(reduced);
    cairo_scale(reduce, 1 / scale, 1 / scale);
    // The source is set after cairo_scale so that it is shrunk with it, and the filter below
    // applies to this source only.
    cairo_set_source_surface(reduce, surface, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(reduce), CAIRO_FILTER_GOOD);
    cairo_paint(reduce);
    cairo_destroy(reduce);
    cairo_surface_destroy(surface);
    // From here surface names the reduced picture, so the single destroy at the end fits both
    // paths.
    surface = reduced;
  }
  cairo_surface_flush(surface);
  cairo_surface_write_to_png(surface, pngPath.c_str());
  cairo_surface_destroy(surface);
  return picture;
}

// An empty expected text would divide by zero, so it scores 0 against nothing and 1 against
// anything else. The rate can pass 1: two expected characters read as five, the first two right,
// give 3 / 2 = 1.5.
double CharacterErrorRate(const std::string& expected, const std::string& recognised) {
  std::u32string a = Codepoints(expected), b = Codepoints(recognised);
  if (a.empty()) return b.empty() ? 0.0 : 1.0;
  return double(EditDistance(std::u32string_view(a), std::u32string_view(b))) / double(a.size());
}

}  // namespace zrocr_pictures
