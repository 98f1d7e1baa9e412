#include "GetCloudInfo.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <utility>

#include "LogHelper.h"
#include "platform/codepage.h"
#include "UpdateInfoParser.h"

namespace {

struct CurlDeleter {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
using CurlHandle = std::unique_ptr<CURL, CurlDeleter>;

CurlHandle NewTransfer() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  return CurlHandle(curl_easy_init());
}

// Options every request of the updater shares: certificates and host names are
// verified, redirections are followed to https only, and an error status is a failure
// (an error page must never be taken for a package or a description).
bool SetCommonOptions(CURL* curl, const std::string& url, const TransferSettings& settings) {
  bool ok = curl_easy_setopt(curl, CURLOPT_URL, url.c_str()) == CURLE_OK;
  ok = ok && curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK;
  ok = ok && curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L) == CURLE_OK;
  ok = ok && curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https") == CURLE_OK;
  ok = ok && curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L) == CURLE_OK;
  ok = ok && curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L) == CURLE_OK;
  ok = ok && curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L) == CURLE_OK;
  ok = ok && curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L) == CURLE_OK;
  ok = ok && curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, settings.connectSeconds) == CURLE_OK;
  if (ok && !settings.caFile.empty()) ok = curl_easy_setopt(curl, CURLOPT_CAINFO, settings.caFile.c_str()) == CURLE_OK;
  return ok;
}

// A reply's bytes with the most that may arrive. Answering fewer bytes than were handed
// over ends the transfer with a write error, the moment the bound is passed.
struct BoundedText {
  std::string text;
  std::size_t limit;
};

std::size_t AppendToText(char* data, std::size_t size, std::size_t count, void* target) {
  auto* reply = static_cast<BoundedText*>(target);
  std::size_t bytes = size * count;
  if (bytes > reply->limit - reply->text.size()) return 0;
  reply->text.append(data, bytes);
  return bytes;
}

struct HeaderBytes {
  std::size_t seen = 0;
};

std::size_t CountHeaders(char*, std::size_t size, std::size_t count, void* target) {
  auto* headers = static_cast<HeaderBytes*>(target);
  headers->seen += size * count;
  return headers->seen > kLargestSizeReplyHeaders ? 0 : size * count;
}

struct BoundedFile {
  std::FILE* file;
  std::int64_t written = 0;
  std::int64_t limit;  // the size the server announced
  bool passedLimit = false;
};

std::size_t WriteToFile(char* data, std::size_t size, std::size_t count, void* target) {
  auto* out = static_cast<BoundedFile*>(target);
  std::size_t bytes = size * count;
  if (static_cast<std::int64_t>(bytes) > out->limit - out->written) {
    out->passedLimit = true;
    return 0;
  }
  out->written += static_cast<std::int64_t>(bytes);
  return std::fwrite(data, 1, bytes, out->file);
}

std::filesystem::path NativePath(const std::string& ansiPath) { return WideToUtf8(AnsiToWide(ansiPath)); }

}  // namespace

int ProgressPercent(double total, double done) {
  if (total <= 0) return 0;
  double percent = done * 100 / total;
  if (percent <= 0) return 0;
  return percent >= 100 ? 100 : static_cast<int>(percent);
}

namespace {

// Asks for the size on the given handle, so that a download on the same handle goes over
// the same connection and TLS session.
double RequestRemoteFileSize(CURL* curl, const std::string& url, const TransferSettings& settings, bool* tooLarge) {
  bool ok = SetCommonOptions(curl, url, settings);
  ok = ok && curl_easy_setopt(curl, CURLOPT_NOBODY, 1L) == CURLE_OK;
  ok = ok && curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L) == CURLE_OK;
  HeaderBytes headers;
  ok = ok && curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, CountHeaders) == CURLE_OK;
  ok = ok && curl_easy_setopt(curl, CURLOPT_HEADERDATA, &headers) == CURLE_OK;
  ok = ok && curl_easy_setopt(curl, CURLOPT_TIMEOUT, 30L) == CURLE_OK;
  if (!ok || curl_easy_perform(curl) != CURLE_OK) return -1.0;
  curl_off_t length = -1;
  if (curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) != CURLE_OK) return -1.0;
  if (length > settings.largestDownload) {
    UPDATER_LOG("getcloudinfo", ERROR) << "download announced as " << length << " bytes, more than the limit of "
                                       << settings.largestDownload;
    if (tooLarge) *tooLarge = true;
    return -1.0;
  }
  return length < 0 ? -1.0 : static_cast<double>(length);
}

}  // namespace

double GetRemoteFileSize(const std::string& url, const TransferSettings& settings, bool* tooLarge) {
  CurlHandle curl = NewTransfer();
  return curl ? RequestRemoteFileSize(curl.get(), url, settings, tooLarge) : -1.0;
}

std::int64_t GetLocalFileSize(const std::string& path) {
  std::error_code error;
  std::uintmax_t size = std::filesystem::file_size(NativePath(path), error);
  return error ? -1 : static_cast<std::int64_t>(size);
}

GetCloudInfo::GetCloudInfo(std::string url, std::string filePath, int mode, TransferSettings settings,
                           ProgressSink progress)
    : url_(std::move(url)),
      filePath_(std::move(filePath)),
      mode_(mode),
      settings_(std::move(settings)),
      progress_(std::move(progress)) {
  thread_ = std::thread(&GetCloudInfo::ThreadProc, this);
}

GetCloudInfo::~GetCloudInfo() {
  Quit();
  if (thread_.joinable()) thread_.join();
}

void GetCloudInfo::Start() {
  busy_ = true;
  std::lock_guard<std::mutex> lock(eventMutex_);
  workEvent_ = true;
  eventSignal_.notify_all();
}

void GetCloudInfo::Quit() {
  std::lock_guard<std::mutex> lock(eventMutex_);
  quitEvent_ = true;
  eventSignal_.notify_all();
}

bool GetCloudInfo::QuitRequested() const {
  std::lock_guard<std::mutex> lock(eventMutex_);
  return quitEvent_;
}

UpInfoMap GetCloudInfo::GetEntries() const {
  if (busy_) return {};
  return entries_;
}

void GetCloudInfo::ThreadProc() {
  for (;;) {
    bool work = false;
    {
      std::unique_lock<std::mutex> lock(eventMutex_);
      eventSignal_.wait(lock, [this] { return workEvent_ || quitEvent_; });
      if (quitEvent_) break;
      work = std::exchange(workEvent_, false);
    }
    if (!work) continue;
    if (mode_ == kDownload) {
      failure_ = Download();
      if (Failed()) Quit();
    } else {
      RequestInfo();
      Quit();
    }
  }
  busy_ = false;
}

int GetCloudInfo::RequestInfo() {
  CurlHandle curl = NewTransfer();
  if (!curl) {
    std::fputs("curl init failed\n", stderr);
    return -1;
  }
  curl_slist* headers = nullptr;
  for (const char* header : {"Accept:application/json", "Content-Type:application/x-www-form-urlencoded", "charset:utf-8"})
    headers = curl_slist_append(headers, header);
  BoundedText body{{}, kLargestDescription};
  bool ok = SetCommonOptions(curl.get(), url_, settings_);
  ok = ok && curl_easy_setopt(curl.get(), CURLOPT_HTTPHEADER, headers) == CURLE_OK;
  ok = ok && curl_easy_setopt(curl.get(), CURLOPT_HTTPGET, 1L) == CURLE_OK;
  ok = ok && curl_easy_setopt(curl.get(), CURLOPT_FORBID_REUSE, 1L) == CURLE_OK;
  ok = ok && curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT_MS, 30000L) == CURLE_OK;
  ok = ok && curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, AppendToText) == CURLE_OK;
  ok = ok && curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &body) == CURLE_OK;
  long status = 0;
  CURLcode result = ok ? curl_easy_perform(curl.get()) : CURLE_FAILED_INIT;
  if (result == CURLE_WRITE_ERROR)
    UPDATER_LOG("getcloudinfo", ERROR) << "update description larger than " << kLargestDescription << " bytes, refused";
  if (result == CURLE_OK && curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &status) == CURLE_OK &&
      (status == 200 || status == 201)) {
    UPDATER_LOG("getcloudinfo", INFO) << "curl success ";
    if (ParseUpdateInfo(body.text, entries_)) UPDATER_LOG("getcloudinfo", INFO) << "parse cloud file success ";
  }
  curl_slist_free_all(headers);
  return 0;
}

// Progress stays below 100 while bytes arrive: 100 tells the owner that the file is
// complete and closed, which is only known once the transfer has ended well.
int GetCloudInfo::CurlProgressCallback(void* data, std::int64_t total, std::int64_t done, std::int64_t, std::int64_t) {
  auto* worker = static_cast<GetCloudInfo*>(data);
  if (worker->QuitRequested()) return 1;
  int percent = std::min(ProgressPercent(static_cast<double>(total), static_cast<double>(done)), 99);
  if (percent != worker->lastPercent_ && worker->progress_) worker->progress_(percent);
  worker->lastPercent_ = percent;
  return 0;
}

DownloadFailure GetCloudInfo::Download() {
  CurlHandle curl = NewTransfer();
  if (!curl) return DownloadFailure::kTransfer;
  localSize_ = GetLocalFileSize(filePath_);
  bool tooLarge = false;
  remoteSize_ = RequestRemoteFileSize(curl.get(), url_, settings_, &tooLarge);
  if (tooLarge) return DownloadFailure::kTooLarge;
  if (remoteSize_ < 0 || localSize_ >= static_cast<std::int64_t>(remoteSize_)) {
    UPDATER_LOG("getcloudinfo", ERROR) << "download size unknown or already present";
    return DownloadFailure::kTransfer;
  }
  // Back to the defaults for the download; the handle keeps its open connection and TLS
  // session, so the size request costs no second handshake.
  curl_easy_reset(curl.get());
  // The package arrives under a name of its own and takes the file's name only once it is
  // whole: a partial file an earlier run left behind is replaced, never appended to (which
  // would put the package after stale bytes), and nothing reads a half-written package.
  std::filesystem::path native = NativePath(filePath_);
  std::filesystem::path partial = native;
  partial += ".part";
  std::FILE* file = std::fopen(partial.c_str(), "wb");
  if (!file) return DownloadFailure::kTransfer;
  // Large writes: the default stdio buffer costs a system call every few KiB.
  std::setvbuf(file, nullptr, _IOFBF, 1 << 20);
  bool ok = SetCommonOptions(curl.get(), url_, settings_);
  ok = ok && curl_easy_setopt(curl.get(), CURLOPT_FAILONERROR, 1L) == CURLE_OK;
  ok = ok && curl_easy_setopt(curl.get(), CURLOPT_LOW_SPEED_LIMIT, 1L) == CURLE_OK;
  ok = ok && curl_easy_setopt(curl.get(), CURLOPT_LOW_SPEED_TIME, settings_.stallSeconds) == CURLE_OK;
  ok = ok && curl_easy_setopt(curl.get(), CURLOPT_BUFFERSIZE, 512L * 1024) == CURLE_OK;
  BoundedFile out{file, 0, static_cast<std::int64_t>(remoteSize_)};
  ok = ok && curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, WriteToFile) == CURLE_OK;
  ok = ok && curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &out) == CURLE_OK;
  ok = ok && curl_easy_setopt(curl.get(), CURLOPT_NOPROGRESS, 0L) == CURLE_OK;
  ok = ok && curl_easy_setopt(curl.get(), CURLOPT_XFERINFOFUNCTION, CurlProgressCallback) == CURLE_OK;
  ok = ok && curl_easy_setopt(curl.get(), CURLOPT_XFERINFODATA, this) == CURLE_OK;
  CURLcode result = ok ? curl_easy_perform(curl.get()) : CURLE_FAILED_INIT;
  if (out.passedLimit)
    UPDATER_LOG("getcloudinfo", ERROR) << "download passed its announced size of " << out.limit << " bytes, stopped";
  ok = result == CURLE_OK;
  ok = std::fclose(file) == 0 && ok;
  std::error_code error;
  ok = ok && std::filesystem::file_size(partial, error) == static_cast<std::uintmax_t>(remoteSize_) && !error;
  if (ok) std::filesystem::rename(partial, native, error);
  if (!ok || error) {
    UPDATER_LOG("getcloudinfo", ERROR) << "download failed";
    std::error_code ignored;
    std::filesystem::remove(partial, ignored);
    return out.passedLimit ? DownloadFailure::kTooLarge : DownloadFailure::kTransfer;
  }
  if (progress_) progress_(100);
  return DownloadFailure::kNone;
}
