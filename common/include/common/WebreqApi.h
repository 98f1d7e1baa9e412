// The binding to webreq that ZROCR and scribon share: its entry points, found
// at run time in webreq.so of the program folder, and the state that the
// callbacks below fill while a caller waits for a transfer to end.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "webreq/webreq.h"

// The file name of the library in the program folder.
inline constexpr char kWebreqLibraryFile[] = "webreq.so";

struct WebreqApi {
  http_init_t http_init = nullptr;
  http_uninit_t http_uninit = nullptr;
  http_init_log_t http_init_log = nullptr;
  create_content_request_t create_content_request = nullptr;
  create_post_request_t create_post_request = nullptr;
  http_download_file_t http_download_file = nullptr;
  std::string folder;  // the program folder, ANSI
  // Written by webreq's callbacks on its own thread: `done` is set last, with
  // release order, so a reader that sees it (acquire) also sees the rest.
  std::atomic<float> progress{0.0f};
  std::string reply;
  // The reply's HTTP status, or webreq's negated transport error when no answer came
  // (scribon tells an error status, which is the service answering, from no answer).
  std::int32_t status = 0;
  std::atomic<bool> done{false};

  // Finds the entry points (each null when missing) and makes the program
  // folder the current directory. With initialise, also starts webreq and
  // its log in the program folder's "log".
  void LoadWebreq(bool initialise);
  // scribon's binding: as above, never initialising.
  void LoadWebreq();
  std::string GetResponse() const;
  // Returns once a callback has set `done`, testing every 100 ms; `each_poll`
  // sees the progress after every pause. There is no time-out of its own:
  // webreq bounds every transfer and always calls back.
  void WaitUntilDone(const std::function<void(float progress)>& each_poll = nullptr) const;
};

// The callbacks handed to webreq; the user pointer is the WebreqApi record.
void* OnDownloadDone(void* user);
void OnDownloadProgress(void* user, double total, double now);
void OnPostDone(void* user, bool succeeded, std::int32_t status, const char* text);

// The full path of webreq.so in the program folder, ANSI, for callers that
// keep their own testdll::SDKInstance.
std::string WebreqLibraryPath();
