// An editor's text laid out by Pango one paragraph at a time. Within one layout Pango's
// cost grows faster than the text (a 300,000-character result took 25 s), so a long text
// is many small layouts, and only those that are shown or asked about are made: each once
// per change of text, font or width. A paragraph not laid out yet counts with a height
// estimated from its characters, so the scroll range of a long text is known at once and
// settles as it is read. Only the last few hundred layouts are held.
#pragma once

#include <pango/pangocairo.h>

#include <cstddef>
#include <deque>
#include <string>
#include <vector>

namespace DuiLib {

// The font as Pango is asked for it.
struct LayoutFont {
  std::string family;
  int size = 12;  // pixels, already scaled for the DPI
  bool bold = false;
  bool operator==(const LayoutFont&) const = default;
};

class TextLayouts {
 public:
  TextLayouts();
  ~TextLayouts();
  TextLayouts(const TextLayouts&) = delete;
  TextLayouts& operator=(const TextLayouts&) = delete;

  // Keeps what was laid out when the text, font, wrap width (0: none) and mode are the
  // ones laid out last; forgets it all otherwise.
  void Update(const std::wstring& shown, const LayoutFont& font, int width, bool multiline);

  size_t Count() const { return m_paragraphs.size(); }
  // The top of a paragraph and the height of all of them, estimated for the paragraphs
  // not laid out yet.
  int Top(size_t paragraph);
  int TotalHeight();
  int WidestLine();
  int FirstLineHeight();
  // The paragraph holding a character position, or the one at a height (clamped).
  size_t ParagraphAt(int position) const;
  size_t ParagraphAtY(int y);
  // The first character of a paragraph, its text, and its layout, made when needed.
  int Start(size_t paragraph) const { return m_paragraphs[paragraph].start; }
  const std::wstring& Text(size_t paragraph) const { return m_paragraphs[paragraph].text; }
  PangoLayout* Layout(size_t paragraph);

  // Layouts Pango has made since this object was created.
  int LayoutsMade() const { return m_layoutsMade; }

 private:
  struct Paragraph {
    int start = 0;
    std::wstring text;
    PangoLayout* layout = nullptr;
    int height = 0;  // estimated until laid out
    int width = 0;
    int firstLineHeight = 0;
    bool exact = false;
  };
  void Clear();
  void Estimate(Paragraph& paragraph) const;

  PangoContext* m_context = nullptr;
  std::wstring m_text;
  LayoutFont m_font;
  int m_width = -1;
  bool m_multiline = false;
  std::vector<Paragraph> m_paragraphs;
  std::vector<int> m_tops;  // good for the paragraphs before m_topsKnown
  size_t m_topsKnown = 0;
  std::deque<size_t> m_held;  // paragraphs whose layouts are kept, oldest first
  int m_layoutsMade = 0;
};

}  // namespace DuiLib
