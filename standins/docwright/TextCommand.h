// The page commands: "TextPB" and "TextBJ" with their head (output path, picture
// width, row height) and one item per recognised block (Base64 text and the box
// scaled to the page: left, top, right, bottom).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace docwright {

enum class Layout { KeepLayout, Editable };

struct TextBlock {
  std::string text;  // UTF-8, the caller's backslash before a double quote undone
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};

struct TextCommand {
  std::string outputPath;  // the caller's output path; the document goes to its Word output name
  int pictureWidth = 0;
  int rowHeight = 0;
  std::vector<TextBlock> blocks;
};

// The largest size or place the line may give, in page units (a screen pixel): far
// beyond any picture, and small enough that every product of the layout fits an int.
constexpr int kLargestUnits = 1000000;

// Reads the tokens after the command word. The picture width must lie in
// 0..kLargestUnits, the row height and every coordinate in -kLargestUnits..kLargestUnits. An item whose Base64 text was empty
// may have lost its token when the line was split; the items are then found by
// their four coordinates. Returns false with a reason on a malformed line.
bool ParseTextCommand(const std::vector<std::string>& tokens, TextCommand& command, std::string& error);

// The name the callers record and open: the output's folder, then "PB_" (keep
// layout) or "BJ_" (editable), then its file name. Either separator is accepted.
std::string WordOutputName(std::string_view outputPath, Layout layout);

// Whether a path names a .docx (Office Open XML) or .doc (written as RTF) file.
enum class DocumentFormat { Docx, Rtf, Unknown };
DocumentFormat FormatOfPath(std::string_view path);

}  // namespace docwright
