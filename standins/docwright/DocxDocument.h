// Word documents as Office Open XML: a ZIP package with the content types, the
// package relationships and word/document.xml. Keep-layout pages put each block
// in a frame anchored to the page at its box; editable pages flow the blocks as
// paragraphs with the row height as line height.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "TextCommand.h"

namespace docwright {

// One page as it sits in a document body: its paragraphs and its section
// properties (page size and margins), kept apart so pages can be joined.
struct DocumentPage {
  std::string content;
  std::string section;
};

DocumentPage DocxPageOf(const TextCommand& command, Layout layout);

// The whole word/document.xml of pages in order, each page its own section.
std::string DocxDocumentXml(const std::vector<DocumentPage>& pages);

// Writes the package under a temporary name and renames it into place.
bool WriteDocx(const std::string& path, const std::vector<DocumentPage>& pages);

// A page document written by WriteDocx, read back for a join; nothing when the
// file is no such document.
std::optional<DocumentPage> ReadDocxPage(const std::string& path);

}  // namespace docwright
