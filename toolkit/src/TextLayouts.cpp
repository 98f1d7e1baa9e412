/*
 * Splits a text into paragraphs and gives their positions and heights while laying out just those
 * that are asked for. Update has to run first: it cuts the text, lays out the first paragraph and
 * estimates the others. Layout later replaces an estimate with the real size and marks the tops
 * below it as stale, and Top recomputes those when they are next needed. Heights outlive the
 * layouts themselves, of which a limited number is held.
 */
#include "TextLayouts.h"

#include <algorithm>
#include <cmath>

#include "TextCodec.h"

namespace DuiLib {
namespace {

// Layouts kept at once: a screenful of paragraphs and more; the rest keep their height.
constexpr size_t kHeldLayouts = 256;
// A paragraph is laid out in pieces of at most this many characters: a text without
// line breaks wraps at the piece's end, which only hostile text ever shows.
constexpr size_t kLongestPiece = 4096;

}  // namespace

TextLayouts::TextLayouts() {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
  cairo_t* scratch = cairo_create(surface);
  // The Pango context outlives the scratch Cairo objects, which are needed just to create it.
  m_context = pango_cairo_create_context(scratch);
  cairo_destroy(scratch);
  cairo_surface_destroy(surface);
}

TextLayouts::~TextLayouts() {
  Clear();
  g_object_unref(m_context);
}

// Paragraphs hold plain pointers, so their references are dropped by hand. The held indexes and
// the count of known tops refer to the old paragraphs and have to go with them.
void TextLayouts::Clear() {
  for (Paragraph& paragraph : m_paragraphs)
    if (paragraph.layout) g_object_unref(paragraph.layout);
  m_paragraphs.clear();
  m_tops.clear();
  m_topsKnown = 0;
  m_held.clear();
}

void TextLayouts::Update(const std::wstring& shown, const LayoutFont& font, int width, bool multiline) {
  if (!m_paragraphs.empty() && shown == m_text && font == m_font && width == m_width && multiline == m_multiline)
    return;
  Clear();
  m_text = shown;
  m_font = font;
  m_width = width;
  m_multiline = multiline;
  // An empty text still has the height of a line.
  const std::wstring& text = shown.empty() ? std::wstring(L" ") : shown;
  size_t start = 0;
  while (true) {
    // A single-line text is one paragraph, whatever line breaks it contains.
    size_t end = multiline ? text.find(L'\n', start) : std::wstring::npos;
    size_t stop = end == std::wstring::npos ? text.size() : end;
    // A run of 10000 characters becomes pieces starting at 0, 4096 and 8192. No character is
    // skipped between pieces, unlike at a line break.
    if (multiline && stop - start > kLongestPiece) {
      m_paragraphs.push_back({int(start), text.substr(start, kLongestPiece)});
      start += kLongestPiece;
      continue;
    }
    // A text that ends in a line break gets an empty last paragraph, which gives the caret a line
    // to stand on: "ab\n" has paragraphs at 0 and 3.
    m_paragraphs.push_back({int(start), text.substr(start, stop - start)});
    if (end == std::wstring::npos) break;
    start = end + 1;
  }
  m_tops.assign(m_paragraphs.size(), 0);
  // The first paragraph gives the height of a line for the estimates of the others.
  Layout(0);
  for (Paragraph& paragraph : m_paragraphs)
    if (!paragraph.exact) Estimate(paragraph);
}

void TextLayouts::Estimate(Paragraph& paragraph) const {
  // Wide (CJK) characters take about the font's size, others about half of it.
  double pixels = 0;
  // At size 12, 100 Latin characters come to 660 pixels; with a wrap width of 300 that makes 3
  // lines.
  for (wchar_t character : paragraph.text) pixels += character >= 0x1100 ? m_font.size : m_font.size * 0.55;
  int lines = 1;
  if (m_multiline && m_width > 0) lines = std::max(1, static_cast<int>(std::ceil(pixels / m_width)));
  paragraph.width = std::min(static_cast<int>(pixels), m_width > 0 ? m_width : static_cast<int>(pixels));
  paragraph.height = lines * m_paragraphs.front().firstLineHeight;
}

// The layout belongs to this object: callers must not release it or keep it across a later Layout
// or Update call.
PangoLayout* TextLayouts::Layout(size_t index) {
  Paragraph& paragraph = m_paragraphs[index];
  if (paragraph.layout) return paragraph.layout;
  PangoLayout* layout = pango_layout_new(m_context);
  PangoFontDescription* description = pango_font_description_new();
  pango_font_description_set_family(description, m_font.family.c_str());
  // An absolute size is in device units, so the font does not depend on a resolution set in Pango.
  // The size is at least 1.
  pango_font_description_set_absolute_size(description, std::max(1, m_font.size) * PANGO_SCALE);
  if (m_font.bold) pango_font_description_set_weight(description, PANGO_WEIGHT_BOLD);
  pango_layout_set_font_description(layout, description);
  pango_font_description_free(description);
  if (m_multiline && m_width > 0) {
    pango_layout_set_width(layout, m_width * PANGO_SCALE);
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
  }
  // Line breaks are then shown within the line and do not start a new one.
  if (!m_multiline) pango_layout_set_single_paragraph_mode(layout, TRUE);
  std::string utf8 = WideToUtf8(paragraph.text);
  pango_layout_set_text(layout, utf8.c_str(), int(utf8.size()));
  ++m_layoutsMade;
  paragraph.layout = layout;
  // Saved before the call below overwrites the height with the real one.
  const int estimated = paragraph.height;
  pango_layout_get_pixel_size(layout, &paragraph.width, &paragraph.height);
  // A paragraph's own top depends on the heights before it, so it stays valid: when paragraph 5
  // changes, the tops from 6 on are recomputed. One laid out again after its release is already
  // exact and disturbs nothing.
  if (!paragraph.exact && paragraph.height != estimated) m_topsKnown = std::min(m_topsKnown, index + 1);
  paragraph.exact = true;
  PangoLayoutIter* iter = pango_layout_get_iter(layout);
  PangoRectangle logical;
  pango_layout_iter_get_line_extents(iter, nullptr, &logical);
  paragraph.firstLineHeight = logical.height / PANGO_SCALE;
  pango_layout_iter_free(iter);
  m_held.push_back(index);
  // The layout made longest ago goes first, even if it was used recently. The new one is at the
  // back, so the pointer returned stays valid. A released paragraph keeps its text and size.
  while (m_held.size() > kHeldLayouts) {
    Paragraph& oldest = m_paragraphs[m_held.front()];
    g_object_unref(oldest.layout);
    oldest.layout = nullptr;
    m_held.pop_front();
  }
  return layout;
}

int TextLayouts::Top(size_t paragraph) {
  // Continues from the last known top, so repeated calls cost little: heights of 20, 40 and 20
  // give tops of 0, 20 and 60.
  for (; m_topsKnown <= paragraph; ++m_topsKnown)
    m_tops[m_topsKnown] = m_topsKnown == 0 ? 0 : m_tops[m_topsKnown - 1] + m_paragraphs[m_topsKnown - 1].height;
  return m_tops[paragraph];
}

// Includes estimates for paragraphs not yet laid out, so the total can change as they are.
int TextLayouts::TotalHeight() { return Top(m_paragraphs.size() - 1) + m_paragraphs.back().height; }

int TextLayouts::WidestLine() {
  int widest = 0;
  for (const Paragraph& paragraph : m_paragraphs) widest = std::max(widest, paragraph.width);
  return widest;
}

int TextLayouts::FirstLineHeight() { return m_paragraphs.front().firstLineHeight; }

size_t TextLayouts::ParagraphAt(int position) const {
  // Finds the first paragraph that starts after the position and steps back one. With starts 0 and
  // 4, position 3 is in the first and 4 in the second.
  auto after = std::upper_bound(m_paragraphs.begin(), m_paragraphs.end(), position,
                                [](int value, const Paragraph& paragraph) { return value < paragraph.start; });
  return after == m_paragraphs.begin() ? 0 : size_t(after - m_paragraphs.begin() - 1);
}

size_t TextLayouts::ParagraphAtY(int y) {
  // The search needs the tops in ascending order, and stale entries could break that.
  TotalHeight();  // every top known
  auto after = std::upper_bound(m_tops.begin(), m_tops.end(), y);
  // A point above the text gives the first paragraph and one below it the last.
  return after == m_tops.begin() ? 0 : size_t(after - m_tops.begin() - 1);
}

}  // namespace DuiLib
