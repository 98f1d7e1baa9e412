#include "TextEditor.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cwctype>

#include "DuiLib/PaintManager.h"
#include "TextCodec.h"

namespace DuiLib {
namespace {

// Pango counts UTF-8 bytes; the editor counts characters.
int ByteIndex(const std::wstring& text, int position) {
  int bytes = 0;
  for (int i = 0; i < position && i < static_cast<int>(text.size()); ++i) {
    auto code = static_cast<unsigned>(text[static_cast<size_t>(i)]);
    bytes += code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
  }
  return bytes;
}

int CharIndex(const std::wstring& text, int byteIndex) {
  int bytes = 0;
  for (int i = 0; i < static_cast<int>(text.size()); ++i) {
    if (bytes >= byteIndex) return i;
    auto code = static_cast<unsigned>(text[static_cast<size_t>(i)]);
    bytes += code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
  }
  return static_cast<int>(text.size());
}

PangoLayout* MakeLayout(cairo_t* cr, CPaintManagerUI* manager, int font, int width, const std::wstring& text,
                        bool multiline) {
  PangoLayout* layout = pango_cairo_create_layout(cr);
  const TFontInfo* info = manager ? manager->GetFontInfo(font) : nullptr;
  PangoFontDescription* description = pango_font_description_new();
  std::wstring name = info ? info->sFontName.str() : L"";
  std::string family = "WenQuanYi Micro Hei";
  if (!name.empty() && name != L"微软雅黑" && name != L"Microsoft YaHei" && name != L"宋体" && name != L"SimSun")
    family = WideToUtf8(name) + ",WenQuanYi Micro Hei";
  pango_font_description_set_family(description, family.c_str());
  int size = info ? info->iSize : 12;
  if (manager) size = manager->GetDPIObj()->Scale(size);
  pango_font_description_set_absolute_size(description, std::max(1, size) * PANGO_SCALE);
  if (info && info->bBold) pango_font_description_set_weight(description, PANGO_WEIGHT_BOLD);
  pango_layout_set_font_description(layout, description);
  pango_font_description_free(description);
  if (multiline && width > 0) {
    pango_layout_set_width(layout, width * PANGO_SCALE);
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
  }
  if (!multiline) pango_layout_set_single_paragraph_mode(layout, TRUE);
  std::string utf8 = WideToUtf8(text);
  pango_layout_set_text(layout, utf8.c_str(), -1);
  return layout;
}

bool Allowed(wchar_t ch, bool numberOnly, bool multiline) {
  if (ch == L'\n') return multiline;
  if (ch == L'\r') return false;
  if (ch < 0x20 && ch != L'\t') return false;
  if (numberOnly) return ch >= L'0' && ch <= L'9';
  return true;
}

}  // namespace

std::wstring TextEditor::SelectedText() const {
  return text.substr(static_cast<size_t>(SelectionStart()), static_cast<size_t>(SelectionEnd() - SelectionStart()));
}

void TextEditor::SetText(const std::wstring& value) {
  text = value;
  caret = anchor = static_cast<int>(text.size());
}

void TextEditor::Select(int start, int end) {
  int length = static_cast<int>(text.size());
  // (0, -1) selects everything, as a rich edit does.
  if (end < 0) end = length;
  start = std::clamp(start, 0, length);
  end = std::clamp(end, 0, length);
  anchor = start;
  caret = end;
}

bool TextEditor::Insert(const std::wstring& input) {
  std::wstring accepted;
  for (size_t i = 0; i < input.size(); ++i) {
    wchar_t ch = input[i];
    // CR LF and a lone CR both end a line.
    if (ch == L'\r') {
      if (multiline) accepted += L'\n';
      if (i + 1 < input.size() && input[i + 1] == L'\n') ++i;
      continue;
    }
    if (Allowed(ch, numberOnly, multiline)) accepted += ch;
  }
  int removed = SelectionEnd() - SelectionStart();
  if (maxChars > 0) {
    int room = maxChars - (static_cast<int>(text.size()) - removed);
    if (room < static_cast<int>(accepted.size())) accepted.resize(static_cast<size_t>(std::max(0, room)));
  }
  if (accepted.empty() && removed == 0) return false;
  int start = SelectionStart();
  text.replace(static_cast<size_t>(start), static_cast<size_t>(removed), accepted);
  caret = anchor = start + static_cast<int>(accepted.size());
  return true;
}

bool TextEditor::Backspace() {
  if (HasSelection()) return Insert(L"");
  if (caret == 0) return false;
  text.erase(static_cast<size_t>(caret - 1), 1);
  caret = anchor = caret - 1;
  return true;
}

bool TextEditor::Delete() {
  if (HasSelection()) return Insert(L"");
  if (caret >= static_cast<int>(text.size())) return false;
  text.erase(static_cast<size_t>(caret), 1);
  return true;
}

void TextEditor::MoveTo(int position, bool extend) {
  caret = std::clamp(position, 0, static_cast<int>(text.size()));
  if (!extend) anchor = caret;
}

std::wstring TextEditor::DisplayText() const {
  if (passwordChar) return std::wstring(text.size(), passwordChar);
  return text;
}

TextEditor::Metrics TextEditor::Measure(cairo_t* cr, CPaintManagerUI* manager, int font, int width) const {
  Metrics metrics;
  PangoLayout* layout = MakeLayout(cr, manager, font, width, DisplayText().empty() ? L" " : DisplayText(), multiline);
  pango_layout_get_pixel_size(layout, &metrics.width, &metrics.height);
  PangoLayoutIter* iter = pango_layout_get_iter(layout);
  PangoRectangle logical;
  pango_layout_iter_get_line_extents(iter, nullptr, &logical);
  metrics.lineHeight = logical.height / PANGO_SCALE;
  pango_layout_iter_free(iter);
  if (DisplayText().empty()) metrics.width = 0;
  g_object_unref(layout);
  return metrics;
}

RECT TextEditor::CaretRect(cairo_t* cr, CPaintManagerUI* manager, int font, int width, int position) const {
  std::wstring shown = DisplayText();
  PangoLayout* layout = MakeLayout(cr, manager, font, width, shown, multiline);
  PangoRectangle strong;
  pango_layout_get_cursor_pos(layout, ByteIndex(shown, position), &strong, nullptr);
  g_object_unref(layout);
  int x = strong.x / PANGO_SCALE, y = strong.y / PANGO_SCALE;
  int height = std::max(1, strong.height / PANGO_SCALE);
  return RECT{x, y, x + 1, y + height};
}

int TextEditor::HitTest(cairo_t* cr, CPaintManagerUI* manager, int font, int width, int x, int y) const {
  std::wstring shown = DisplayText();
  PangoLayout* layout = MakeLayout(cr, manager, font, width, shown, multiline);
  int index = 0, trailing = 0;
  pango_layout_xy_to_index(layout, x * PANGO_SCALE, y * PANGO_SCALE, &index, &trailing);
  g_object_unref(layout);
  return std::min(CharIndex(shown, index) + trailing, static_cast<int>(shown.size()));
}

void TextEditor::Draw(cairo_t* cr, CPaintManagerUI* manager, int font, int width, double x, double y,
                      const RECT& clip, DWORD textColor, DWORD selectionColor, bool showCaret) const {
  std::wstring shown = DisplayText();
  PangoLayout* layout = MakeLayout(cr, manager, font, width, shown, multiline);
  cairo_save(cr);
  cairo_rectangle(cr, clip.left, clip.top, clip.right - clip.left, clip.bottom - clip.top);
  cairo_clip(cr);
  if (HasSelection()) {
    int selectionStart = ByteIndex(shown, SelectionStart()), selectionEnd = ByteIndex(shown, SelectionEnd());
    cairo_set_source_rgba(cr, ((selectionColor >> 16) & 0xFF) / 255.0, ((selectionColor >> 8) & 0xFF) / 255.0,
                          (selectionColor & 0xFF) / 255.0, ((selectionColor >> 24) & 0xFF) / 255.0);
    PangoLayoutIter* iter = pango_layout_get_iter(layout);
    do {
      PangoLayoutLine* line = pango_layout_iter_get_line_readonly(iter);
      PangoRectangle logical;
      pango_layout_iter_get_line_extents(iter, nullptr, &logical);
      int* ranges = nullptr;
      int count = 0;
      pango_layout_line_get_x_ranges(line, selectionStart, selectionEnd, &ranges, &count);
      for (int i = 0; i < count; ++i) {
        double left = (logical.x + ranges[2 * i]) / double(PANGO_SCALE);
        double right = (logical.x + ranges[2 * i + 1]) / double(PANGO_SCALE);
        cairo_rectangle(cr, x + left, y + logical.y / double(PANGO_SCALE), right - left, logical.height / double(PANGO_SCALE));
      }
      g_free(ranges);
    } while (pango_layout_iter_next_line(iter));
    pango_layout_iter_free(iter);
    cairo_fill(cr);
  }
  cairo_set_source_rgba(cr, ((textColor >> 16) & 0xFF) / 255.0, ((textColor >> 8) & 0xFF) / 255.0,
                        (textColor & 0xFF) / 255.0, 1.0);
  cairo_move_to(cr, x, y);
  pango_cairo_show_layout(cr, layout);
  if (showCaret) {
    PangoRectangle strong;
    pango_layout_get_cursor_pos(layout, ByteIndex(shown, caret), &strong, nullptr);
    cairo_rectangle(cr, x + strong.x / PANGO_SCALE, y + strong.y / PANGO_SCALE, 1,
                    std::max(1, strong.height / PANGO_SCALE));
    cairo_fill(cr);
  }
  cairo_restore(cr);
  g_object_unref(layout);
}

ScratchContext::ScratchContext()
    : m_surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1)), m_context(cairo_create(m_surface)) {}

ScratchContext::~ScratchContext() {
  cairo_destroy(m_context);
  cairo_surface_destroy(m_surface);
}

}  // namespace DuiLib
