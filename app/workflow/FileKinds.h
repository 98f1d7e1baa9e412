// What a file is taken for by its name: the picture endings that every road
// (drops, the file dialog's filter, the folder scan, output names) accepts,
// kept in one table.
#pragma once

#include <string>

// The lower-cased extension from the last "." of the file name ("" without one).
std::wstring LowerExtension(const std::wstring& path);
// ".png", ".bmp", ".jpg" or ".jpeg" (already lower-cased).
bool IsPictureExtension(const std::wstring& lowerExtension);

// What the last four characters of a path make it, case ignored: ".png",
// ".bmp", ".jpg" and "jpeg" a picture, ".pdf" a PDF. Four characters and no
// more, so "a.xjpeg" counts as a picture, as the folder scan and the output
// names have always taken it.
enum class ScannedFileKind { Picture, Pdf, Other };
ScannedFileKind KindOfScannedFile(const std::wstring& path);
