#include "OcrModuleHanRetry.h"
#include "OcrModulePreparation.h"

#include <leptonica/allheaders.h>
#include <tesseract/baseapi.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <sstream>

namespace services {
namespace {

// English-model words in Chinese lines measured 0 to 71 when they were misread Han and
// 87 to 96 when they were real (units, numbers with signs, names, addresses).
constexpr float kDoubtfulConfidence = 75;
// The word's box grown by this many pixels on each side: a box cut at the ink reads worse.
constexpr int kMargin = 4;

bool Doubtful(const ReadWord& word) { return word.englishModel && word.confidence < kDoubtfulConfidence; }

// The word with each Y before a number made a yuan sign.
std::string WithYuanSigns(const std::string& text) {
  std::string mended;
  for (size_t i = 0; i < text.size(); ++i) {
    bool startsWord = i == 0 || !std::isalpha(static_cast<unsigned char>(text[i - 1]));
    bool yuan = text[i] == 'Y' && startsWord && i + 1 < text.size() && std::isdigit(static_cast<unsigned char>(text[i + 1]));
    mended += yuan ? std::string("¥") : std::string(1, text[i]);
  }
  return mended;
}

// The Chinese models know no yuan sign: they read ¥12 as Y12, where the English model
// reads it right.
bool YuanReadAsY(const ReadWord& word) { return !word.englishModel && WithYuanSigns(word.text) != word.text; }

// Each worker thread reads with its own engines (Tesseract engines are not shared between
// threads); these are loaded the first time the thread needs them, null when they cannot be.
tesseract::TessBaseAPI* EngineFor(const std::string& languages) {
  thread_local std::map<std::string, std::unique_ptr<tesseract::TessBaseAPI>> engines;
  auto found = engines.find(languages);
  if (found != engines.end()) return found->second.get();
  auto engine = std::make_unique<tesseract::TessBaseAPI>();
  if (languages.empty() || engine->Init(nullptr, languages.c_str(), tesseract::OEM_LSTM_ONLY) != 0) engine.reset();
  else engine->SetVariable("debug_file", "/dev/null");
  return (engines[languages] = std::move(engine)).get();
}

// Readies the engine to read parts of the picture as single lines.
tesseract::TessBaseAPI* LineReader(const std::string& languages, Pix* picture) {
  tesseract::TessBaseAPI* engine = EngineFor(languages);
  if (!engine) return nullptr;
  engine->SetPageSegMode(tesseract::PSM_SINGLE_LINE);
  engine->SetImage(picture);
  engine->SetSourceResolution(300);
  return engine;
}

struct Reading {
  std::string text;
  float confidence = 0;
};

// Reads the words first to last as one run: the English model cuts rare Han characters
// into words at random, so a run of doubtful words is one stretch of Chinese. The box is
// grown by a margin but kept clear of the neighbouring words, whose readings stay.
Reading ReadAgain(tesseract::TessBaseAPI& engine, const std::vector<ReadWord>& words, size_t first, size_t last,
                  Pix* picture) {
  int left = words[first].left - kMargin, right = words[last].right + kMargin;
  int top = words[first].top, bottom = words[first].bottom;
  for (size_t i = first; i <= last; ++i) {
    top = std::min(top, words[i].top);
    bottom = std::max(bottom, words[i].bottom);
  }
  if (first > 0) left = std::max(left, words[first - 1].right + 1);
  if (last + 1 < words.size()) right = std::min(right, words[last + 1].left - 1);
  left = std::max(0, left);
  top = std::max(0, top - kMargin);
  right = std::min(int(pixGetWidth(picture)), right);
  bottom = std::min(int(pixGetHeight(picture)), bottom + kMargin);
  if (right <= left || bottom <= top) return {};
  engine.SetRectangle(left, top, right - left, bottom - top);
  std::unique_ptr<char[]> text(engine.GetUTF8Text());
  Reading again{text ? text.get() : "", float(engine.MeanTextConf())};
  while (!again.text.empty() && (again.text.back() == '\n' || again.text.back() == ' ')) again.text.pop_back();
  return again;
}

}  // namespace

bool HoldsHan(const std::string& text) {
  // Lead bytes 0xe3 to 0xe9 start the three-byte forms of U+3400 to U+9FFF.
  for (size_t i = 0; i + 2 < text.size(); ++i) {
    unsigned char lead = text[i];
    if (lead >= 0xe3 && lead <= 0xe9) {
      unsigned point = ((lead & 0x0f) << 12) | ((text[i + 1] & 0x3f) << 6) | (text[i + 2] & 0x3f);
      if (point >= 0x3400 && point <= 0x9fff) return true;
    }
  }
  return false;
}

bool UnopenedQuotesAsQuestionMarks(std::vector<ReadWord>& words) {
  bool opened = false, changed = false;
  for (auto& word : words) {
    if (!opened && !word.questionReading.empty()) {
      // Marks before the first closing one in the word stay as read.
      size_t open = word.text.find("“");
      if (open == std::string::npos || open > word.text.find("”")) {
        word.text = word.questionReading;
        changed = true;
      }
    }
    if (word.text.find("“") != std::string::npos) opened = true;
  }
  return changed;
}

std::string JoinWords(const std::vector<ReadWord>& words) {
  std::string line;
  for (const auto& word : words) line += (line.empty() ? "" : " ") + word.text;
  return line;
}

std::string HanLanguages() {
  std::istringstream models(RecognitionLanguages());
  std::string han;
  for (std::string model; std::getline(models, model, '+');)
    if (!model.empty() && model != "eng") han += (han.empty() ? "" : "+") + model;
  return han;
}

std::optional<std::string> RereadLatinGuesses(const std::vector<ReadWord>& words, Pix* picture, bool chinesePage) {
  bool hanLine = std::any_of(words.begin(), words.end(), [](const ReadWord& word) { return HoldsHan(word.text); }) ||
                 (!words.empty() && std::all_of(words.begin(), words.end(), Doubtful));
  bool doubtful = (hanLine || chinesePage) && std::any_of(words.begin(), words.end(), Doubtful);
  bool yuan = std::any_of(words.begin(), words.end(), YuanReadAsY);
  if (!doubtful && !yuan) return std::nullopt;
  tesseract::TessBaseAPI* han = doubtful ? LineReader(HanLanguages(), picture) : nullptr;
  tesseract::TessBaseAPI* english = yuan ? LineReader("eng", picture) : nullptr;
  bool changed = false;
  std::vector<ReadWord> read;
  for (size_t first = 0; first < words.size(); ++first) {
    std::string text = words[first].text;
    if (english && YuanReadAsY(words[first])) {
      // Only the sign is taken: the English model knows none of the Chinese marks beside it.
      if (ReadAgain(*english, words, first, first, picture).text.find("¥") != std::string::npos) {
        text = WithYuanSigns(text);
        changed = true;
      }
    } else if (han && Doubtful(words[first])) {
      size_t last = first;
      float confidence = words[first].confidence;
      while (last + 1 < words.size() && Doubtful(words[last + 1])) {
        ++last;
        text += " " + words[last].text;
        confidence = std::max(confidence, words[last].confidence);
      }
      Reading again = ReadAgain(*han, words, first, last, picture);
      // In a line of Latin text on a Chinese page, the Han reading must also be the surer.
      if (HoldsHan(again.text) && (hanLine || again.confidence > confidence)) {
        text = again.text;
        changed = true;
      }
      first = last;
    }
    read.emplace_back();
    read.back().text = std::move(text);
  }
  if (han) han->Clear();
  if (english) english->Clear();
  if (!changed) return std::nullopt;
  return JoinWords(read);
}

}  // namespace services
