// Where a recognition writes its output: pure rules on paths, kept apart from
// the window so that they can be checked without one.
#pragma once

#include <string>

// The output path for a source picture or PDF: its last four characters must be
// ".png", ".bmp", ".jpg", ".pdf" or "jpeg" (any case); they are replaced by
// ".txt", ".doc" or ".docx". With a custom folder the file goes there under the
// source's name. Empty when the source is not accepted.
std::wstring OutputPathFor(const std::wstring& source, int outputType, bool toCustomFolder,
                           const std::wstring& customFolder);
// The name under which the toolkit looks for the high-DPI twin: "a.png" gives "a@.png".
std::wstring HighDpiTwinName(const std::wstring& path);
