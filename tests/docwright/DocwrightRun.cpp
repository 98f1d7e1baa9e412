/*
 * Builds Docwright command lines, runs the program on them and reads back the DOCX it wrote. Item
 * and TextLine encode blocks into a line, RunDocwright passes that line as one argument or split
 * into several, and ReadDocx unzips the result and walks its XML. Nothing here asserts: failures
 * show up as an exit code, or as a DocxContent left at its defaults, for the tests to check.
 */
#include "DocwrightRun.h"

#include <tinyxml.h>

#include <functional>

#include "Arguments.h"
#include "ZipArchive.h"

namespace docwright_test {

namespace {

// Three bytes become four characters, with = for missing bytes: "a" is 0x61, whose bits give
// indexes 24 and 16, so the text is "YQ==".
std::string Base64(const std::string& bytes) {
  static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text;
  for (size_t at = 0; at < bytes.size(); at += 3) {
    // Without the unsigned char cast, bytes from 0x80 up could be sign-extended and spoil the
    // higher bits.
    unsigned int chunk = static_cast<unsigned char>(bytes[at]) << 16;
    if (at + 1 < bytes.size()) chunk |= static_cast<unsigned char>(bytes[at + 1]) << 8;
    if (at + 2 < bytes.size()) chunk |= static_cast<unsigned char>(bytes[at + 2]);
    text += kAlphabet[(chunk >> 18) & 63];
    text += kAlphabet[(chunk >> 12) & 63];
    text += at + 1 < bytes.size() ? kAlphabet[(chunk >> 6) & 63] : '=';
    text += at + 2 < bytes.size() ? kAlphabet[chunk & 63] : '=';
  }
  return text;
}

// Visits an element before its children and those before its next sibling, which is document
// order; a null element ends the recursion.
void VisitElements(const TiXmlElement* element, const std::function<void(const TiXmlElement&)>& visit) {
  for (; element; element = element->NextSiblingElement()) {
    visit(*element);
    VisitElements(element->FirstChildElement(), visit);
  }
}

}  // namespace

std::string Item(const Block& block) {
  std::string text;
  for (char c : block.text) {
    if (c == '\r' || c == '\n') continue;
    if (c == '"') text += '\\';
    text += c;
  }
  return " " + Base64(text) + " " + std::to_string(block.left) + " " + std::to_string(block.top) + " " +
         std::to_string(block.right) + " " + std::to_string(block.bottom);
}

std::string Quoted(const std::string& path) {
  return path.find(' ') == std::string::npos ? path : "\"" + path + "\"";
}

std::string TextLine(const std::string& command, const std::string& outputPath, int width, int rowHeight,
                     const std::vector<Block>& blocks) {
  std::string line = command + " " + Quoted(outputPath) + " " + std::to_string(width) + " " + std::to_string(rowHeight);
  for (const Block& block : blocks) line += Item(block);
  return line;
}

testing_support::ProcessResult RunDocwright(const std::string& line, LineForm form,
                                            const std::vector<std::pair<std::string, std::string>>& environment) {
  std::vector<std::string> arguments = {std::string(ZROCR_PROGRAM_DIR) + "/Docwright"};
  if (form == LineForm::WholeLine) {
    arguments.push_back(line);
  } else {
    // An empty text has an empty Base64 item, so in this form it leaves no argument and only its
    // four coordinates remain.
    for (std::string& token : docwright::SplitCommandLine(line))
      if (!token.empty()) arguments.push_back(std::move(token));
  }
  return testing_support::RunProgram(arguments, environment);
}

DocxContent ReadDocx(const std::string& path) {
  DocxContent content;
  if (auto parts = docwright::ListZipEntries(path)) content.parts = *parts;
  auto xml = docwright::ReadZipEntry(path, "word/document.xml");
  // A missing archive or entry returns with wellFormed still false and no texts.
  if (!xml) return content;
  // TinyXML would otherwise collapse runs of spaces in the texts; the setting is static and stays
  // in force for later parses.
  TiXmlBase::SetCondenseWhiteSpace(false);
  TiXmlDocument document;
  document.Parse(xml->c_str(), nullptr, TIXML_ENCODING_UTF8);
  content.wellFormed = !document.Error();
  VisitElements(document.RootElement(), [&](const TiXmlElement& element) {
    std::string name = element.Value();
    if (name == "w:t") {
      // GetText returns null for an element without text; adding "" keeps the later texts at their
      // index.
      content.texts.emplace_back(element.GetText() ? element.GetText() : "");
    } else if (name == "w:framePr") {
      Frame frame{};
      element.QueryIntAttribute("w:x", &frame.x);
      element.QueryIntAttribute("w:y", &frame.y);
      element.QueryIntAttribute("w:w", &frame.width);
      content.frames.push_back(frame);
    } else if (name == "w:sectPr") {
      ++content.sections;
    }
  });
  return content;
}

}  // namespace docwright_test
