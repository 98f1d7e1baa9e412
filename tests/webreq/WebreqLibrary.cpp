/*
 * Loads webreq.so once for the test process, resolves its functions by name and records what its
 * callbacks report. The static callbacks get their recorder back through the user pointer, store
 * the report under its mutex and wake Wait(), which gives up after its time limit. The getters
 * copy under the same mutex, so a test can read while callbacks still arrive. A recorder must
 * therefore outlive every request that holds its pointer.
 */
#include "WebreqLibrary.h"

#include <dlfcn.h>

#include <chrono>
#include <stdexcept>

namespace {

// The function type is deduced from the field passed in, so the cast matches the field it fills.
template <typename Function>
void Resolve(void* module, const char* name, Function& function) {
  function = reinterpret_cast<Function>(dlsym(module, name));
  if (function == nullptr) throw std::runtime_error(std::string("webreq.so lacks ") + name);
}

}  // namespace

std::string WebreqLibrary::Path() { return std::string(ZROCR_PROGRAM_DIR) + "/webreq.so"; }

const WebreqLibrary& WebreqLibrary::Get() {
  // A static local is initialised once even when threads race here, so http_init runs once, before
  // any caller sees the table. If loading throws, the next call tries again.
  static const WebreqLibrary library = [] {
    WebreqLibrary loaded;
    loaded.module = dlopen(Path().c_str(), RTLD_NOW | RTLD_LOCAL);
    if (loaded.module == nullptr) throw std::runtime_error(dlerror());
    Resolve(loaded.module, "http_init", loaded.http_init);
    Resolve(loaded.module, "http_init_log", loaded.http_init_log);
    Resolve(loaded.module, "create_content_request_utf8", loaded.create_content_request_utf8);
    Resolve(loaded.module, "create_post_request", loaded.create_post_request);
    Resolve(loaded.module, "create_post_upload_request", loaded.create_post_upload_request);
    Resolve(loaded.module, "http_url_encode", loaded.http_url_encode);
    Resolve(loaded.module, "http_download_file", loaded.http_download_file);
    loaded.http_init();
    return loaded;
  }();
  return library;
}

void ReplyRecorder::Callback(void* user, bool succeeded, std::int32_t status, const char* text) {
  auto* self = static_cast<ReplyRecorder*>(user);
  std::lock_guard lock(self->mutex_);
  // A null text is stored as an empty string plus a flag, which keeps it distinct from a real
  // empty reply.
  self->replies_.push_back({user, succeeded, status, text ? text : "", text == nullptr});
  self->changed_.notify_all();
}

bool ReplyRecorder::Wait(int seconds) {
  std::unique_lock lock(mutex_);
  // The condition is checked before sleeping, so a callback that came before Wait() still counts.
  return changed_.wait_for(lock, std::chrono::seconds(seconds), [this] { return !replies_.empty(); });
}

std::vector<ReplyRecorder::Reply> ReplyRecorder::replies() {
  std::lock_guard lock(mutex_);
  return replies_;
}

void* DownloadRecorder::Done(void* user) {
  auto* self = static_cast<DownloadRecorder*>(user);
  std::lock_guard lock(self->mutex_);
  ++self->done_count_;
  self->changed_.notify_all();
  return user;
}

void DownloadRecorder::Progress(void* user, double total, double received) {
  auto* self = static_cast<DownloadRecorder*>(user);
  std::lock_guard lock(self->mutex_);
  // Done and Progress share the mutex, so a report that comes after the end is noticed reliably.
  if (self->done_count_ > 0) self->progress_after_done_ = true;
  // 50 received of 200 is stored as 0.25.
  self->ratios_.push_back(received / total);
}

bool DownloadRecorder::Wait(int seconds) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, std::chrono::seconds(seconds), [this] { return done_count_ > 0; });
}

int DownloadRecorder::done_count() {
  std::lock_guard lock(mutex_);
  return done_count_;
}

std::vector<double> DownloadRecorder::ratios() {
  std::lock_guard lock(mutex_);
  return ratios_;
}

bool DownloadRecorder::progress_after_done() {
  std::lock_guard lock(mutex_);
  return progress_after_done_;
}
