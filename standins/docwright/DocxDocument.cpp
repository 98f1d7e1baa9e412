/*
 * Turns text commands into pages of WordprocessingML and packs them as a .docx. DocxPageOf makes a
 * page's content and section, DocxDocumentXml joins pages into one body, and WriteDocx zips that
 * with the fixed package parts. ReadDocxPage goes the other way, finding the body and its last
 * section by plain text search, so the tags written here and the constants searched for must keep
 * the same spelling.
 */
#include "DocxDocument.h"

#include "PageLayout.h"
#include "TextCoding.h"
#include "ZipArchive.h"
#include "platform/partfile.h"

namespace docwright {
namespace {

constexpr char kXmlDeclaration[] = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
constexpr char kBodyOpen[] = "<w:body>";
constexpr char kBodyClose[] = "</w:body>";
constexpr char kSectionOpen[] = "<w:sectPr";
constexpr char kSectionClose[] = "</w:sectPr>";

const char kContentTypes[] =
    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
    "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
    "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
    "<Override PartName=\"/word/document.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
    "</Types>";

const char kPackageRelationships[] =
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
    "Target=\"word/document.xml\"/></Relationships>";

const char kDocumentRelationships[] =
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"/>";

// Decodes to code points, drops those XML does not allow, and encodes the rest as UTF-8 again.
// Escaping '<' also keeps block text from forming the tags that ReadDocxPage searches for. Quotes
// are not escaped, so the result fits element text but not an attribute value.
std::string XmlText(const std::string& utf8) {
  std::string escaped;
  for (char32_t c : DecodeUtf8(utf8)) {
    if (!IsXmlCharacter(c)) continue;
    switch (c) {
      case U'&': escaped += "&amp;"; continue;
      case U'<': escaped += "&lt;"; continue;
      case U'>': escaped += "&gt;"; continue;
      default: break;
    }
    if (c < 0x80) {
      escaped.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      // U+00E9 becomes C3 A9: the top bits 3 go into the lead byte, the low six bits 29 (hex) into
      // the second.
      escaped.push_back(static_cast<char>(0xC0 | (c >> 6)));
      escaped.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      escaped.push_back(static_cast<char>(0xE0 | (c >> 12)));
      escaped.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      escaped.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      escaped.push_back(static_cast<char>(0xF0 | (c >> 18)));
      escaped.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      escaped.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      escaped.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return escaped;
}

// w:sz counts half points, so 21 means 10.5 pt; w:szCs sets the same size for complex scripts.
// Without xml:space="preserve", spaces at the ends of the text could be lost.
std::string Run(const std::string& text, int halfPoints) {
  std::string size = std::to_string(halfPoints);
  return "<w:r><w:rPr><w:sz w:val=\"" + size + "\"/><w:szCs w:val=\"" + size + "\"/></w:rPr><w:t xml:space=\"preserve\">" +
         XmlText(text) + "</w:t></w:r>";
}

// Places the paragraph in a frame measured from the page's corner. The box goes in unconverted, so
// its values must be in twips, the unit of w:framePr. The "atLeast" rule lets the frame grow when
// the text needs more height.
std::string FramedParagraph(const TextBlock& block) {
  PlacedBox box = PlaceOf(block);
  return "<w:p><w:pPr><w:framePr w:w=\"" + std::to_string(box.width) + "\" w:h=\"" + std::to_string(box.height) +
         "\" w:hRule=\"atLeast\" w:wrap=\"around\" w:hAnchor=\"page\" w:vAnchor=\"page\" w:x=\"" +
         std::to_string(box.x) + "\" w:y=\"" + std::to_string(box.y) +
         "\"/><w:spacing w:before=\"0\" w:after=\"0\"/></w:pPr>" +
         Run(block.text, HalfPointsForHeight(block.bottom - block.top)) + "</w:p>";
}

// A positive rowHeight sets both the least line height, converted to twips, and the font size.
// With zero or less, the line height is left out and the text is 10.5 pt.
std::string FlowingParagraph(const TextBlock& block, int rowHeight) {
  std::string spacing = "<w:spacing w:before=\"0\" w:after=\"0\"";
  if (rowHeight > 0) spacing += " w:line=\"" + std::to_string(rowHeight * kTwipsPerUnit) + "\" w:lineRule=\"atLeast\"";
  spacing += "/>";
  int halfPoints = rowHeight > 0 ? HalfPointsForHeight(rowHeight) : 21;
  return "<w:p><w:pPr>" + spacing + "</w:pPr>" + Run(block.text, halfPoints) + "</w:p>";
}

std::string SectionXml(PageSize size) {
  std::string margin = std::to_string(kMarginUnits * kTwipsPerUnit);
  return "<w:sectPr><w:pgSz w:w=\"" + std::to_string(size.widthTwips) + "\" w:h=\"" +
         std::to_string(size.heightTwips) + "\"/><w:pgMar w:top=\"" + margin + "\" w:right=\"" + margin +
         "\" w:bottom=\"" + margin + "\" w:left=\"" + margin + "\" w:header=\"0\" w:footer=\"0\" w:gutter=\"0\"/></w:sectPr>";
}

}  // namespace

DocumentPage DocxPageOf(const TextCommand& command, Layout layout) {
  DocumentPage page;
  for (const TextBlock& block : command.blocks) {
    // A block without a place flows even when the layout is kept, so its text is not dropped.
    if (layout == Layout::KeepLayout && HasPlace(block))
      page.content += FramedParagraph(block);
    else
      page.content += FlowingParagraph(block, command.rowHeight);
  }
  page.section = SectionXml(PageForCommand(command));
  return page;
}

// Two pages give content 0, a paragraph holding section 0, content 1, then section 1 directly in
// the body.
std::string DocxDocumentXml(const std::vector<DocumentPage>& pages) {
  std::string body;
  for (size_t i = 0; i < pages.size(); ++i) {
    body += pages[i].content;
    // A section ends in the paragraph that carries its properties; the last
    // section's properties close the body instead.
    if (i + 1 < pages.size()) body += "<w:p><w:pPr>" + pages[i].section + "</w:pPr></w:p>";
  }
  // Gives an empty last page, or a document without pages, a paragraph to hold; ReadDocxPage takes
  // it out again.
  if (pages.empty() || pages.back().content.empty()) body += "<w:p/>";
  body += pages.empty() ? SectionXml(PageForCommand(TextCommand{})) : pages.back().section;
  return std::string(kXmlDeclaration) +
         "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">" + kBodyOpen + body +
         kBodyClose + "</w:document>";
}

bool WriteDocx(const std::string& path, const std::vector<DocumentPage>& pages) {
  CPartFile file(path);
  std::vector<ZipEntry> entries = {
      {"[Content_Types].xml", kXmlDeclaration + std::string(kContentTypes)},
      {"_rels/.rels", kXmlDeclaration + std::string(kPackageRelationships)},
      {"word/_rels/document.xml.rels", kXmlDeclaration + std::string(kDocumentRelationships)},
      {"word/document.xml", DocxDocumentXml(pages)},
  };
  // The order matters: the archive is written only once the part file exists, and committed only
  // when it was written in full.
  return file.Created() && WriteZip(file.PartPath(), entries) && file.Commit();
}

std::optional<DocumentPage> ReadDocxPage(const std::string& path) {
  std::optional<std::string> xml = ReadZipEntry(path, "word/document.xml");
  if (!xml) return std::nullopt;
  size_t bodyStart = xml->find(kBodyOpen);
  size_t bodyEnd = xml->rfind(kBodyClose);
  if (bodyStart == std::string::npos || bodyEnd == std::string::npos || bodyEnd < bodyStart) return std::nullopt;
  // sizeof counts the closing NUL of the array, hence the - 1.
  bodyStart += sizeof kBodyOpen - 1;
  // Searching backwards finds the section that closes the body. In a document joined from several
  // pages, the earlier sections stay inside the content, within their paragraphs.
  size_t sectionStart = xml->rfind(kSectionOpen, bodyEnd);
  if (sectionStart == std::string::npos || sectionStart < bodyStart) return std::nullopt;
  DocumentPage page;
  page.content = xml->substr(bodyStart, sectionStart - bodyStart);
  page.section = xml->substr(sectionStart, bodyEnd - sectionStart);
  // The size test comes first so that the subtraction cannot wrap below zero. The section must end
  // right where the body closes; anything after its end tag, even white space, makes the page
  // unreadable.
  if (page.section.size() < sizeof kSectionClose ||
      page.section.compare(page.section.size() - (sizeof kSectionClose - 1), std::string::npos, kSectionClose) != 0)
    return std::nullopt;
  // The empty paragraph that stands in for an empty page is not content.
  if (page.content == "<w:p/>") page.content.clear();
  return page;
}

}  // namespace docwright
