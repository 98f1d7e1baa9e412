// webreq: a small asynchronous HTTP client loaded at run time and called by
// entry-point name. Every call returns at once; the transfer runs on the
// library's own thread, and its callback fires exactly once when it ends,
// whatever the outcome. Callers normally look the entry points up with
// GetProcAddress and use the pointer types below.
#pragma once

#include <cstdint>

extern "C" {

// Reply of a request. `succeeded` is true for an answer with a 2xx status;
// `status` is the HTTP status when a whole answer arrived, otherwise the negated
// transport error code (a reply larger than the limit is cut off: see below).
// `text` is the reply body of every whole answer, error statuses included, and ""
// when none arrived; it is never null and lives only for the duration of the call.
typedef void (*WebreqRequestCallback)(void* user, bool succeeded, std::int32_t status, const char* text);
// The statuses of a reply cut off for being larger than the limit: one that announced
// its length, and one found too large while it arrived.
constexpr std::int32_t kWebreqReplyTooLargeAnnounced = -63;
constexpr std::int32_t kWebreqReplyTooLargeArriving = -23;
// End of a download, on success and on failure alike. The result is ignored.
typedef void* (*WebreqDoneCallback)(void* user);
// Download progress: bytes expected and bytes received so far; the ratio
// received / total never decreases and ends at 1 on success.
typedef void (*WebreqProgressCallback)(void* user, double total, double received);

// One record of an upload's file table. Texts are zero-terminated within their
// arrays; `path` is in the ANSI code page (GBK).
struct WebreqUploadFile {
  char field_name[127];
  char path[127];
  std::uint8_t send;  // 1: send this file as a part named `field_name`
};

constexpr int kWebreqUrlEncodeBufferSize = 2048;
// The limit on a request's reply, in bytes. A reply is held in memory whole, and
// the largest any caller reads is a recognised page: the transfer of a larger
// one stops as soon as it announces its length (-63) or passes the limit (-23),
// so it never takes more memory than this.
constexpr std::int64_t kWebreqLargestReply = std::int64_t{4} << 20;

typedef void (*http_init_t)();
typedef void (*http_uninit_t)();
typedef void (*http_init_log_t)(const char* log_folder);
typedef void (*create_content_request_t)(const char* url, WebreqRequestCallback on_reply, void* user, int options);
typedef void (*create_content_request_utf8_t)(const char* url, WebreqRequestCallback on_reply, void* user, int options);
typedef void (*create_post_request_t)(const char* url, WebreqRequestCallback on_reply, const char* body, void* user,
                                      int options);
typedef void (*create_post_upload_request_t)(const char* url, WebreqRequestCallback on_reply,
                                             const WebreqUploadFile* files, int file_count, void* user, int options);
typedef void (*http_url_encode_t)(const char* text, char* out);
typedef void (*http_download_file_t)(const char* url, const char* local_path, WebreqDoneCallback on_done,
                                     WebreqProgressCallback on_progress, int options, void* user, int reserved);

}  // extern "C"
