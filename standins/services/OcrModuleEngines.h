// Text recognition for the stand-in OCR service: a pool of Tesseract engines, one per worker
// thread and one worker per core, each loaded once and reused for every later picture.
#pragma once

#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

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
  // can be decoded or when no engine could be loaded.
  RecognitionResult Recognize(const std::string& pictureBytes);

 private:
  struct Job {
    const std::string* pictureBytes;
    std::promise<RecognitionResult> result;
  };
  void Work();

  std::mutex mutex_;
  // A job wakes a worker whose engine is loaded when one is idle; a worker without one
  // only when all loaded engines are busy, so engines are loaded as concurrency needs them.
  std::condition_variable wakeLoaded_;
  std::condition_variable wakeUnloaded_;
  int idleLoaded_ = 0;
  std::deque<Job*> jobs_;
  bool stopping_ = false;
  std::vector<std::thread> workers_;
};

// Drops the spaces Tesseract puts between Chinese characters, keeping those between words
// of alphabetic text. Text is UTF-8; a space is dropped when both neighbours are non-ASCII.
std::string JoinCjkSpacing(const std::string& text);

}  // namespace services
