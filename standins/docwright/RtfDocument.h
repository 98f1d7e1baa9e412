// Word documents under a .doc name, written as RTF, which word processors open
// under that name. Keep-layout blocks are frames positioned on the page;
// editable blocks are paragraphs with the row height as line spacing. Each
// page is a section, so joined pages keep their own page size.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "DocxDocument.h"
#include "TextCommand.h"

namespace docwright {

// The page's section: its properties in `section`, its paragraphs in `content`.
DocumentPage RtfPageOf(const TextCommand& command, Layout layout);

std::string RtfDocumentText(const std::vector<DocumentPage>& pages);

bool WriteRtf(const std::string& path, const std::vector<DocumentPage>& pages);

// A page document written by WriteRtf, read back for a join.
std::optional<DocumentPage> ReadRtfPage(const std::string& path);

}  // namespace docwright
