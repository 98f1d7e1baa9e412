// The command lines of Docwright, the Word writer beside the program: how the
// recognised blocks and their boxes are encoded into a page command, the join
// and re-save commands, the page file names, and how a line is split into the
// argument vector Docwright is started with.
#pragma once

#include <string>
#include <vector>

#include "ocrclient/PubData.h"
#include "workflow/OutputTypes.h"


// The width a page command carries when the picture's size is unknown.
inline constexpr int kUnknownPictureWidth = 500;

// The page width factor for a picture w pixels wide.
double GetWidth_Multiple(int w);
// Mean minus population standard deviation of the heights, truncated; 0 for none.
int GetHeight_Row(const std::vector<int>& heights);
// The int part of c × s + 0.5.
int ScaleCoordinate(int c, double s);
// The major version number the running system reports.
int GetSysVersion();
// 1024 below major version 6 of the running system, else 30720.
int DocwrightLineLimit();

// A block's text (ANSI code page) as it travels: line breaks removed, each
// double quote preceded by a backslash, then UTF-8, then Base64.
std::wstring EncodeBlockText(const std::string& ansiText);

// The path wrapped in double quotes when it holds a space.
std::wstring QuotedIfSpaced(const std::wstring& path);

// Paths that reach a command line or a hand-over file must not hold a double
// quote or a control character: either would change what Docwright reads.
bool IsCommandLineSafePath(const std::wstring& path);

struct TextCommandLines {
  std::wstring keepLayout;  // "TextPB ..."
  std::wstring editable;    // "TextBJ ..."
};

// The two page lines for the blocks. pictureWidth 0 means the size is unknown:
// the head then carries 500 and the boxes are scaled for that width, so they
// agree with the head. The output path is quoted here when it holds a space.
TextCommandLines BuildTextCommandLines(const std::vector<tagScShape>& blocks, int pictureWidth,
                                       const std::wstring& outputPath);

// "AddWord base prefix first last .docx".
std::wstring BuildAddWordLine(const std::wstring& base, const std::wstring& prefix, int first, int last);
// "AddWordPB|AddWordBJ output prefix first last .doc|.docx": ".doc" for type
// 1002, ".docx" for any other.
std::wstring BuildAddWordLayoutLine(const std::wstring& output, const std::wstring& prefix, int first, int last,
                                    int outputType, bool keepLayout);
// "pdfOutSave source target passwordArgument", the last being "ZROCR" or "@" +
// the path of a password hand-over file.
std::wstring BuildPdfOutSaveLine(const std::wstring& source, const std::wstring& target,
                                 const std::wstring& passwordArgument);

// Splits a line the way Docwright reads it: at single spaces, a token opening
// with a double quote running to the next one (quotes dropped), two spaces in
// a row giving an empty token (an empty Base64 item keeps its place).
std::vector<std::wstring> SplitDocwrightLine(const std::wstring& line);
