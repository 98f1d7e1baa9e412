#include "TextPicture.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <memory>

namespace zrocr_pictures {
namespace {

constexpr const char* kFontFamily = "WenQuanYi Micro Hei";

PangoLayout* MakeLayout(cairo_t* cairo, double fontPixels) {
  PangoLayout* layout = pango_cairo_create_layout(cairo);
  PangoFontDescription* font = pango_font_description_new();
  pango_font_description_set_family(font, kFontFamily);
  pango_font_description_set_absolute_size(font, fontPixels * PANGO_SCALE);
  pango_layout_set_font_description(layout, font);
  pango_font_description_free(font);
  return layout;
}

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

}  // namespace

TextPicture WriteTextPng(const std::vector<std::string>& lines, double fontPixels, const std::string& pngPath) {
  return WriteColumnsPng({lines}, fontPixels, pngPath);
}

TextPicture WriteColumnsPng(const std::vector<std::vector<std::string>>& columns, double fontPixels,
                            const std::string& pngPath) {
  int margin = int(fontPixels * 2);
  int gutter = int(fontPixels * 3);
  int lineStep = int(fontPixels * 1.8);
  // Measure first on a scratch surface, so each column fits its longest line.
  cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1);
  cairo_t* measure = cairo_create(scratch);
  PangoLayout* measureLayout = MakeLayout(measure, fontPixels);
  std::vector<int> columnWidths;
  size_t tallest = 0;
  for (const auto& column : columns) {
    int widest = 0;
    for (const auto& line : column) {
      pango_layout_set_text(measureLayout, line.c_str(), -1);
      PangoRectangle ink, logical;
      pango_layout_get_pixel_extents(measureLayout, &ink, &logical);
      widest = std::max(widest, logical.width);
    }
    columnWidths.push_back(widest);
    tallest = std::max(tallest, column.size());
  }
  g_object_unref(measureLayout);
  cairo_destroy(measure);
  cairo_surface_destroy(scratch);

  TextPicture picture;
  picture.width = 2 * margin;
  for (size_t i = 0; i < columnWidths.size(); ++i) picture.width += columnWidths[i] + (i > 0 ? gutter : 0);
  picture.height = int(tallest) * lineStep + 2 * margin;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, picture.width, picture.height);
  cairo_t* cairo = cairo_create(surface);
  cairo_set_source_rgb(cairo, 1, 1, 1);
  cairo_paint(cairo);
  cairo_set_source_rgb(cairo, 0, 0, 0);
  PangoLayout* layout = MakeLayout(cairo, fontPixels);
  int x = margin;
  for (size_t i = 0; i < columns.size(); ++i) {
    int y = margin;
    for (const auto& line : columns[i]) {
      pango_layout_set_text(layout, line.c_str(), -1);
      PangoRectangle ink, logical;
      pango_layout_get_pixel_extents(layout, &ink, &logical);
      cairo_move_to(cairo, x, y);
      pango_cairo_show_layout(cairo, layout);
      picture.lines.push_back({line, x + ink.x, y + ink.y, x + ink.x + ink.width, y + ink.y + ink.height});
      y += lineStep;
    }
    x += columnWidths[i] + gutter;
  }
  g_object_unref(layout);
  cairo_destroy(cairo);
  cairo_surface_flush(surface);
  cairo_surface_write_to_png(surface, pngPath.c_str());
  cairo_surface_destroy(surface);
  return picture;
}

double CharacterErrorRate(const std::string& expected, const std::string& recognised) {
  std::u32string a = Codepoints(expected), b = Codepoints(recognised);
  if (a.empty()) return b.empty() ? 0.0 : 1.0;
  std::vector<size_t> previous(b.size() + 1), current(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) previous[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    current[0] = i;
    for (size_t j = 1; j <= b.size(); ++j)
      current[j] = std::min({previous[j] + 1, current[j - 1] + 1, previous[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
    std::swap(previous, current);
  }
  return double(previous[b.size()]) / double(a.size());
}

}  // namespace zrocr_pictures
