#include "OcrModuleEngines.h"
#include "OcrModuleHanRetry.h"
#include "OcrModuleLayout.h"
#include "OcrModulePreparation.h"
#include "OcrModulePunctuation.h"
#include "common/PictureBounds.h"
#include "platform/codepage.h"

#include <leptonica/allheaders.h>
#include <tesseract/baseapi.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>

namespace services {
namespace {

// Below this line height (text of about 12 pixels and less, 9 pt on a page rendered at
// 96 dpi) the error rate on Chinese climbs steeply: 9% at 10 pixels, 80% at 9, against 2%
// and 7% once scaled up twice. Larger factors gain nothing and can make Tesseract's line
// finding slow by orders of magnitude, hence the cap.
constexpr int kSmallLineHeight = 18;
constexpr double kWantedLineHeight = 32.0;
constexpr double kMaxUpscale = 2.5;
// Keeps an upscaled picture within a few hundred megabytes.
constexpr double kMaxScaledPixels = 60e6;
// A picture of this many lines or more is split, so that a batch of short pictures, sent
// one after another, still has several engines on each. A piece's set-up (its own
// thresholding and line finding) costs about a fifth of reading two lines, so pieces of
// two lines still gain. Pieces come in whole rounds of the pool, at most two (a second
// round evens out pieces of unequal length): twelve pieces on eight engines would leave
// four idle through the second round.
constexpr size_t kMinLinesToSplit = 8;
constexpr int kMinLinesPerPiece = 2;
constexpr int kMaxRounds = 2;

struct PixDeleter {
  void operator()(Pix* pix) const { pixDestroy(&pix); }
};
using PixPtr = std::unique_ptr<Pix, PixDeleter>;

// Tesseract reads 1, 8 and 32 bits per pixel; transparency is laid on white so that text
// drawn on a transparent background stays visible.
PixPtr DecodePicture(const std::string& bytes) {
  // A caller may send any size in a few bytes: the header decides before leptonica does.
  auto header = picture_bounds::ReadPictureHeader(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  if (!header || !picture_bounds::FitsDecodeBudget(header->width, header->height)) return nullptr;
  PixPtr pix(pixReadMem(reinterpret_cast<const l_uint8*>(bytes.data()), bytes.size()));
  if (!pix) return nullptr;
  if (pixGetColormap(pix.get())) pix.reset(pixRemoveColormap(pix.get(), REMOVE_CMAP_BASED_ON_SRC));
  if (!pix) return nullptr;
  int depth = pixGetDepth(pix.get());
  if (depth == 16) pix.reset(pixConvert16To8(pix.get(), L_MS_BYTE));
  else if (depth != 1 && depth != 8 && depth != 32) pix.reset(pixConvertTo32(pix.get()));
  if (!pix) return nullptr;
  if (pixGetDepth(pix.get()) == 32 && pixGetSpp(pix.get()) == 4) pix.reset(pixAlphaBlendUniform(pix.get(), 0xffffff00));
  return pix;
}

double UpscaleFactor(double lineHeight, Pix* pix) {
  if (lineHeight <= 0 || lineHeight >= kSmallLineHeight) return 1.0;
  double pixels = double(pixGetWidth(pix)) * pixGetHeight(pix);
  double factor = std::min({kMaxUpscale, kWantedLineHeight / lineHeight, std::sqrt(kMaxScaledPixels / pixels)});
  return factor < 1.2 ? 1.0 : factor;
}

std::string TrimLine(const std::string& text) {
  std::string line = text;
  while (!line.empty() && (line.back() == '\n' || line.back() == ' ' || line.back() == '\r')) line.pop_back();
  size_t start = line.find_first_not_of(' ');
  if (start == std::string::npos) return std::string();
  line.erase(0, start);
  return JoinCjkSpacing(PreparationWanted() ? ChineseMarks(line) : line);
}

// The word at it with each closing quotation mark for which the engine also weighed a
// question mark read as one; empty when there is none. The models know no full-width
// question mark and read one as either: on a line of classical Chinese the quote won by 0
// to 42 points, depending on the scale.
std::string QuestionReading(const tesseract::ResultIterator& it) {
  tesseract::ResultIterator symbol(it);
  std::string reading;
  bool changed = false;
  do {
    std::unique_ptr<char[]> text(symbol.GetUTF8Text(tesseract::RIL_SYMBOL));
    std::string mark = text ? text.get() : "";
    if (mark == "”") {
      bool question = false;
      tesseract::ChoiceIterator choice(symbol);
      do {
        const char* alternative = choice.GetUTF8Text();
        question = question || (alternative && std::strcmp(alternative, "?") == 0);
      } while (choice.Next());
      if (question) {
        mark = "?";
        changed = true;
      }
    }
    reading += mark;
  } while (!symbol.IsAtFinalElement(tesseract::RIL_WORD, tesseract::RIL_SYMBOL) && symbol.Next(tesseract::RIL_SYMBOL));
  return changed ? reading : std::string();
}

// withAlternatives: the engine kept each character's alternatives.
ReadWord WordAt(const tesseract::ResultIterator& it, bool withAlternatives) {
  ReadWord word;
  std::unique_ptr<char[]> text(it.GetUTF8Text(tesseract::RIL_WORD));
  word.text = text ? text.get() : "";
  const char* language = it.WordRecognitionLanguage();
  word.englishModel = language && std::strcmp(language, "eng") == 0;
  word.confidence = it.Confidence(tesseract::RIL_WORD);
  it.BoundingBox(tesseract::RIL_WORD, &word.left, &word.top, &word.right, &word.bottom);
  if (withAlternatives && word.text.find("”") != std::string::npos) word.questionReading = QuestionReading(it);
  return word;
}

struct HeldLine {
  std::string text;
  int left = 0, top = 0, right = 0, bottom = 0;
  int block = 0;
  std::vector<ReadWord> words;
};

// A closing quotation mark before any opening one: the only kind that the engine's
// alternatives may turn into a question mark.
bool HoldsUnopenedQuote(const std::string& line) {
  size_t close = line.find("”");
  return close != std::string::npos && close < line.find("“");
}

// The text's characters, white space left out.
std::wstring WithoutWhiteSpace(const std::string& text) {
  std::wstring wide = Utf8ToWide(text);
  wide.erase(std::remove_if(wide.begin(), wide.end(), [](wchar_t c) { return c < 0x80 && std::isspace(int(c)); }),
             wide.end());
  return wide;
}

// The closing quotes before any opening one in words made question marks where the line
// read again (again, its alternatives weighed) has one in their place; false when none
// was. A line read on its own may differ in other characters too: only the marks are
// taken, and only when the two readings line up character for character.
bool QuestionMarksFrom(std::vector<ReadWord>& words, const std::string& again) {
  std::wstring other = WithoutWhiteSpace(again);
  std::vector<std::wstring> read;
  size_t total = 0;
  for (const auto& word : words) total += read.emplace_back(WithoutWhiteSpace(word.text)).size();
  if (total != other.size()) return false;
  size_t index = 0;
  bool opened = false, changed = false;
  for (size_t w = 0; w < words.size(); ++w) {
    std::wstring& mended = read[w];
    for (wchar_t& character : mended) {
      wchar_t there = other[index++];
      opened = opened || character == L'“';
      if (!opened && character == L'”' && (there == L'?' || there == L'？')) {
        character = there;
        changed = true;
      }
    }
    words[w].text = WideToUtf8(mended);
  }
  return changed;
}

// The line read again on its own with each character's alternatives kept. Keeping them
// costs about a tenth of all reading, and they matter only on the few lines that hold an
// unopened closing quote, so pages are read without them.
std::vector<ReadWord> ReadWithAlternatives(tesseract::TessBaseAPI& engine, Pix* picture, const HeldLine& line) {
  int margin = std::max(2, (line.bottom - line.top) / 4);
  int left = std::max(0, line.left - margin), top = std::max(0, line.top - margin);
  int right = std::min(int(pixGetWidth(picture)), line.right + margin);
  int bottom = std::min(int(pixGetHeight(picture)), line.bottom + margin);
  std::vector<ReadWord> words;
  if (right <= left || bottom <= top) return words;
  engine.SetVariable("lstm_choice_mode", "2");
  engine.SetPageSegMode(tesseract::PSM_SINGLE_LINE);
  engine.SetImage(picture);
  engine.SetSourceResolution(300);
  engine.SetRectangle(left, top, right - left, bottom - top);
  if (engine.Recognize(nullptr) == 0) {
    std::unique_ptr<tesseract::ResultIterator> it(engine.GetIterator());
    if (it) {
      do {
        words.push_back(WordAt(*it, true));
      } while (it->Next(tesseract::RIL_WORD));
    }
  }
  engine.Clear();
  engine.SetVariable("lstm_choice_mode", "0");
  return words;
}

// picture is the one the engine read, whose pixels the boxes are in before scaling back.
std::vector<RecognizedLine> ReadLines(tesseract::TessBaseAPI& engine, Pix* picture, double factor) {
  std::vector<RecognizedLine> lines;
  std::unique_ptr<tesseract::ResultIterator> it(engine.GetIterator());
  if (!it) return lines;
  std::vector<HeldLine> held;
  int block = -1;
  do {
    if (it->IsAtBeginningOf(tesseract::RIL_BLOCK)) ++block;
    HeldLine line;
    std::unique_ptr<char[]> text(it->GetUTF8Text(tesseract::RIL_TEXTLINE));
    line.text = text ? text.get() : "";
    line.block = std::max(block, 0);
    if (!it->BoundingBox(tesseract::RIL_TEXTLINE, &line.left, &line.top, &line.right, &line.bottom)) line.text.clear();
    do {
      line.words.push_back(WordAt(*it, false));
    } while (!it->IsAtFinalElement(tesseract::RIL_TEXTLINE, tesseract::RIL_WORD) && it->Next(tesseract::RIL_WORD));
    held.push_back(std::move(line));
  } while (it->Next(tesseract::RIL_TEXTLINE));
  // The engine reads again below; its page reading is all in held.
  it.reset();
  bool secondReadings = PreparationWanted();
  bool chinesePage = std::any_of(held.begin(), held.end(), [](const HeldLine& line) { return HoldsHan(line.text); });
  for (auto& heldLine : held) {
    if (secondReadings) {
      if (HoldsHan(heldLine.text) && HoldsUnopenedQuote(heldLine.text)) {
        auto again = ReadWithAlternatives(engine, picture, heldLine);
        UnopenedQuotesAsQuestionMarks(again);
        if (QuestionMarksFrom(heldLine.words, JoinWords(again))) heldLine.text = JoinWords(heldLine.words);
      }
      if (auto again = RereadLatinGuesses(heldLine.words, picture, chinesePage)) heldLine.text = std::move(*again);
    }
    RecognizedLine line;
    line.text = TrimLine(heldLine.text);
    if (line.text.empty()) continue;
    line.left = int(std::lround(heldLine.left / factor));
    line.top = int(std::lround(heldLine.top / factor));
    line.width = int(std::lround((heldLine.right - heldLine.left) / factor));
    line.height = int(std::lround((heldLine.bottom - heldLine.top) / factor));
    line.block = heldLine.block;
    lines.push_back(std::move(line));
  }
  return lines;
}

// Reads what the engine holds as one block, boxes scaled back by factor.
std::vector<RecognizedLine> RecognizeHeld(tesseract::TessBaseAPI& engine, Pix* picture, double factor) {
  std::vector<RecognizedLine> lines;
  if (engine.Recognize(nullptr) == 0) lines = ReadLines(engine, picture, factor);
  engine.Clear();
  return lines;
}

std::vector<RecognizedLine> RecognizePiece(tesseract::TessBaseAPI& engine, Pix* page, const PagePiece& piece,
                                           double factor) {
  const PixelRect& area = piece.area;
  BOX* box = boxCreate(area.left, area.top, area.right - area.left, area.bottom - area.top);
  PixPtr clip(box ? pixClipRectangle(page, box, nullptr) : nullptr);
  boxDestroy(&box);
  if (!clip) return {};
  PixPtr scaled;
  if (factor != 1.0) scaled.reset(pixScale(clip.get(), float(factor), float(factor)));
  if (!scaled) factor = 1.0;
  engine.SetPageSegMode(tesseract::PSM_SINGLE_BLOCK);
  Pix* read = scaled ? scaled.get() : clip.get();
  engine.SetImage(read);
  engine.SetSourceResolution(300);
  auto lines = RecognizeHeld(engine, read, factor);
  for (auto& line : lines) {
    line.left += area.left;
    line.top += area.top;
    line.block = piece.BlockAt(line.top, line.top + line.height);
  }
  return lines;
}

}  // namespace

std::string JoinCjkSpacing(const std::string& text) {
  std::string joined;
  joined.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    bool between = text[i] == ' ' && i > 0 && i + 1 < text.size() && (unsigned char)text[i - 1] >= 0x80 &&
                   (unsigned char)text[i + 1] >= 0x80;
    if (!between) joined += text[i];
  }
  return joined;
}

// Several OpenMP-threaded engines at once slow each other down by orders of magnitude
// (a three-line picture: 10 s instead of 0.1 s), so each engine keeps to one thread.
// OpenMP reads its limit from the environment once, when its library is initialised,
// before main and before any constructor of ours; a variable set later is never read.
// So the program starts itself again with the limit in its environment, from a
// pre-initialisation function, which runs before any library is initialised.
static void HoldOpenMpToOneThread(int, char** argv, char** environment) {
  static char limit[] = "OMP_THREAD_LIMIT=1";
  static char* limited[8192];
  size_t count = 0;
  for (char** variable = environment; *variable; ++variable) {
    if (std::strcmp(*variable, limit) == 0) return;
    if (std::strncmp(*variable, "OMP_THREAD_LIMIT=", 17) != 0 && count + 2 < std::size(limited))
      limited[count++] = *variable;
  }
  limited[count++] = limit;
  limited[count] = nullptr;
  execve("/proc/self/exe", argv, limited);
  // Should that fail, the engines run with OpenMP's default threads: slower, not wrong.
}
__attribute__((section(".preinit_array"), used)) static void (*const kHoldOpenMp)(int, char**, char**) =
    HoldOpenMpToOneThread;

RecognizerPool::RecognizerPool(unsigned workers) {
  if (workers == 0) workers = std::max(1u, std::thread::hardware_concurrency());
  for (unsigned i = 0; i < workers; ++i) workers_.emplace_back([this] { Work(); });
}

RecognizerPool::~RecognizerPool() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  wakeLoaded_.notify_all();
  wakeUnloaded_.notify_all();
  for (auto& worker : workers_) worker.join();
}

struct RecognizerPool::PageSplit {
  PixPtr page;
  double factor = 1.0;
  std::vector<PagePiece> pieces;
  std::vector<std::vector<RecognizedLine>> results;
  std::atomic<size_t> next{0};
  std::mutex mutex;
  std::condition_variable finished;
  size_t done = 0;

  // Reads unclaimed pieces until none is left; any worker holding the split may help.
  void Help(tesseract::TessBaseAPI& engine) {
    for (size_t piece; (piece = next++) < pieces.size();) {
      std::vector<RecognizedLine> lines;
      try {
        lines = RecognizePiece(engine, page.get(), pieces[piece], factor);
      } catch (...) {
        // A piece the engine could not read adds no lines; the page still completes.
      }
      std::lock_guard<std::mutex> lock(mutex);
      results[piece] = std::move(lines);
      ++done;
      finished.notify_all();
    }
  }
};

RecognitionResult RecognizerPool::Recognize(const std::string& pictureBytes, bool splitPages) {
  Job job{&pictureBytes, splitPages, {}};
  auto result = job.result.get_future();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    tasks_.push_back(Task{&job, nullptr});
    WakeOneWorker();
  }
  return result.get();
}

void RecognizerPool::WakeOneWorker() {
  if (idleLoaded_ > 0) wakeLoaded_.notify_one();
  else wakeUnloaded_.notify_one();
}

unsigned RecognizerPool::LoadedEngines() {
  std::lock_guard<std::mutex> lock(mutex_);
  return loadedEngines_;
}

RecognitionResult RecognizerPool::RecognizePage(tesseract::TessBaseAPI& engine, const std::string& bytes,
                                                bool splitPages) {
  PixPtr pix = DecodePicture(bytes);
  if (!pix) return std::nullopt;
  if (Pix* prepared = PreparePicture(pix.get())) pix.reset(prepared);
  engine.SetPageSegMode(tesseract::PSM_SINGLE_BLOCK);
  engine.SetImage(pix.get());
  engine.SetSourceResolution(300);
  auto lines = AnalyseTextLines(engine, tesseract::PSM_SINGLE_BLOCK);
  double factor = UpscaleFactor(MedianLineHeight(lines), pix.get());
  bool analysedAgain = false;
  // Read as one block, side-by-side columns show as fewer lines, each running across them.
  if (splitPages && workers_.size() > 1 && lines.size() >= kMinLinesToSplit / 2) {
    // The engine keeps the layout it found until it is given the picture again.
    engine.SetImage(pix.get());
    engine.SetSourceResolution(300);
    auto blockLines = AnalyseTextLines(engine, tesseract::PSM_AUTO);
    analysedAgain = true;
    // The block layout can leave out a line that reading the page as one block finds, or
    // cut a line into blocks side by side; a page is then split along the one-block lines,
    // so that no line is lost or read in pieces.
    const bool blocksHoldWholeLines =
        blockLines.size() >= lines.size() && !SplitsLinesApart(blockLines, MedianLineHeight(lines));
    const auto& splitLines = blocksHoldWholeLines ? blockLines : lines;
    auto split = std::make_shared<PageSplit>();
    int workers = int(workers_.size());
    int rounds = std::clamp(int(splitLines.size()) / (kMinLinesPerPiece * workers), 1, kMaxRounds);
    if (splitLines.size() >= kMinLinesToSplit)
      split->pieces = GroupIntoPieces(splitLines, rounds * workers, kMinLinesPerPiece,
                                      int(pixGetWidth(pix.get())), int(pixGetHeight(pix.get())));
    if (split->pieces.size() > 1) {
      engine.Clear();
      split->page = std::move(pix);
      split->factor = factor;
      return RecognizeInPieces(engine, std::move(split));
    }
  }
  PixPtr scaled;
  if (factor != 1.0) scaled.reset(pixScale(pix.get(), float(factor), float(factor)));
  if (!scaled) factor = 1.0;
  Pix* read = scaled ? scaled.get() : pix.get();
  // Without scaling, the layout found for the median line height is reused.
  if (scaled || analysedAgain) {
    engine.SetPageSegMode(tesseract::PSM_SINGLE_BLOCK);
    engine.SetImage(read);
    engine.SetSourceResolution(300);
  }
  return RecognizeHeld(engine, read, factor);
}

std::vector<RecognizedLine> RecognizerPool::RecognizeInPieces(tesseract::TessBaseAPI& engine,
                                                              std::shared_ptr<PageSplit> split) {
  size_t pieces = split->pieces.size();
  split->results.resize(pieces);
  {
    // Ahead of waiting pictures: helping finishes a page already begun, and other clients'
    // pictures still find a worker as soon as a piece is done.
    std::lock_guard<std::mutex> lock(mutex_);
    for (size_t helper = 1; helper < std::min(pieces, workers_.size()); ++helper) tasks_.push_front(Task{nullptr, split});
  }
  wakeLoaded_.notify_all();
  wakeUnloaded_.notify_all();
  split->Help(engine);
  std::unique_lock<std::mutex> lock(split->mutex);
  split->finished.wait(lock, [&] { return split->done == pieces; });
  // A piece reaches into a line of another piece where their lines overlap; that line is
  // then read in both, and kept where it was read first.
  std::vector<RecognizedLine> lines;
  for (auto& piece : split->results) {
    const size_t earlierPieces = lines.size();
    for (auto& line : piece) {
      const PixelRect box{line.left, line.top, line.left + line.width, line.top + line.height};
      bool readBefore = false;
      for (size_t i = 0; i < earlierPieces && !readBefore; ++i)
        readBefore = SameLineRead(box, {lines[i].left, lines[i].top, lines[i].left + lines[i].width,
                                        lines[i].top + lines[i].height});
      if (!readBefore) lines.push_back(std::move(line));
    }
  }
  return lines;
}

void RecognizerPool::Work() {
  // The engine is loaded on the worker's first picture, so a server that recognises
  // nothing (most tests) never pays for loading language data, and one that recognises
  // one picture at a time keeps reusing one warm engine.
  std::unique_ptr<tesseract::TessBaseAPI> engine;
  bool loadFailed = false;
  for (;;) {
    Task task;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      auto ready = [this] { return stopping_ || !tasks_.empty(); };
      if (engine) {
        ++idleLoaded_;
        wakeLoaded_.wait(lock, ready);
        --idleLoaded_;
      } else {
        wakeUnloaded_.wait(lock, ready);
      }
      if (tasks_.empty()) return;
      task = std::move(tasks_.front());
      tasks_.pop_front();
      // A loaded worker counts as idle until it runs again, so pictures that arrive
      // together all wake loaded workers even when fewer are idle, and the wake-ups
      // beyond them are lost: each worker that takes a picture passes one on while
      // pictures wait.
      if (!tasks_.empty()) WakeOneWorker();
    }
    if (!engine && !loadFailed) {
      engine = std::make_unique<tesseract::TessBaseAPI>();
      if (engine->Init(nullptr, RecognitionLanguages().c_str(), tesseract::OEM_LSTM_ONLY) != 0) {
        engine.reset();
        loadFailed = true;
      } else {
        engine->SetVariable("debug_file", "/dev/null");
        std::lock_guard<std::mutex> lock(mutex_);
        ++loadedEngines_;
      }
    }
    if (task.split) {
      // A worker without an engine leaves the pieces to the others.
      if (engine) task.split->Help(*engine);
      continue;
    }
    Job* job = task.job;
    try {
      job->result.set_value(engine ? RecognizePage(*engine, *job->pictureBytes, job->splitPages) : std::nullopt);
    } catch (...) {
      job->result.set_exception(std::current_exception());
    }
  }
}

}  // namespace services
