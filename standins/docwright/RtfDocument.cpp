/*
 * Builds RTF with one section per page and takes a single-page document apart again for a join.
 * RtfPageOf makes the section properties and paragraphs, RtfDocumentText sets them between a fixed
 * header and a closing brace, and ReadRtfPage undoes that framing. Both directions share the
 * constants below and the rule that the section properties end at the first newline, so a change
 * to one side must be made in the other.
 */
#include "RtfDocument.h"

#include <cstdint>
#include <fstream>
#include <sstream>

#include "PageLayout.h"
#include "TextCoding.h"
#include "platform/partfile.h"

namespace docwright {
namespace {

// Everything before the first section. A page read back for a join must start
// with exactly this, which is how a join tells our pages from other files.
constexpr char kHeader[] = "{\\rtf1\\ansi\\ansicpg936\\uc1\\deff0{\\fonttbl{\\f0\\fnil\\fcharset134 SimSun;}}\n";
constexpr char kSectionMark[] = "\\sectd";
// The newline keeps this from matching the start of "\sectd". Block text cannot produce it either,
// because RtfText doubles backslashes and drops line breaks.
constexpr char kSectionBreak[] = "\\sect\n";

// The result is plain ASCII. Control characters other than the tab match no branch and are left
// out.
std::string RtfText(const std::string& utf8) {
  std::string escaped;
  for (char32_t c : DecodeUtf8(utf8)) {
    if (c == U'\\' || c == U'{' || c == U'}') {
      escaped.push_back('\\');
      escaped.push_back(static_cast<char>(c));
    } else if (c == U'\t') {
      escaped += "\\tab ";
    } else if (c >= 0x20 && c < 0x7F) {
      escaped.push_back(static_cast<char>(c));
    } else if (c >= 0x80) {
      // \uN takes a signed 16-bit unit; characters beyond the first plane go
      // as their two surrogates. The "?" is what a reader without Unicode shows.
      auto unit = [&](unsigned value) { escaped += "\\u" + std::to_string(static_cast<int16_t>(value)) + "?"; };
      if (c < 0x10000) {
        // The cast to a signed unit turns U+FF0C, 65292, into -244, while U+4E2D stays 20013.
        unit(static_cast<unsigned>(c));
      } else {
        // U+1F600 less 0x10000 is 0xF600, which gives the surrogates 0xD83D and 0xDE00.
        unit(0xD800 + ((c - 0x10000) >> 10));
        unit(0xDC00 + ((c - 0x10000) & 0x3FF));
      }
    }
  }
  return escaped;
}

std::string FramedParagraph(const TextBlock& block) {
  PlacedBox box = PlaceOf(block);
  // Positions count from the page edges, so PlaceOf has already added the margin. The space after
  // the font size ends that control word; without it a text starting with a digit would run into
  // the number.
  return "\\pard\\plain\\phpg\\pvpg\\posx" + std::to_string(box.x) + "\\posy" + std::to_string(box.y) + "\\absw" +
         std::to_string(box.width) + "\\absh" + std::to_string(box.height) + "\\fs" +
         std::to_string(HalfPointsForHeight(block.bottom - block.top)) + " " + RtfText(block.text) + "\\par\n";
}

std::string FlowingParagraph(const TextBlock& block, int rowHeight) {
  // A row height of 20 units gives "\sl300" and 24 half points. Zero or a negative height sets no
  // line spacing and uses 21 half points, which is 10.5 pt.
  std::string spacing = rowHeight > 0 ? "\\sl" + std::to_string(rowHeight * kTwipsPerUnit) + "\\slmult0" : "";
  int halfPoints = rowHeight > 0 ? HalfPointsForHeight(rowHeight) : 21;
  return "\\pard\\plain" + spacing + "\\fs" + std::to_string(halfPoints) + " " + RtfText(block.text) + "\\par\n";
}

std::string SectionOf(PageSize size) {
  std::string margin = std::to_string(kMarginUnits * kTwipsPerUnit);
  return std::string(kSectionMark) + "\\pgwsxn" + std::to_string(size.widthTwips) + "\\pghsxn" +
         std::to_string(size.heightTwips) + "\\marglsxn" + margin + "\\margrsxn" + margin + "\\margtsxn" + margin +
         "\\margbsxn" + margin + "\n";
}

}  // namespace

DocumentPage RtfPageOf(const TextCommand& command, Layout layout) {
  DocumentPage page;
  page.section = SectionOf(PageForCommand(command));
  for (const TextBlock& block : command.blocks) {
    // A block without area would make a meaningless frame, so it flows even in keep layout.
    if (layout == Layout::KeepLayout && HasPlace(block))
      page.content += FramedParagraph(block);
    else
      page.content += FlowingParagraph(block, command.rowHeight);
  }
  return page;
}

std::string RtfDocumentText(const std::vector<DocumentPage>& pages) {
  std::string text = kHeader;
  // A document without pages still gets one section, sized from a default command: 11910 by 16845
  // twips.
  if (pages.empty()) text += SectionOf(PageForCommand(TextCommand{}));
  for (size_t i = 0; i < pages.size(); ++i) {
    // The break stands only between pages, so a single-page document has none, which ReadRtfPage
    // checks.
    if (i > 0) text += kSectionBreak;
    text += pages[i].section + pages[i].content;
  }
  return text + "}";
}

bool WriteRtf(const std::string& path, const std::vector<DocumentPage>& pages) {
  return WriteWholeFile(path, RtfDocumentText(pages));
}

std::optional<DocumentPage> ReadRtfPage(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  std::string text = bytes.str();
  const std::string header = kHeader;
  if (text.compare(0, header.size(), header) != 0 || text.empty() || text.back() != '}') return std::nullopt;
  // The header ends in a newline, so a text that starts with it and ends in a brace is longer than
  // it, and this length cannot wrap below zero.
  std::string body = text.substr(header.size(), text.size() - header.size() - 1);
  size_t contentStart = body.find('\n');
  // A document already joined from several pages contains a section break and is refused here.
  if (body.compare(0, sizeof kSectionMark - 1, kSectionMark) != 0 || contentStart == std::string::npos ||
      body.find(kSectionBreak) != std::string::npos)
    return std::nullopt;
  return DocumentPage{body.substr(contentStart + 1), body.substr(0, contentStart + 1)};
}

}  // namespace docwright
