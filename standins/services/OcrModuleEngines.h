// Text recognition for the stand-in OCR service: a pool of Tesseract engines, one per worker
// thread and one worker per core, each loaded once and reused for every later picture.
// A page of many lines is split into runs of lines that several engines read at once.
#pragma once

#include <condition_variable>
#include <deque>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace tesseract {
class TessBaseAPI;
}

namespace services {

// One recognised line, its box in pixels of the picture as it was sent.
struct RecognizedLine {
  std::string text;  // UTF-8
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  int block = 0;  // the layout block (paragraph group) the line belongs to
};

using RecognitionResult = std::optional<std::vector<RecognizedLine>>;

class RecognizerPool {
 public:
  // workers 0 means one per core.
  explicit RecognizerPool(unsigned workers = 0);
  ~RecognizerPool();
  RecognizerPool(const RecognizerPool&) = delete;
  RecognizerPool& operator=(const RecognizerPool&) = delete;

  // Blocks until a worker has read the picture. Empty when the bytes are no picture that
  // can be decoded or when no engine could be loaded. Lines come in reading order, boxed in
  // the picture's pixels; splitPages false reads every page with one engine.
  RecognitionResult Recognize(const std::string& pictureBytes, bool splitPages = true);
  // How many workers have loaded their engine so far.
  unsigned LoadedEngines();

  struct PageSplit;

 private:
  struct Job {
    const std::string* pictureBytes;
    bool splitPages;
    std::promise<RecognitionResult> result;
  };
  // Either a picture to read or a share of another worker's split page to help with.
  struct Task {
    Job* job = nullptr;
    std::shared_ptr<PageSplit> split;
  };
  void Work();
  // With mutex_ held.
  void WakeOneWorker();
  RecognitionResult RecognizePage(tesseract::TessBaseAPI& engine, const std::string& bytes, bool splitPages);
  std::vector<RecognizedLine> RecognizeInPieces(tesseract::TessBaseAPI& engine, std::shared_ptr<PageSplit> split);

  std::mutex mutex_;
  // A job wakes a worker whose engine is loaded when one is idle; a worker without one
  // only when all loaded engines are busy, so engines are loaded as concurrency needs them.
  std::condition_variable wakeLoaded_;
  std::condition_variable wakeUnloaded_;
  int idleLoaded_ = 0;
  unsigned loadedEngines_ = 0;
  std::deque<Task> tasks_;
  bool stopping_ = false;
  std::vector<std::thread> workers_;
};

// Drops the spaces Tesseract puts between Chinese characters, keeping those between words
// of alphabetic text. Text is UTF-8; a space is dropped when both neighbours are non-ASCII.
std::string JoinCjkSpacing(const std::string& text);

}  // namespace services
