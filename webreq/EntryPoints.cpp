// The exported entry points: each turns its arguments into an order for the
// transfer thread and returns at once.
#include <cstring>
#include <string>

#include "TransferEngine.h"
#include "TransferLog.h"
#include "UrlEncode.h"
#include "platform/codepage.h"
#include "webreq/webreq.h"

#define WEBREQ_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

using webreq::TransferOrder;

// A std::string must not be built from null. A null url becomes an empty one, which
// Transfer::Start rejects, so the caller still gets its callback.
std::string TextOrEmpty(const char* text) { return text ? text : ""; }

// A table record's texts need not end inside their arrays.
std::string FixedText(const char (&field)[127]) { return std::string(field, strnlen(field, sizeof field)); }

// url is copied, so the caller may free it once the entry point returns; user is kept as a bare
// pointer and must stay valid until the callback. The settings are read here, per order, so a
// later change of the environment does not touch an order already made.
TransferOrder RequestOrder(TransferOrder::Kind kind, const char* url, WebreqRequestCallback on_reply, void* user) {
  TransferOrder order;
  order.kind = kind;
  order.url = TextOrEmpty(url);
  order.on_reply = on_reply;
  order.user = user;
  order.settings = webreq::TransferSettings::Current();
  return order;
}

void Submit(TransferOrder order) { webreq::TransferEngine::Instance().Submit(std::move(order)); }

}  // namespace

// Optional: the first order would also create the engine and start its thread.
WEBREQ_EXPORT void http_init() { webreq::TransferEngine::Instance(); }

// Transfers still under way owe their callbacks, so the transfer thread stays
// until the process ends.
WEBREQ_EXPORT void http_uninit() {}

WEBREQ_EXPORT void http_init_log(const char* log_folder) {
  // A null, empty or unconvertible folder name leaves the log as it was.
  if (log_folder == nullptr || *log_folder == '\0') return;
  if (auto folder = AnsiToUtf8Exact(log_folder)) webreq::TransferLog::Instance().SetFolder(*folder);
}

// The reply text is handed over as it arrives, like the UTF-8 variant.
WEBREQ_EXPORT void create_content_request(const char* url, WebreqRequestCallback on_reply, void* user, int) {
  Submit(RequestOrder(TransferOrder::Kind::Get, url, on_reply, user));
}

WEBREQ_EXPORT void create_content_request_utf8(const char* url, WebreqRequestCallback on_reply, void* user, int) {
  Submit(RequestOrder(TransferOrder::Kind::Get, url, on_reply, user));
}

WEBREQ_EXPORT void create_post_request(const char* url, WebreqRequestCallback on_reply, const char* body, void* user,
                                       int) {
  TransferOrder order = RequestOrder(TransferOrder::Kind::Post, url, on_reply, user);
  // The body ends at its first zero byte, so binary data cannot be posted this way.
  order.body = TextOrEmpty(body);
  Submit(std::move(order));
}

WEBREQ_EXPORT void create_post_upload_request(const char* url, WebreqRequestCallback on_reply,
                                              const WebreqUploadFile* files, int file_count, void* user, int) {
  TransferOrder order = RequestOrder(TransferOrder::Kind::Upload, url, on_reply, user);
  // A null table or a count of zero or less gives an upload without parts.
  for (int i = 0; files != nullptr && i < file_count; ++i) {
    if (files[i].send == 0) continue;
    auto path = AnsiToUtf8Exact(FixedText(files[i].path));
    // One bad path fails the whole upload: Start refuses the order before anything is sent, and
    // on_reply gets the failure.
    if (!path) order.input_valid = false;
    order.parts.push_back({FixedText(files[i].field_name), path.value_or("")});
  }
  Submit(std::move(order));
}

WEBREQ_EXPORT void http_url_encode(const char* text, char* out) {
  webreq::PercentEncode(text, out, kWebreqUrlEncodeBufferSize);
}

WEBREQ_EXPORT void http_download_file(const char* url, const char* local_path, WebreqDoneCallback on_done,
                                      WebreqProgressCallback on_progress, int, void* user, int) {
  // A download answers through on_done, so it has no on_reply.
  TransferOrder order = RequestOrder(TransferOrder::Kind::Download, url, nullptr, user);
  order.on_done = on_done;
  order.on_progress = on_progress;
  auto target = AnsiToUtf8Exact(TextOrEmpty(local_path));
  // An order without a usable target is still submitted, because that is how on_done gets called.
  order.input_valid = target.has_value() && !target->empty();
  order.target_path = target.value_or("");
  Submit(std::move(order));
}
