/*
 * Implements two text controls, a single-line edit that scrolls sideways and a multi-line edit
 * that can wrap and scrolls vertically, both keeping their text, caret and selection in a
 * TextEditor. Mouse and key events are turned into text positions or edits on that object. An edit
 * that changes the text goes through Changed(), which copies the text to m_sText, brings the caret
 * into view, repaints and then notifies. Painting draws from the same object and, while the
 * control has focus, reports the caret's place to the input method through the manager.
 */
#include "DuiLib/Edit.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cwchar>

#include "AttributeSink.h"
#include "DuiLib/PaintManager.h"
#include "DuiLib/ScrollBar.h"
#include "TextEditor.h"
#include "platform/cairo_dc.h"
#include "platform/win32.h"

namespace DuiLib {
namespace {

const DWORD kSelectionColor = 0xFF9DC4F0;

// Returns an empty string when the clipboard cannot be opened or holds no Unicode text. Once it
// has been opened, every path reaches CloseClipboard, since other programs cannot open it until
// then.
std::wstring ReadClipboardText() {
  std::wstring text;
  if (!OpenClipboard(nullptr)) return text;
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    if (auto* chars = static_cast<const wchar_t*>(GlobalLock(data))) {
      // The block's size bounds the search for the terminator, so clipboard data without one is
      // not read past its end.
      size_t limit = GlobalSize(data) / sizeof(wchar_t);
      text.assign(chars, wcsnlen(chars, limit));
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return text;
}

void WriteClipboardText(const std::wstring& text) {
  // An empty selection returns before EmptyClipboard, so copying nothing leaves the earlier
  // clipboard content in place.
  if (text.empty() || !OpenClipboard(nullptr)) return;
  EmptyClipboard();
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
  if (block) {
    if (auto* chars = static_cast<wchar_t*>(GlobalLock(block))) {
      std::memcpy(chars, text.c_str(), (text.size() + 1) * sizeof(wchar_t));
      GlobalUnlock(block);
      // After a successful SetClipboardData the system owns the block and it must not be freed
      // here; only a refused block is still ours.
      if (!SetClipboardData(CF_UNICODETEXT, block)) GlobalFree(block);
    } else {
      GlobalFree(block);
    }
  }
  CloseClipboard();
}

// The keys both edits share; true when the text changed. Sets handled for keys it took.
bool HandleEditingKey(TextEditor& editor, const TEventUI& event, bool readOnly, bool& handled) {
  bool shift = (event.wKeyState & MK_SHIFT) != 0;
  bool control = (event.wKeyState & MK_CONTROL) != 0;
  // Set before the switch so that a recognised key counts as taken even when it changes nothing,
  // such as Backspace in a read-only edit. Only a key that falls through both switches clears it
  // again.
  handled = true;
  switch (event.chKey) {
    case VK_BACK:
      return !readOnly && editor.Backspace();
    case VK_DELETE:
      return !readOnly && editor.Delete();
    case VK_LEFT:
      // Without Shift, an arrow key collapses a selection to its near end instead of stepping from
      // the caret: with 2 to 5 selected, Left goes to 2 and Right to 5.
      editor.MoveTo(editor.HasSelection() && !shift ? editor.SelectionStart() : editor.caret - 1, shift);
      return false;
    case VK_RIGHT:
      editor.MoveTo(editor.HasSelection() && !shift ? editor.SelectionEnd() : editor.caret + 1, shift);
      return false;
    case VK_HOME:
      editor.MoveTo(0, shift);
      return false;
    case VK_END:
      editor.MoveTo(static_cast<int>(editor.text.size()), shift);
      return false;
    default:
      break;
  }
  if (control) {
    switch (event.chKey) {
      case 'A':
        editor.Select(0, -1);
        return false;
      case 'C':
        // Masked text must not leave the field in clear form, so copy does nothing here, and cut
        // below refuses as well.
        if (!editor.passwordChar) WriteClipboardText(editor.SelectedText());
        return false;
      case 'X':
        if (editor.passwordChar || readOnly) return false;
        // The copy must come before the empty insert, which puts nothing in place of the
        // selection.
        WriteClipboardText(editor.SelectedText());
        return editor.Insert(L"");
      case 'V':
        return !readOnly && editor.Insert(ReadClipboardText());
      default:
        break;
    }
  }
  handled = false;
  return false;
}

cairo_t* ContextFor(HDC hDC) { return hDC ? GetDcCairoContext(hDC) : nullptr; }

// The caret in window coordinates, from its place in the text drawn at origin, kept
// inside the text area: a caret scrolled out of sight keeps the input method's
// candidates beside the edit.
RECT CaretInWindow(const TextEditor& editor, cairo_t* cr, CPaintManagerUI* manager, int font, int wrapWidth,
                   POINT origin, const RECT& area) {
  RECT caret = editor.CaretRect(cr, manager, font, wrapWidth, editor.caret);
  OffsetRect(&caret, origin.x, origin.y);
  // std::clamp requires its lower bound not to exceed the upper one. Padding wider than the
  // control can turn the area inside out, for instance left 50 and right 40; the max then makes
  // both bounds 50.
  caret.left = std::clamp(caret.left, area.left, std::max(area.left, area.right));
  caret.bottom = std::clamp(caret.bottom, area.top, std::max(area.top, area.bottom));
  return caret;
}

}  // namespace

// ------------------------------------------------------------------ edit

CEditUI::CEditUI() : m_editor(std::make_unique<TextEditor>()) {
  m_editor->maxChars = 255;
  m_nCursor = 32513;  // the I-beam
  m_uTextStyle = DT_SINGLELINE | DT_VCENTER | DT_LEFT;
  m_rcTextPadding = RECT{4, 0, 4, 0};
}

CEditUI::~CEditUI() = default;

void* CEditUI::GetInterface(const wchar_t* name) {
  if (wcscasecmp(name, L"Edit") == 0) return this;
  return CLabelUI::GetInterface(name);
}

UINT CEditUI::GetControlFlags() const { return IsEnabled() ? UIFLAG_SETCURSOR | UIFLAG_TABSTOP : 0; }

CDuiString CEditUI::GetText() const { return CDuiString(m_editor->text); }

// Replaces the text without going through Changed(), so no text-changed notification is sent when
// the program sets it. The sideways scroll returns to the start because the old offset belonged to
// the old text.
void CEditUI::SetText(const wchar_t* text) {
  m_editor->SetText(text ? text : L"");
  m_sText = text;
  m_nScrollX = 0;
  Invalidate();
}

void CEditUI::SetReadOnly(bool readOnly) { m_bReadOnly = readOnly; Invalidate(); }
void CEditUI::SetNumberOnly(bool numberOnly) { m_editor->numberOnly = numberOnly; }
bool CEditUI::IsNumberOnly() const { return m_editor->numberOnly; }
void CEditUI::SetPasswordMode(bool password) {
  m_bPasswordMode = password;
  // A zero passwordChar in the editor means the text is shown plainly. The chosen mask stays in
  // m_cPasswordChar, so switching the mode off and on again keeps it.
  m_editor->passwordChar = password ? m_cPasswordChar : 0;
  Invalidate();
}
void CEditUI::SetPasswordChar(wchar_t ch) {
  // A zero character would switch the masking off in the editor, so it falls back to an asterisk.
  m_cPasswordChar = ch ? ch : L'*';
  if (m_bPasswordMode) m_editor->passwordChar = m_cPasswordChar;
  Invalidate();
}
void CEditUI::SetMaxChar(int maxChars) { m_editor->maxChars = std::max(0, maxChars); }
int CEditUI::GetMaxChar() const { return m_editor->maxChars; }
void CEditUI::SetSel(long start, long end) { m_editor->Select(static_cast<int>(start), static_cast<int>(end)); Invalidate(); }
void CEditUI::SetSelAll() { SetSel(0, -1); }
// Works on a read-only edit too, since that flag is tested only where user input arrives. Unlike
// SetText, a change made here is notified.
void CEditUI::SetReplaceSel(const wchar_t* text) {
  if (m_editor->Insert(text ? text : L"")) Changed();
}
CDuiString CEditUI::GetSelText() const { return CDuiString(m_editor->SelectedText()); }

RECT CEditUI::TextArea() const {
  RECT padding = GetTextPadding();
  return RECT{m_rcItem.left + padding.left, m_rcItem.top + padding.top, m_rcItem.right - padding.right,
              m_rcItem.bottom - padding.bottom};
}

// Adjusts the scroll offset just enough to show the caret, leaving 2 pixels for it at the right
// edge. With an area 100 wide, no scroll and the caret at 150, the offset becomes 52 and the caret
// appears at 98. The left-edge test runs second, so it wins when the area is too narrow to satisfy
// both.
void CEditUI::KeepCaretVisible() {
  ScratchContext scratch;
  RECT caret = m_editor->CaretRect(scratch.get(), m_pManager, m_iFont, 0, m_editor->caret);
  RECT area = TextArea();
  int width = area.right - area.left;
  if (caret.left - m_nScrollX > width - 2) m_nScrollX = caret.left - width + 2;
  if (caret.left - m_nScrollX < 0) m_nScrollX = caret.left;
  if (m_nScrollX < 0) m_nScrollX = 0;
}

// Gives the window position of the text's top-left corner: moved left by the scroll offset and
// centred vertically. For an area starting at 10 and 20 high with text 13 high, the top is 13.5,
// rounded down to 13.
POINT CEditUI::TextOrigin(cairo_t* cr) const {
  RECT area = TextArea();
  TextEditor::Metrics metrics = m_editor->Measure(cr, m_pManager, m_iFont, 0);
  return POINT{area.left - m_nScrollX, static_cast<LONG>(std::floor(area.top + ((area.bottom - area.top) - metrics.height) / 2.0))};
}

// Runs on focus changes and again from PaintText, so the reported caret follows typing and
// scrolling as the control repaints.
void CEditUI::TellInputMethod(cairo_t* cr) {
  if (!m_pManager) return;
  // A password edit takes keys as typed: an input method would show what is
  // composed, in clear text, beside the masked field.
  if (!IsFocused() || !IsEnabled() || m_bReadOnly || m_bPasswordMode) {
    m_pManager->SetInputMethodCaret(nullptr);
    return;
  }
  RECT caret = CaretInWindow(*m_editor, cr, m_pManager, m_iFont, 0, TextOrigin(cr), TextArea());
  m_pManager->SetInputMethodCaret(&caret);
}

// The notification comes last, so that a handler reading the control finds the stored text and
// scroll offset already up to date.
void CEditUI::Changed() {
  m_sText = m_editor->text.c_str();
  KeepCaretVisible();
  Invalidate();
  SendNotify(DUI_MSGTYPE_TEXTCHANGED);
}

void CEditUI::DoEvent(TEventUI& event) {
  // With the mouse disabled, mouse events go to the parent as if this control were not there;
  // keyboard and focus events still continue below.
  if (!IsMouseEnabled() && event.Type > UIEVENT__MOUSEBEGIN && event.Type < UIEVENT__MOUSEEND) {
    if (m_pParent) m_pParent->DoEvent(event);
    return;
  }
  // Turns a window point into a text position by undoing the offset used for drawing. With the
  // area starting at 10 and a scroll of 52, a click at x 30 asks for the character at 72.
  auto hit = [&](POINT pt) {
    ScratchContext scratch;
    RECT area = TextArea();
    TextEditor::Metrics metrics = m_editor->Measure(scratch.get(), m_pManager, m_iFont, 0);
    int top = area.top + ((area.bottom - area.top) - metrics.height) / 2;
    return m_editor->HitTest(scratch.get(), m_pManager, m_iFont, 0, pt.x - area.left + m_nScrollX, pt.y - top);
  };
  switch (event.Type) {
    case UIEVENT_SETCURSOR:
      if (m_pManager) m_pManager->SetCursorShape(IsEnabled() ? m_nCursor : 0);
      return;
    case UIEVENT_BUTTONDOWN:
      if (!IsEnabled()) return;
      m_editor->MoveTo(hit(event.ptMouse), (event.wKeyState & MK_SHIFT) != 0);
      // Stays set until the button is released or the focus changes; while it is set, mouse moves
      // extend the selection from where the press placed it.
      m_bSelecting = true;
      Invalidate();
      return;
    case UIEVENT_DBLCLICK:
      if (IsEnabled()) SetSelAll();
      return;
    case UIEVENT_MOUSEMOVE:
      if (m_bSelecting) {
        m_editor->MoveTo(hit(event.ptMouse), true);
        KeepCaretVisible();
        Invalidate();
      }
      return;
    case UIEVENT_BUTTONUP:
      m_bSelecting = false;
      return;
    case UIEVENT_CHAR:
      // Control characters are dropped because Backspace, Return and the Ctrl shortcuts are
      // handled as key presses below; inserting them here as well would put unprintable characters
      // in the text.
      if (!IsEnabled() || m_bReadOnly || event.chKey < 0x20 || event.chKey == 0x7F) return;
      if (m_editor->Insert(std::wstring(1, event.chKey))) Changed();
      return;
    case UIEVENT_KEYDOWN: {
      if (!IsEnabled()) break;
      // Return never edits a single-line text. It raises a notification instead, even when the
      // edit is read-only.
      if (event.chKey == VK_RETURN) {
        SendNotify(DUI_MSGTYPE_RETURN);
        return;
      }
      bool handled = false;
      bool changed = HandleEditingKey(*m_editor, event, m_bReadOnly, handled);
      // Changed() already scrolls and repaints, so only keys that merely moved the caret or
      // selection need that done separately.
      if (changed) Changed();
      else if (handled) { KeepCaretVisible(); Invalidate(); }
      if (handled) return;
      break;
    }
    case UIEVENT_SETFOCUS:
    case UIEVENT_KILLFOCUS: {
      // A drag ends with any focus change, as the button release may never reach this control.
      m_bSelecting = false;
      // The base class handles the event first, because TellInputMethod decides by the focus state
      // that results from it.
      CLabelUI::DoEvent(event);
      ScratchContext scratch;
      TellInputMethod(scratch.get());
      return;
    }
    default:
      break;
  }
  CLabelUI::DoEvent(event);
}

void CEditUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
  std::wstring n = name;
  if (n == L"readonly") SetReadOnly(IsTrue(value));
  else if (n == L"numberonly") SetNumberOnly(IsTrue(value));
  else if (n == L"password") SetPasswordMode(IsTrue(value));
  else if (n == L"passwordchar") SetPasswordChar(value[0]);
  else if (n == L"maxchar") SetMaxChar(ToInt(value));
  else if (n == L"prompttext" || n == L"tipvalue") SetPromptText(value);
  else if (n == L"prompttextcolor" || n == L"tipvaluecolor") {
    // A colour that cannot be parsed is reported and the previous one stays in use.
    DWORD color = 0;
    if (ParseColor(value, color)) m_dwPromptTextColor = color;
    else ReportAttributeProblem(L"bad colour \"" + std::wstring(value) + L"\"");
  } else if (n == L"text") SetText(value);
  else CLabelUI::SetAttribute(name, value);
}

void CEditUI::PaintText(HDC hDC) {
  cairo_t* cr = ContextFor(hDC);
  if (!cr) return;
  RECT area = TextArea();
  // Only the overlap of the text area and the region being repainted is drawn; when they do not
  // meet, there is nothing to do.
  RECT clip{std::max(area.left, m_rcPaint.left), std::max(area.top, m_rcPaint.top), std::min(area.right, m_rcPaint.right),
            std::min(area.bottom, m_rcPaint.bottom)};
  if (clip.left >= clip.right || clip.top >= clip.bottom) return;
  // The prompt shows only while the edit is both empty and unfocused. Once focused, an empty edit
  // takes the path below, so that its caret can be drawn.
  if (m_editor->text.empty() && !IsFocused()) {
    if (!m_sPromptText.IsEmpty())
      CRenderEngine::DrawText(hDC, m_pManager, area, m_sPromptText, m_dwPromptTextColor, m_iFont,
                              DT_SINGLELINE | DT_VCENTER | DT_LEFT);
    return;
  }
  POINT origin = TextOrigin(cr);
  m_editor->Draw(cr, m_pManager, m_iFont, 0, origin.x, origin.y, clip, CurrentTextColor(), kSelectionColor,
                 IsFocused() && !m_bReadOnly);
  // The focus test matters: for an unfocused edit TellInputMethod passes null, so repainting it
  // would withdraw the caret that the focused control gave to the same manager.
  if (IsFocused()) TellInputMethod(cr);
}

// ------------------------------------------------------------------ rich edit

CRichEditUI::CRichEditUI() : m_editor(std::make_unique<TextEditor>()) {
  m_editor->multiline = true;
  m_nCursor = 32513;
  m_rcInset = RECT{2, 2, 2, 2};
}

CRichEditUI::~CRichEditUI() = default;

void* CRichEditUI::GetInterface(const wchar_t* name) {
  if (wcscasecmp(name, L"RichEdit") == 0) return this;
  return CContainerUI::GetInterface(name);
}

UINT CRichEditUI::GetControlFlags() const { return IsEnabled() ? UIFLAG_SETCURSOR | UIFLAG_TABSTOP : 0; }

CDuiString CRichEditUI::GetText() const {
  // The text comes back with Windows line ends, as a rich edit gives it.
  std::wstring out;
  // Each line feed becomes one carriage return, not a pair, so the length is unchanged and
  // positions in the returned text agree with those used by SetSel and GetSel: "a\nb" still has
  // three characters.
  for (wchar_t ch : m_editor->text) {
    if (ch == L'\n') out += L'\r';
    else out += ch;
  }
  return CDuiString(out);
}

// Empties the editor and then inserts the new text with the input rules lifted, a maxChars of 0
// meaning no limit. All three settings are saved first and must be put back afterwards, or later
// typing would escape them. The caret ends at the start, and no notification is sent.
void CRichEditUI::SetText(const wchar_t* text) {
  m_editor->text.clear();
  m_editor->caret = m_editor->anchor = 0;
  bool numberOnly = m_editor->numberOnly;
  int maxChars = m_editor->maxChars;
  bool multiline = m_editor->multiline;
  // Text set by the program is kept whole; the input rules apply to typing only.
  m_editor->numberOnly = false;
  m_editor->maxChars = 0;
  m_editor->multiline = true;
  m_editor->Insert(text ? text : L"");
  m_editor->numberOnly = numberOnly;
  m_editor->maxChars = maxChars;
  m_editor->multiline = multiline;
  m_editor->caret = m_editor->anchor = 0;
  m_sText = text;
  UpdateScroll();
  Invalidate();
}

long CRichEditUI::GetTextLength() const { return static_cast<long>(GetText().GetLength()); }
void CRichEditUI::SetReadOnly(bool readOnly) { m_bReadOnly = readOnly; Invalidate(); }
void CRichEditUI::SetWordWrap(bool wordWrap) { m_bWordWrap = wordWrap; UpdateScroll(); Invalidate(); }
bool CRichEditUI::IsMultiLine() const { return m_editor->multiline; }
void CRichEditUI::SetMultiLine(bool multiLine) { m_editor->multiline = multiLine; Invalidate(); }

// Returns the previous mask so that a caller can silence change notifications for a while and then
// restore them. Only the ENM_CHANGE bit is consulted, in Changed().
DWORD CRichEditUI::SetEventMask(DWORD mask) {
  DWORD old = m_dwEventMask;
  m_dwEventMask = mask;
  return old;
}

// An end of -1 reaches to the end of the text, which is how SetSelAll selects everything.
void CRichEditUI::SetSel(long start, long end) {
  m_editor->Select(static_cast<int>(start), static_cast<int>(end));
  Invalidate();
}

int CRichEditUI::SetSelAll() {
  SetSel(0, -1);
  return static_cast<int>(m_editor->text.size());
}

void CRichEditUI::GetSel(long& start, long& end) const {
  start = m_editor->SelectionStart();
  end = m_editor->SelectionEnd();
}

CDuiString CRichEditUI::GetSelText() const {
  std::wstring out;
  for (wchar_t ch : m_editor->SelectedText()) out += ch == L'\n' ? L'\r' : ch;
  return CDuiString(out);
}

void CRichEditUI::ReplaceSel(const wchar_t* text, bool) {
  if (m_editor->Insert(text ? text : L"")) Changed();
}

void CRichEditUI::SetLimitText(int maxChars) { m_editor->maxChars = std::max(0, maxChars); }

// Moving the caret without extending drops any selection; the view is then scrolled to the bottom
// of its range.
void CRichEditUI::EndDown() {
  m_editor->MoveTo(static_cast<int>(m_editor->text.size()), false);
  SIZE pos = GetScrollPos();
  pos.cy = GetScrollRange().cy;
  SetScrollPos(pos);
}

void CRichEditUI::HomeUp() {
  m_editor->MoveTo(0, false);
  SetScrollPos(SIZE{0, 0});
}

RECT CRichEditUI::TextArea() const {
  RECT rc = GetClientRect(m_rcItem);
  RECT padding = GetTextPadding();
  rc.left += padding.left;
  rc.top += padding.top;
  rc.right -= padding.right;
  rc.bottom -= padding.bottom;
  // Insets and padding can exceed a small control, so the area is collapsed to zero size rather
  // than left with negative width or height.
  if (rc.right < rc.left) rc.right = rc.left;
  if (rc.bottom < rc.top) rc.bottom = rc.top;
  return rc;
}

// Zero tells the editor not to wrap. A wrapping control whose area has collapsed must therefore
// return at least 1, or its text would suddenly be laid out as unwrapped.
int CRichEditUI::WrapWidth() const {
  if (!m_bWordWrap) return 0;
  RECT area = TextArea();
  return std::max(1, static_cast<int>(area.right - area.left));
}

SIZE CRichEditUI::EstimateSize(SIZE available) { return CControlUI::EstimateSize(available); }

void CRichEditUI::UpdateScroll() {
  // Before the control has been given a width there is nothing sensible to wrap to; SetPos calls
  // this again once the position is known.
  if (m_rcItem.right <= m_rcItem.left) return;
  ScratchContext scratch;
  m_nContentHeight = m_editor->Measure(scratch.get(), m_pManager, m_iFont, WrapWidth()).height;
  RECT inset = GetInset();
  if (m_pVerticalScrollBar) {
    int view = (m_rcItem.bottom - m_rcItem.top) - inset.top - inset.bottom;
    bool need = m_nContentHeight > view;
    // Showing or hiding the bar can change the width left for text, so wrapped text is measured a
    // second time. With a view of 200 and a content height of 210 the bar appears, and the
    // narrower lines may make the content taller still.
    if (need != m_pVerticalScrollBar->IsVisible()) {
      m_pVerticalScrollBar->SetVisible(need);
      if (m_bWordWrap)
        m_nContentHeight = m_editor->Measure(scratch.get(), m_pManager, m_iFont, WrapWidth()).height;
    }
  }
  RECT padding = GetTextPadding();
  ProcessScrollBar(m_rcItem, 0, m_nContentHeight + padding.top + padding.bottom);
}

void CRichEditUI::SetPos(RECT rc, bool needInvalidate) {
  // The base class must store the new rectangle first, since UpdateScroll measures against
  // m_rcItem.
  CControlUI::SetPos(rc, needInvalidate);
  UpdateScroll();
}

// Scrolls by the least amount that shows the caret, whose rectangle is in text coordinates. With a
// view 100 high, no scroll and a caret from 130 to 150, the position becomes 50. The top test runs
// second, so a caret taller than the view shows its upper part. Without a visible bar there is
// nothing to scroll.
void CRichEditUI::KeepCaretVisible() {
  if (!m_pVerticalScrollBar || !m_pVerticalScrollBar->IsVisible()) return;
  ScratchContext scratch;
  RECT caret = m_editor->CaretRect(scratch.get(), m_pManager, m_iFont, WrapWidth(), m_editor->caret);
  RECT area = TextArea();
  int view = area.bottom - area.top;
  SIZE pos = GetScrollPos();
  if (caret.bottom - pos.cy > view) pos.cy = caret.bottom - view;
  if (caret.top - pos.cy < 0) pos.cy = caret.top;
  SetScrollPos(pos);
}

void CRichEditUI::TellInputMethod(cairo_t* cr) {
  if (!m_pManager) return;
  if (!IsFocused() || !IsEnabled() || m_bReadOnly) {
    m_pManager->SetInputMethodCaret(nullptr);
    return;
  }
  RECT area = TextArea();
  RECT caret = CaretInWindow(*m_editor, cr, m_pManager, m_iFont, WrapWidth(),
                             POINT{area.left, area.top - GetScrollPos().cy}, area);
  m_pManager->SetInputMethodCaret(&caret);
}

// The scroll range has to be updated before the caret is brought into view, because new text can
// make the bar appear or lengthen its range. m_sText is refreshed even when the event mask
// suppresses the notification.
void CRichEditUI::Changed() {
  m_sText = GetText();
  UpdateScroll();
  KeepCaretVisible();
  Invalidate();
  if (m_dwEventMask & ENM_CHANGE) SendNotify(DUI_MSGTYPE_TEXTCHANGED);
}

void CRichEditUI::DoEvent(TEventUI& event) {
  if (!IsMouseEnabled() && event.Type > UIEVENT__MOUSEBEGIN && event.Type < UIEVENT__MOUSEEND) {
    if (m_pParent) m_pParent->DoEvent(event);
    return;
  }
  // Adds the vertical scroll position to the point, the reverse of the shift that PaintText
  // applies when drawing.
  auto hit = [&](POINT pt) {
    ScratchContext scratch;
    RECT area = TextArea();
    return m_editor->HitTest(scratch.get(), m_pManager, m_iFont, WrapWidth(), pt.x - area.left,
                             pt.y - area.top + GetScrollPos().cy);
  };
  switch (event.Type) {
    case UIEVENT_SETCURSOR:
      if (m_pManager) m_pManager->SetCursorShape(IsEnabled() ? m_nCursor : 0);
      return;
    case UIEVENT_BUTTONDOWN:
      if (!IsEnabled()) return;
      m_editor->MoveTo(hit(event.ptMouse), (event.wKeyState & MK_SHIFT) != 0);
      m_bSelecting = true;
      Invalidate();
      return;
    case UIEVENT_MOUSEMOVE:
      if (m_bSelecting) {
        m_editor->MoveTo(hit(event.ptMouse), true);
        Invalidate();
      }
      return;
    case UIEVENT_BUTTONUP:
      m_bSelecting = false;
      return;
    case UIEVENT_SETFOCUS:
    case UIEVENT_KILLFOCUS: {
      CContainerUI::DoEvent(event);
      ScratchContext scratch;
      TellInputMethod(scratch.get());
      return;
    }
    case UIEVENT_CHAR:
      if (!IsEnabled() || m_bReadOnly || event.chKey < 0x20 || event.chKey == 0x7F) return;
      if (m_editor->Insert(std::wstring(1, event.chKey))) Changed();
      return;
    case UIEVENT_KEYDOWN: {
      if (!IsEnabled()) break;
      if (event.chKey == VK_RETURN) {
        // Return inserts a line break only if the control is multi-line, wants the key and is
        // writable; otherwise it is notified. When the editor refuses the line break, the key is
        // still used up and no notification replaces it.
        if (m_editor->multiline && m_bWantReturn && !m_bReadOnly) {
          if (m_editor->Insert(L"\n")) Changed();
        } else {
          SendNotify(DUI_MSGTYPE_RETURN);
        }
        return;
      }
      // This test must come before HandleEditingKey, which would take Home and End to the ends of
      // the whole text.
      if (m_editor->multiline && (event.chKey == VK_HOME || event.chKey == VK_END) &&
          !(event.wKeyState & MK_CONTROL)) {
        // Home and End keep to the line; with Ctrl they go to the text's ends.
        const int to = event.chKey == VK_HOME ? m_editor->LineStart(m_pManager, m_iFont, WrapWidth(), m_editor->caret)
                                              : m_editor->LineEnd(m_pManager, m_iFont, WrapWidth(), m_editor->caret);
        m_editor->MoveTo(to, (event.wKeyState & MK_SHIFT) != 0);
        KeepCaretVisible();
        Invalidate();
        return;
      }
      if (event.chKey == VK_UP || event.chKey == VK_DOWN) {
        ScratchContext scratch;
        RECT caret = m_editor->CaretRect(scratch.get(), m_pManager, m_iFont, WrapWidth(), m_editor->caret);
        // The target line is found by probing one pixel beyond the caret at the same x: a caret
        // from 20 to 40 probes 19 for Up and 41 for Down. On the first line Up gives -1, and the
        // caret stays where it is.
        int y = event.chKey == VK_UP ? caret.top - 1 : caret.bottom + 1;
        if (y >= 0) m_editor->MoveTo(m_editor->HitTest(scratch.get(), m_pManager, m_iFont, WrapWidth(), caret.left, y),
                                     (event.wKeyState & MK_SHIFT) != 0);
        KeepCaretVisible();
        Invalidate();
        return;
      }
      bool handled = false;
      bool changed = HandleEditingKey(*m_editor, event, m_bReadOnly, handled);
      if (changed) Changed();
      else if (handled) { KeepCaretVisible(); Invalidate(); }
      if (handled) return;
      break;
    }
    default:
      break;
  }
  CContainerUI::DoEvent(event);
}

void CRichEditUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
  std::wstring n = name;
  if (n == L"readonly") SetReadOnly(IsTrue(value));
  else if (n == L"wordwrap") SetWordWrap(IsTrue(value));
  else if (n == L"multiline") SetMultiLine(IsTrue(value));
  else if (n == L"wantreturn") SetWantReturn(IsTrue(value));
  else if (n == L"numberonly") m_editor->numberOnly = IsTrue(value);
  else if (n == L"maxchar") SetLimitText(ToInt(value));
  else if (n == L"text") SetText(value);
  else if (n == L"prompttext" || n == L"tipvalue") m_sPromptText = value;
  else if (n == L"prompttextcolor" || n == L"tipvaluecolor") {
    DWORD color = 0;
    if (ParseColor(value, color)) m_dwPromptTextColor = color;
    else ReportAttributeProblem(L"bad colour \"" + std::wstring(value) + L"\"");
  } else if (n == L"rich" || n == L"autovscroll" || n == L"autohscroll" || n == L"wanttab") {
    // Formatting runs and auto-scroll switches have no meaning for this plain-text editor.
  } else CContainerUI::SetAttribute(name, value);
}

int CRichEditUI::GetLayoutCount() const { return m_editor->LayoutsMade(); }

void CRichEditUI::PaintText(HDC hDC) {
  cairo_t* cr = ContextFor(hDC);
  if (!cr) return;
  RECT area = TextArea();
  RECT clip{std::max(area.left, m_rcPaint.left), std::max(area.top, m_rcPaint.top), std::min(area.right, m_rcPaint.right),
            std::min(area.bottom, m_rcPaint.bottom)};
  if (clip.left >= clip.right || clip.top >= clip.bottom) return;
  if (m_editor->text.empty() && !IsFocused()) {
    // The prompt sits where the first line would start.
    if (!m_sPromptText.IsEmpty())
      CRenderEngine::DrawText(hDC, m_pManager, area, m_sPromptText, m_dwPromptTextColor, m_iFont,
                              IsMultiLine() ? DT_LEFT | DT_WORDBREAK : DT_SINGLELINE | DT_VCENTER | DT_LEFT);
    return;
  }
  // A colour of zero counts as not set, so the manager's default is used, or opaque black without
  // a manager. The disabled colour then overrides whichever was chosen.
  DWORD color = m_dwTextColor ? m_dwTextColor : (m_pManager ? m_pManager->GetDefaultFontColor() : 0xFF000000);
  if (!IsEnabled()) color = m_dwDisabledTextColor ? m_dwDisabledTextColor : 0xFFA7A6AA;
  // Scrolling moves the text's origin upwards: an area top of 10 with a scroll of 50 starts the
  // text at -40, and the clip keeps the part above the area from showing.
  m_editor->Draw(cr, m_pManager, m_iFont, WrapWidth(), area.left, area.top - GetScrollPos().cy, clip, color,
                 kSelectionColor, IsFocused() && !m_bReadOnly);
  // As in the single-line edit, an unfocused control must stay silent here, or its repaint would
  // clear the caret reported by the focused one.
  if (IsFocused()) TellInputMethod(cr);
}

}  // namespace DuiLib
