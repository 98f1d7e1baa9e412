/*
 * Edits a string through a caret and an anchor, and maps its character positions to pixels and
 * back. Typing, pasting and deleting a selection go through Insert, which applies the input rules.
 * Measuring, hit testing, line ends and drawing first call LaidOut, which brings the cached
 * paragraph layouts up to date with the text, font and width. Positions count characters in the
 * whole text; they are made relative to a paragraph and turned into UTF-8 bytes just before Pango
 * sees them.
 */
#include "TextEditor.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cwctype>

#include "DuiLib/PaintManager.h"
#include "TextCodec.h"
#include "TextLayouts.h"

namespace DuiLib {
namespace {

// Pango counts UTF-8 bytes; the editor counts characters.
int ByteIndex(const std::wstring& text, int position) {
  // The sizes here have to agree with what WideToUtf8 writes, or carets and selections drift. In
  // "aé中" the positions 0, 1, 2 and 3 are bytes 0, 1, 3 and 6.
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
    // A byte inside a character gives the position after that character, and one past the end
    // gives the text's length.
    if (bytes >= byteIndex) return i;
    auto code = static_cast<unsigned>(text[static_cast<size_t>(i)]);
    bytes += code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
  }
  return static_cast<int>(text.size());
}

LayoutFont FontOf(CPaintManagerUI* manager, int font) {
  const TFontInfo* info = manager ? manager->GetFontInfo(font) : nullptr;
  LayoutFont chosen;
  std::wstring name = info ? info->sFontName.str() : L"";
  chosen.family = "WenQuanYi Micro Hei";
  // These names, and a missing one, use the bundled default family alone; other names are tried
  // first with that family as the fallback.
  if (!name.empty() && name != L"微软雅黑" && name != L"Microsoft YaHei" && name != L"宋体" && name != L"SimSun")
    chosen.family = WideToUtf8(name) + ",WenQuanYi Micro Hei";
  chosen.size = info ? info->iSize : 12;
  // Without a manager the size stays unscaled. Without font information it starts from 12.
  if (manager) chosen.size = manager->GetDPIObj()->Scale(chosen.size);
  chosen.bold = info && info->bBold;
  return chosen;
}

// The top byte of the colour is not used here; the caller passes the opacity, so text can be drawn
// opaque whatever that byte holds.
void SetSourceColor(cairo_t* cr, DWORD color, double alpha) {
  cairo_set_source_rgba(cr, ((color >> 16) & 0xFF) / 255.0, ((color >> 8) & 0xFF) / 255.0, (color & 0xFF) / 255.0,
                        alpha);
}

bool Allowed(wchar_t ch, bool numberOnly, bool multiline) {
  // The line break is decided before the digit test, so a multiline number field still takes new
  // lines.
  if (ch == L'\n') return multiline;
  if (ch == L'\r') return false;
  if (ch < 0x20 && ch != L'\t') return false;
  if (numberOnly) return ch >= L'0' && ch <= L'9';
  return true;
}

}  // namespace

std::wstring TextEditor::SelectedText() const {
  // Relies on caret and anchor lying inside the text: both are public, and substr throws when the
  // start is past the end.
  return text.substr(static_cast<size_t>(SelectionStart()), static_cast<size_t>(SelectionEnd() - SelectionStart()));
}

// Takes the value as it is, without the filter and the length limit of Insert, and drops the
// selection.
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
  // The start becomes the anchor even when it is the larger one: Select(5, 2) selects the same
  // characters as Select(2, 5) but leaves the caret at 2.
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
      // Skips the LF of a CR LF pair, so "a\r\nb" gains one line break and not two.
      if (i + 1 < input.size() && input[i + 1] == L'\n') ++i;
      continue;
    }
    if (Allowed(ch, numberOnly, multiline)) accepted += ch;
  }
  int removed = SelectionEnd() - SelectionStart();
  if (maxChars > 0) {
    // The selection is about to go, so its characters count as free room: with a limit of 10, a
    // text of 8 and 3 selected, 5 may come in. A text already over the limit gives a negative
    // room, which is taken as 0.
    int room = maxChars - (static_cast<int>(text.size()) - removed);
    if (room < static_cast<int>(accepted.size())) accepted.resize(static_cast<size_t>(std::max(0, room)));
  }
  // An empty input with a selection is still a change: Backspace and Delete remove the selection
  // that way.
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
  // The caret stays, and with no selection the anchor is already equal to it.
  return true;
}

void TextEditor::MoveTo(int position, bool extend) {
  caret = std::clamp(position, 0, static_cast<int>(text.size()));
  // Leaving the anchor behind is what makes or stretches a selection.
  if (!extend) anchor = caret;
}

std::wstring TextEditor::DisplayText() const {
  // One mask character per character of text, so positions mean the same in both.
  if (passwordChar) return std::wstring(text.size(), passwordChar);
  return text;
}

// Defined here because the header only declares TextLayouts, and unique_ptr needs the full type to
// delete it.
TextEditor::TextEditor() = default;
TextEditor::~TextEditor() = default;

int TextEditor::LayoutsMade() const { return m_layouts ? m_layouts->LayoutsMade() : 0; }

// The object is made at first use, which is why it is mutable in a const method. Call this again
// after a change of text, font or width: the paragraphs behind the returned reference are replaced
// then.
TextLayouts& TextEditor::LaidOut(CPaintManagerUI* manager, int font, int width) const {
  if (!m_layouts) m_layouts = std::make_unique<TextLayouts>();
  // A long text is compared in place at every paint, not copied.
  m_layouts->Update(passwordChar ? DisplayText() : text, FontOf(manager, font), width, multiline);
  return *m_layouts;
}

TextEditor::Metrics TextEditor::Measure(cairo_t*, CPaintManagerUI* manager, int font, int width) const {
  TextLayouts& layouts = LaidOut(manager, font, width);
  Metrics metrics;
  // An empty text is laid out as one space to get a line's height; that space must not count as
  // width.
  metrics.width = text.empty() ? 0 : layouts.WidestLine();
  metrics.height = layouts.TotalHeight();
  metrics.lineHeight = layouts.FirstLineHeight();
  return metrics;
}

RECT TextEditor::CaretRect(cairo_t*, CPaintManagerUI* manager, int font, int width, int position) const {
  // The result is relative to the text's top-left corner; Draw adds the origin itself.
  TextLayouts& layouts = LaidOut(manager, font, width);
  const size_t paragraph = layouts.ParagraphAt(position);
  PangoRectangle strong;
  pango_layout_get_cursor_pos(layouts.Layout(paragraph),
                              ByteIndex(layouts.Text(paragraph), position - layouts.Start(paragraph)), &strong, nullptr);
  int x = strong.x / PANGO_SCALE, y = layouts.Top(paragraph) + strong.y / PANGO_SCALE;
  // Pango's units are divided down to pixels, and the height is kept at 1 or more so that the
  // caret cannot vanish.
  int height = std::max(1, strong.height / PANGO_SCALE);
  return RECT{x, y, x + 1, y + height};
}

int TextEditor::HitTest(cairo_t*, CPaintManagerUI* manager, int font, int width, int x, int y) const {
  TextLayouts& layouts = LaidOut(manager, font, width);
  const size_t paragraph = layouts.ParagraphAtY(y);
  int index = 0, trailing = 0;
  pango_layout_xy_to_index(layouts.Layout(paragraph), x * PANGO_SCALE, (y - layouts.Top(paragraph)) * PANGO_SCALE,
                           &index, &trailing);
  const std::wstring& part = layouts.Text(paragraph);
  // Pango names the character hit, and trailing tells how many positions to step past it: the
  // right half of the third character gives index 2 plus 1, so the caret lands at 3.
  int inside = std::min(CharIndex(part, index) + trailing, static_cast<int>(part.size()));
  // The space that stands in for an empty text could give position 1 where the text has length 0.
  return std::min(layouts.Start(paragraph) + inside, static_cast<int>(text.size()));
}

namespace {

// The drawn line of a paragraph's layout that holds the position (0-based, within
// the paragraph); its start and length in characters.
void DrawnLine(PangoLayout* layout, const std::wstring& part, int position, int* start, int* length) {
  int lineNumber = 0, x = 0;
  // FALSE asks for the leading edge of the character, so a position at a wrap belongs to the line
  // that starts there.
  pango_layout_index_to_line_x(layout, ByteIndex(part, position), FALSE, &lineNumber, &x);
  PangoLayoutLine* line = pango_layout_get_line_readonly(layout, lineNumber);
  if (!line) {
    *start = 0;
    *length = static_cast<int>(part.size());
    return;
  }
  *start = CharIndex(part, line->start_index);
  *length = CharIndex(part, line->start_index + line->length) - *start;
}

}  // namespace

int TextEditor::LineStart(CPaintManagerUI* manager, int font, int width, int position) const {
  TextLayouts& layouts = LaidOut(manager, font, width);
  const size_t paragraph = layouts.ParagraphAt(position);
  int start = 0, length = 0;
  DrawnLine(layouts.Layout(paragraph), layouts.Text(paragraph), position - layouts.Start(paragraph), &start, &length);
  return layouts.Start(paragraph) + start;
}

int TextEditor::LineEnd(CPaintManagerUI* manager, int font, int width, int position) const {
  TextLayouts& layouts = LaidOut(manager, font, width);
  const size_t paragraph = layouts.ParagraphAt(position);
  const std::wstring& part = layouts.Text(paragraph);
  int start = 0, length = 0;
  DrawnLine(layouts.Layout(paragraph), part, position - layouts.Start(paragraph), &start, &length);
  // For "hello world" broken after its space, the first line has length 6 and the end moves back
  // to 5. A word broken in the middle has no space to skip, and the last line of a paragraph keeps
  // its trailing spaces.
  int end = start + length;
  // The end of a wrapped line is where the next one starts, and the caret there would be
  // drawn on the next line: it stays before the space the line was broken at.
  if (end < static_cast<int>(part.size()) && end > start && iswspace(part[end - 1])) --end;
  return layouts.Start(paragraph) + end;
}

void TextEditor::Draw(cairo_t* cr, CPaintManagerUI* manager, int font, int width, double x, double y,
                      const RECT& clip, DWORD textColor, DWORD selectionColor, bool showCaret) const {
  TextLayouts& layouts = LaidOut(manager, font, width);
  cairo_save(cr);
  cairo_rectangle(cr, clip.left, clip.top, clip.right - clip.left, clip.bottom - clip.top);
  cairo_clip(cr);
  // The clip in the text's own coordinates: with y at -400 and a clip from 100 to 300, the text
  // from 500 to 700 is visible. Rounding outwards keeps lines that show by a fraction of a pixel.
  const int visibleTop = static_cast<int>(std::floor(clip.top - y));
  const int visibleBottom = static_cast<int>(std::ceil(clip.bottom - y));
  for (size_t paragraph = layouts.ParagraphAtY(std::max(0, visibleTop));
       paragraph < layouts.Count() && layouts.Top(paragraph) < visibleBottom; ++paragraph) {
    // Laying out can replace an estimated height, and the loop condition then reads the corrected
    // top of the next paragraph. The pointer is used before another layout is requested, since
    // that may release older ones.
    PangoLayout* layout = layouts.Layout(paragraph);
    const std::wstring& part = layouts.Text(paragraph);
    const int start = layouts.Start(paragraph), end = start + static_cast<int>(part.size());
    const double top = y + layouts.Top(paragraph);
    if (HasSelection() && SelectionStart() <= end && SelectionEnd() >= start) {
      // The selection is cut to this paragraph: for characters 10 to 20 and a selection from 5 to
      // 15, it covers the first 5 characters here.
      int selectionStart = ByteIndex(part, std::max(SelectionStart(), start) - start);
      int selectionEnd = ByteIndex(part, std::min(SelectionEnd(), end) - start);
      SetSourceColor(cr, selectionColor, ((selectionColor >> 24) & 0xFF) / 255.0);
      PangoLayoutIter* iter = pango_layout_get_iter(layout);
      do {
        PangoLayoutLine* line = pango_layout_iter_get_line_readonly(iter);
        PangoRectangle logical;
        pango_layout_iter_get_line_extents(iter, nullptr, &logical);
        int* ranges = nullptr;
        int count = 0;
        // A line can give several ranges, because text of mixed direction may split a selection;
        // they come as pairs of left and right in an array the caller frees.
        pango_layout_line_get_x_ranges(line, selectionStart, selectionEnd, &ranges, &count);
        for (int i = 0; i < count; ++i) {
          double left = (logical.x + ranges[2 * i]) / double(PANGO_SCALE);
          double right = (logical.x + ranges[2 * i + 1]) / double(PANGO_SCALE);
          cairo_rectangle(cr, x + left, top + logical.y / double(PANGO_SCALE), right - left,
                          logical.height / double(PANGO_SCALE));
        }
        g_free(ranges);
      } while (pango_layout_iter_next_line(iter));
      pango_layout_iter_free(iter);
      // The rectangles of all lines are filled as one path, before the text, so the glyphs stay on
      // top.
      cairo_fill(cr);
    }
    SetSourceColor(cr, textColor, 1.0);
    cairo_move_to(cr, x, top);
    pango_cairo_show_layout(cr, layout);
  }
  if (showCaret) {
    // The caret's paragraph may lie outside the clip; it is then laid out, but the clip hides the
    // caret.
    RECT caretBox = CaretRect(cr, manager, font, width, caret);
    SetSourceColor(cr, textColor, 1.0);
    cairo_rectangle(cr, x + caretBox.left, y + caretBox.top, 1, caretBox.bottom - caretBox.top);
    cairo_fill(cr);
  }
  cairo_restore(cr);
}

// One pixel is enough, as this context serves for measuring. The surface is declared before the
// context in the class, so it exists when the context is made.
ScratchContext::ScratchContext()
    : m_surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1)), m_context(cairo_create(m_surface)) {}

ScratchContext::~ScratchContext() {
  cairo_destroy(m_context);
  cairo_surface_destroy(m_surface);
}

}  // namespace DuiLib
