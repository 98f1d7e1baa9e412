/*
 * Carries one order through libcurl and reports its outcome. Start sets the options common to all
 * kinds, then SetUpDownload or SetUpRequest adds the rest. While curl runs, it calls the static
 * functions with this object as their argument, so the object must stay at its address until the
 * handle is done. Finish then logs, settles the file and calls the caller back; it also takes the
 * error of a failed Start, when there may be no handle at all.
 */
#include "Transfer.h"

#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "TransferLog.h"

namespace webreq {

namespace {

const char* MethodName(TransferOrder::Kind kind) {
  switch (kind) {
    case TransferOrder::Kind::Get: return "GET";
    case TransferOrder::Kind::Post: return "POST";
    case TransferOrder::Kind::Upload: return "UPLOAD";
    case TransferOrder::Kind::Download: return "DOWNLOAD";
  }
  return "?";
}

// Scheme, host, port and path only: queries and user names may carry
// signatures or secrets, which stay out of the log.
std::string UrlForLog(const std::string& url) {
  CURLU* parsed = curl_url();
  std::string shown = "(unparsable URL)";
  char* text = nullptr;
  // With no flags set, curl wants a scheme here, so a URL without one is logged as unparsable.
  if (curl_url_set(parsed, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK) {
    shown.clear();
    for (auto [part, prefix] : {std::pair{CURLUPART_SCHEME, ""}, std::pair{CURLUPART_HOST, "://"},
                                std::pair{CURLUPART_PORT, ":"}, std::pair{CURLUPART_PATH, ""}}) {
      // A part the URL lacks is skipped together with its prefix, so no stray ":" appears without
      // a port.
      if (curl_url_get(parsed, part, &text, 0) == CURLUE_OK) {
        shown += prefix;
        shown += text;
        curl_free(text);
      }
    }
  }
  curl_url_cleanup(parsed);
  return shown;
}

bool IsHttps(const std::string& url) {
  return url.size() >= 8 && strncasecmp(url.c_str(), "https://", 8) == 0;
}

}  // namespace

Transfer::Transfer(TransferOrder order) : order_(std::move(order)) {}

Transfer::~Transfer() {
  // The easy handle goes first, because it still refers to the form and the header list.
  if (easy_) curl_easy_cleanup(easy_);
  if (form_) curl_mime_free(form_);
  if (headers_) curl_slist_free_all(headers_);
  // Drops the temporary file if Finish never ran; after Finish, file_ is null and this does
  // nothing.
  CompleteDownload(false);
}

CURLcode Transfer::Start() {
  if (!order_.input_valid) return CURLE_BAD_FUNCTION_ARGUMENT;
  if (order_.url.empty()) return CURLE_URL_MALFORMAT;
  easy_ = curl_easy_init();
  if (easy_ == nullptr) return CURLE_OUT_OF_MEMORY;

  const TransferSettings& settings = order_.settings;
  curl_easy_setopt(easy_, CURLOPT_URL, order_.url.c_str());
  // Keeps curl from using signals for its timeouts, which would disturb a process with several
  // threads.
  curl_easy_setopt(easy_, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy_, CURLOPT_PROTOCOLS_STR, "http,https");
  // A redirect never leaves TLS once it was asked for.
  curl_easy_setopt(easy_, CURLOPT_REDIR_PROTOCOLS_STR, IsHttps(order_.url) ? "https" : "http,https");
  curl_easy_setopt(easy_, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(easy_, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(easy_, CURLOPT_SSL_VERIFYPEER, 1L);
  // 2 demands that the certificate's name match the host.
  curl_easy_setopt(easy_, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!settings.ca_file.empty()) curl_easy_setopt(easy_, CURLOPT_CAINFO, settings.ca_file.c_str());
  curl_easy_setopt(easy_, CURLOPT_CONNECTTIMEOUT_MS, settings.connect_timeout_ms);
  curl_easy_setopt(easy_, CURLOPT_USERAGENT, "webreq/1.0");
  return order_.kind == TransferOrder::Kind::Download ? SetUpDownload() : SetUpRequest();
}

CURLcode Transfer::SetUpRequest() {
  curl_easy_setopt(easy_, CURLOPT_TIMEOUT_MS, order_.settings.request_timeout_ms);
  // A reply that announces its length fails at once; one that does not, when it gets there.
  curl_easy_setopt(easy_, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(order_.settings.reply_limit_bytes));
  curl_easy_setopt(easy_, CURLOPT_WRITEFUNCTION, &Transfer::OnReplyData);
  curl_easy_setopt(easy_, CURLOPT_WRITEDATA, this);
  // Large bodies would otherwise wait for a "100 Continue" first.
  headers_ = curl_slist_append(nullptr, "Expect:");
  curl_easy_setopt(easy_, CURLOPT_HTTPHEADER, headers_);
  switch (order_.kind) {
    case TransferOrder::Kind::Post:
      curl_easy_setopt(easy_, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(order_.body.size()));
      // curl does not copy the body: order_.body must stay unchanged until the transfer ends.
      curl_easy_setopt(easy_, CURLOPT_POSTFIELDS, order_.body.data());
      break;
    case TransferOrder::Kind::Upload:
      form_ = curl_mime_init(easy_);
      for (const UploadPart& part : order_.parts) {
        curl_mimepart* field = curl_mime_addpart(form_);
        curl_mime_name(field, part.field_name.c_str());
        // An unreadable file fails here, before anything is sent.
        if (CURLcode result = curl_mime_filedata(field, part.path.c_str()); result != CURLE_OK) return result;
      }
      curl_easy_setopt(easy_, CURLOPT_MIMEPOST, form_);
      break;
    default:
      curl_easy_setopt(easy_, CURLOPT_HTTPGET, 1L);
      break;
  }
  return CURLE_OK;
}

CURLcode Transfer::SetUpDownload() {
  std::filesystem::path target(order_.target_path);
  // The temporary file lies in the target's own folder so that the final rename stays within one
  // file system and replaces the target in one step. For "setup.exe" the name is
  // ".setup.exe.part-" plus six characters, which mkstemp writes into pattern itself.
  std::string pattern = (target.parent_path() / ("." + target.filename().string() + ".part-XXXXXX")).string();
  int descriptor = mkstemp(pattern.data());
  if (descriptor < 0) return CURLE_WRITE_ERROR;
  // mkstemp creates the file readable by its owner only.
  fchmod(descriptor, 0644);
  temp_path_ = pattern;
  file_ = fdopen(descriptor, "wb");
  if (file_ == nullptr) {
    close(descriptor);
    return CURLE_WRITE_ERROR;
  }
  const TransferSettings& settings = order_.settings;
  curl_easy_setopt(easy_, CURLOPT_TIMEOUT_MS, settings.download_timeout_ms);
  curl_easy_setopt(easy_, CURLOPT_LOW_SPEED_LIMIT, settings.stall_bytes_per_second);
  curl_easy_setopt(easy_, CURLOPT_LOW_SPEED_TIME, settings.stall_seconds);
  // A status of 400 or more fails the transfer, so an error page is never saved as the target.
  curl_easy_setopt(easy_, CURLOPT_FAILONERROR, 1L);
  curl_easy_setopt(easy_, CURLOPT_WRITEFUNCTION, &Transfer::OnFileData);
  curl_easy_setopt(easy_, CURLOPT_WRITEDATA, this);
  // curl calls the progress function only when this is 0.
  curl_easy_setopt(easy_, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(easy_, CURLOPT_XFERINFOFUNCTION, &Transfer::OnTransferInfo);
  curl_easy_setopt(easy_, CURLOPT_XFERINFODATA, this);
  return CURLE_OK;
}

void Transfer::Finish(CURLcode result) {
  long status = 0;
  if (easy_) curl_easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &status);
  Log(result, status);
  if (order_.kind == TransferOrder::Kind::Download) {
    // The file is settled before on_done, so a callback that opens the target finds it under its
    // final name.
    if (CompleteDownload(result == CURLE_OK)) {
      std::error_code ignored;
      double size = static_cast<double>(std::filesystem::file_size(order_.target_path, ignored));
      // Without a announced length nothing was reported yet; the end is 1 all the same.
      if (reported_ratio_ < 1) ReportProgress(size > 0 ? size : 1, size > 0 ? size : 1);
    }
    if (order_.on_done) order_.on_done(order_.user);
    return;
  }
  if (order_.on_reply == nullptr) return;
  bool answered = result == CURLE_OK && status != 0;
  // code is the HTTP status or a negated CURLcode: a 404 gives false, 404 and the page's text; a
  // timeout (28) gives false, -28 and "". The text belongs to this transfer, so the callback must
  // copy what it wants to keep.
  bool succeeded = answered && status >= 200 && status < 300;
  // A transfer cut off after its status line (a reply past the limit) reports why it was cut.
  std::int32_t code = answered ? static_cast<std::int32_t>(status) : -static_cast<std::int32_t>(result);
  // An error status is the server's answer too: its body says why (a refusal, an error page).
  order_.on_reply(order_.user, succeeded, code, answered ? reply_.c_str() : "");
}

bool Transfer::CompleteDownload(bool transferred) {
  if (file_ == nullptr) return false;
  // fclose writes out the last buffered bytes, so a full disk may show only here; the target is
  // then left untouched.
  bool written = std::fclose(file_) == 0;
  file_ = nullptr;
  if (transferred && written && std::rename(temp_path_.c_str(), order_.target_path.c_str()) == 0) return true;
  unlink(temp_path_.c_str());
  return false;
}

// total must be above zero, which both callers ensure. With a total of 1,000,000, the first call
// always passes because reported_ratio_ starts at -1; after 500 bytes are reported, 1,000 is held
// back (a step of 0.0005) and 1,600 goes through.
void Transfer::ReportProgress(double total, double received) {
  double ratio = received / total;
  // A redirect starts counting again; the caller only ever sees it go forward.
  if (ratio < reported_ratio_ || ratio > 1 || received == reported_received_) return;
  // curl reports every block; a thousandth step is enough to draw a bar, and
  // the end always comes.
  if (ratio < 1 && ratio - reported_ratio_ < 0.001) return;
  reported_ratio_ = ratio;
  reported_received_ = received;
  if (order_.on_progress) order_.on_progress(order_.user, total, received);
}

void Transfer::Log(CURLcode result, long status) const {
  std::string line = std::string(MethodName(order_.kind)) + ' ' + UrlForLog(order_.url) + " -> ";
  // Both ways of passing the limit get the same text; the flag covers replies that did not
  // announce their length, which curl would call a write error.
  if (reply_too_large_ || result == CURLE_FILESIZE_EXCEEDED)
    line += "failed: reply larger than " + std::to_string(order_.settings.reply_limit_bytes) + " bytes";
  else if (result != CURLE_OK)
    line += std::string("failed: ") + curl_easy_strerror(result);
  else
    line += std::to_string(status);
  TransferLog::Instance().Write(line);
}

size_t Transfer::OnReplyData(char* data, size_t size, size_t count, void* self) {
  auto* transfer = static_cast<Transfer*>(self);
  const size_t bytes = size * count;
  // A reply of exactly the limit still fits.
  if (transfer->reply_.size() + bytes > static_cast<size_t>(transfer->order_.settings.reply_limit_bytes)) {
    // Fewer bytes taken than given ends the transfer with a write error.
    transfer->reply_too_large_ = true;
    transfer->reply_.clear();
    return 0;
  }
  transfer->reply_.append(data, bytes);
  return bytes;
}

size_t Transfer::OnFileData(char* data, size_t size, size_t count, void* self) {
  // fwrite counts items, curl expects bytes; a short count on a full disk ends the transfer.
  return std::fwrite(data, size, count, static_cast<Transfer*>(self)->file_) * size;
}

int Transfer::OnTransferInfo(void* self, curl_off_t download_total, curl_off_t download_now, curl_off_t, curl_off_t) {
  // The total is 0 while the length is unknown, and no ratio can be formed.
  if (download_total > 0)
    static_cast<Transfer*>(self)->ReportProgress(static_cast<double>(download_total),
                                                  static_cast<double>(download_now));
  // Any other value would abort the transfer.
  return 0;
}

}  // namespace webreq
