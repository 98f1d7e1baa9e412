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
// The name Docwright writes for a doc or docx output: "PB_" (keep layout) or
// "BJ_" (editable) before the file name.
std::wstring WordOutputName(const std::wstring& outputPath, bool keepLayout);
// The folder part of a path (up to its last separator, "/" or "\"), and the name part.
std::wstring FolderOf(const std::wstring& path);
std::wstring FileNameOf(const std::wstring& path);
// The lower-cased extension from the last "." of the file name ("" without one).
std::wstring LowerExtension(const std::wstring& path);
// The name under which the toolkit looks for the high-DPI twin: "a.png" gives "a@.png".
std::wstring HighDpiTwinName(const std::wstring& path);
