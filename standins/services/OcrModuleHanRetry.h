// Second readings of words in Chinese text, for what the models cannot read in one go. With
// Chinese and English models loaded, Tesseract reads each word with both and keeps the
// surer reading; Han characters the Chinese model barely knows (or, scaled up, does not
// recognise) then come out as Latin letters of low confidence, taking their known
// neighbours with them. Such words are read again by the Han models alone. The Chinese
// models also know no yuan sign and no full-width question mark; the English model and the
// engine's alternatives for each character supply them.
#pragma once

#include <optional>
#include <string>
#include <vector>

struct Pix;

namespace services {

// One word of a recognised line, boxed in pixels of the picture the engine read.
struct ReadWord {
  std::string text;  // UTF-8
  bool englishModel = false;
  float confidence = 0;  // 0 to 100
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  // The text with closing quotation marks for which the engine also weighed a question
  // mark read as question marks; empty when the word has none.
  std::string questionReading;
};

// Closing quotation marks that open nowhere before them in the line, where the engine also
// weighed a question mark, made question marks: the Chinese models know no full-width
// question mark and read it as either. For Chinese lines; the words' texts are changed;
// false when none was.
bool UnopenedQuotesAsQuestionMarks(std::vector<ReadWord>& words);

// The words' texts with a space between each two.
std::string JoinWords(const std::vector<ReadWord>& words);

// The line's text with its doubtful words read again on the picture, or nothing when no
// word needed it or the second readings changed none. A word the English model read with
// low confidence is doubtful in a Chinese line (one that holds Han characters, or whose
// words are all doubtful: a line of rare characters), where the Han models' reading
// replaces it when it holds Han; on a Chinese page (chinesePage) also in other lines, where
// that reading must in addition be the surer one. A Y before a number that the Chinese
// models read is made a yuan sign when the English model reads one there. Uses this
// thread's own engines, loaded on first need.
std::optional<std::string> RereadLatinGuesses(const std::vector<ReadWord>& words, Pix* picture, bool chinesePage);

// Whether the UTF-8 text holds a Han character.
bool HoldsHan(const std::string& text);

// The models of RecognitionLanguages() other than English, in Tesseract's "a+b" form.
std::string HanLanguages();

}  // namespace services
