// The editing core shared by the edit and the rich edit: the text, the caret
// and the selection, the input rules, and the Pango layout that places them.
#pragma once

#include <memory>
#include <string>

#include "DuiLib/Render.h"

namespace DuiLib {

class CPaintManagerUI;
class TextLayouts;

class TextEditor {
 public:
  TextEditor();
  ~TextEditor();

  std::wstring text;
  int caret = 0;
  int anchor = 0;
  bool multiline = false;
  bool numberOnly = false;
  int maxChars = 0;  // 0: no limit
  wchar_t passwordChar = 0;  // 0: the text is shown as it is

  int SelectionStart() const { return caret < anchor ? caret : anchor; }
  int SelectionEnd() const { return caret < anchor ? anchor : caret; }
  bool HasSelection() const { return caret != anchor; }
  std::wstring SelectedText() const;
  void SetText(const std::wstring& value);
  void Select(int start, int end);
  // Replaces the selection with what the rules let in; true when the text changed.
  bool Insert(const std::wstring& input);
  bool Backspace();
  bool Delete();
  void MoveTo(int position, bool extend);
  // The text as it is drawn (masked for passwords).
  std::wstring DisplayText() const;

  // Layout over a Cairo context: width is the wrap width (0 for one line).
  struct Metrics {
    int width = 0;
    int height = 0;
    int lineHeight = 0;
  };
  Metrics Measure(cairo_t* cr, CPaintManagerUI* manager, int font, int width) const;
  RECT CaretRect(cairo_t* cr, CPaintManagerUI* manager, int font, int width, int position) const;
  int HitTest(cairo_t* cr, CPaintManagerUI* manager, int font, int width, int x, int y) const;
  // Where Home and End go from a position: the start and the end of the line it is
  // drawn on (a wrapped line ends before the space it was broken at).
  int LineStart(CPaintManagerUI* manager, int font, int width, int position) const;
  int LineEnd(CPaintManagerUI* manager, int font, int width, int position) const;
  // Draws text, selection and caret with the text's top-left at (x, y), clipped to clip:
  // only the paragraphs inside the clip are drawn.
  void Draw(cairo_t* cr, CPaintManagerUI* manager, int font, int width, double x, double y, const RECT& clip,
            DWORD textColor, DWORD selectionColor, bool showCaret) const;

  // Paragraph layouts Pango has made for this editor: the text is laid out once per change
  // of text, font or width, not at every paint.
  int LayoutsMade() const;

 private:
  // The layouts of the current text, brought up to date.
  TextLayouts& LaidOut(CPaintManagerUI* manager, int font, int width) const;
  mutable std::unique_ptr<TextLayouts> m_layouts;
};

// A context for measuring when no window is painting.
class ScratchContext {
 public:
  ScratchContext();
  ~ScratchContext();
  cairo_t* get() const { return m_context; }

 private:
  cairo_surface_t* m_surface;
  cairo_t* m_context;
};

}  // namespace DuiLib
