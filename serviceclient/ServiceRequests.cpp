/*
 * Sends blocking GET requests through a callback-based library and turns the update check's JSON
 * reply into a record. A request registers a numbered slot, passes the number as the callback's
 * user value and sleeps until OnReply fills the slot or the wait ends. An empty result is noted in
 * the diagnostics file, which records nothing until PrepareDiagnosticsFile has set its path.
 * Requests, the slot table and the diagnostics path each have their own mutex.
 */
#include "ServiceRequests.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include <json/reader.h>

#include "TextConversion.h"
#include "Webreq.h"
#include "platform/win32.h"

namespace Talk2Svr {
namespace {

std::atomic<int> g_liveReplySlots{0};

// Where a reply is awaited. Owned by the waiting request; webreq's callback finds it by
// number only while the request still waits, so one that comes after the wait, or
// never, neither touches freed memory nor keeps the slot alive.
struct ReplySlot {
  ReplySlot() { ++g_liveReplySlots; }
  ~ReplySlot() { --g_liveReplySlots; }
  ReplySlot(const ReplySlot&) = delete;
  ReplySlot& operator=(const ReplySlot&) = delete;
  std::mutex mutex;
  std::condition_variable arrived;
  std::string text;
  bool done = false;
};

// Never destroyed: a late callback may come while the process runs its exit handlers.
struct WaitingReplies {
  std::mutex mutex;
  std::map<std::uintptr_t, std::shared_ptr<ReplySlot>> slots;
  // Starts at 1, so the first request's user value is not a null pointer.
  std::uintptr_t next = 1;
};

WaitingReplies& Waiting() {
  static auto* waiting = new WaitingReplies;
  return *waiting;
}

// The user value is a slot number and is never dereferenced. The shared pointer taken under the
// table lock keeps the slot alive even if the waiter gives up and erases it meanwhile. The table
// lock is released before the slot's own lock is taken, so the two are never held together here.
void OnReply(void* user, bool, std::int32_t, const char* text) {
  std::shared_ptr<ReplySlot> slot;
  {
    std::lock_guard<std::mutex> lock(Waiting().mutex);
    const auto found = Waiting().slots.find(reinterpret_cast<std::uintptr_t>(user));
    if (found == Waiting().slots.end()) return;
    slot = found->second;
  }
  {
    std::lock_guard<std::mutex> lock(slot->mutex);
    // A null text counts as an empty reply: it ends the wait at once, and the request then looks
    // the same as one that timed out.
    slot->text = text != nullptr ? text : "";
    slot->done = true;
  }
  slot->arrived.notify_all();
}

// These live as long as the process: the statistics upload thread is detached, and a
// start-up thread that has not ended within the wait at exit is left running; either
// may still run while the process runs its exit handlers.
std::mutex& RequestMutex() {
  static auto* mutex = new std::mutex;
  return *mutex;
}

std::mutex& DiagnosticsMutex() {
  static auto* mutex = new std::mutex;
  return *mutex;
}

std::string& DiagnosticsPath() {
  static auto* path = new std::string;
  return *path;
}

constexpr std::uintmax_t kDiagnosticsLimit = 2 * 1024 * 1024;

// find may only be called on an object or null value, so other types are turned away first.
const Json::Value* Member(const Json::Value& object, const char* name) {
  if (!object.isObject()) return nullptr;
  return object.find(name, name + std::char_traits<char>::length(name));
}

// Leaves field untouched on false. The result lets a caller tell a missing member from one that is
// present but empty.
bool ReadText(const Json::Value& object, const char* name, std::string& field) {
  const Json::Value* value = Member(object, name);
  if (value == nullptr || !value->isString()) return false;
  field = value->asString();
  return true;
}

void ReadWideText(const Json::Value& object, const char* name, std::wstring& field) {
  std::string text;
  if (ReadText(object, name, text)) field = Utf8ToWide(text);
}

// Accepts true or a whole number: 1 sets the flag, 0 clears it. A string such as "1" leaves the
// field as it was.
void ReadFlag(const Json::Value& object, const char* name, bool& field) {
  const Json::Value* value = Member(object, name);
  if (value == nullptr) return;
  if (value->isBool()) field = value->asBool();
  else if (value->isIntegral()) field = value->asLargestInt() != 0;
}

}  // namespace

std::string GetWithBoundedWait(const std::string& url, const std::string& tag, std::chrono::milliseconds wait) {
  // Held through the whole wait, so a second caller may block for the first one's wait before its
  // own begins.
  std::lock_guard<std::mutex> serial(RequestMutex());
  const auto request = WebreqEntry<create_content_request_utf8_t>("create_content_request_utf8");
  std::string reply;
  if (request != nullptr) {
    auto slot = std::make_shared<ReplySlot>();
    std::uintptr_t number = 0;
    {
      std::lock_guard<std::mutex> lock(Waiting().mutex);
      number = Waiting().next++;
      // The slot must be in the table before the request starts, because the reply may arrive
      // before the call returns.
      Waiting().slots.emplace(number, slot);
    }
    request(url.c_str(), &OnReply, reinterpret_cast<void*>(number), 0);
    {
      std::unique_lock<std::mutex> lock(slot->mutex);
      // The predicate covers a reply that came before the wait began as well as wake-ups without a
      // reply.
      slot->arrived.wait_for(lock, wait, [&slot] { return slot->done; });
      reply = slot->text;
    }
    std::lock_guard<std::mutex> lock(Waiting().mutex);
    // From here on a late callback finds no slot and returns.
    Waiting().slots.erase(number);
  } else {
    // Without webreq nothing can answer; the wait is kept so that callers see the
    // same timing as for a service that does not answer.
    std::this_thread::sleep_for(wait);
  }
  if (reply.empty()) WriteDiagnosticsRecord(tag);
  return reply;
}

int LiveReplySlots() { return g_liveReplySlots; }

void PrepareDiagnosticsFile(const std::string& path) {
  std::lock_guard<std::mutex> lock(DiagnosticsMutex());
  DiagnosticsPath() = path;
  std::error_code error;
  // A file that doesn't exist yet sets error instead of throwing, and nothing is deleted.
  const auto size = std::filesystem::file_size(std::filesystem::path(AnsiToUtf8(path)), error);
  if (!error && size >= kDiagnosticsLimit) DeleteFileA(path.c_str());
}

std::string DiagnosticsFilePath() {
  std::lock_guard<std::mutex> lock(DiagnosticsMutex());
  return DiagnosticsPath();
}

void WriteDiagnosticsRecord(const std::string& tag) {
  std::lock_guard<std::mutex> lock(DiagnosticsMutex());
  if (DiagnosticsPath().empty()) return;
  // The time is the key, so records with the same time text share one entry and the later tag
  // replaces the earlier.
  const std::string key = "--" + TimeOfDayText();
  WritePrivateProfileStringA("g_strPayPlanList", key.c_str(), tag.c_str(), DiagnosticsPath().c_str());
}

std::string BuildUpdateCheckUrl(const std::string& baseAddress, const std::string& productCode,
                                const std::string& encodedChannel, const std::string& version) {
  return FormatString("%s/api/soft/pc-update?soft=%s&pos=%s&ver=%s&uid=%s", baseAddress.c_str(),
                      productCode.c_str(), encodedChannel.c_str(), version.c_str(), productCode.c_str());
}

// The two preferences treat empty text differently. Preferring after-sales skips an empty
// "sold_qq_url" and falls back to "qq_url". Otherwise a "qq_url" that is present wins even when
// empty, and the other is used only when it is missing.
std::string ChooseContactAddress(const Json::Value& settings, bool preferAfterSales) {
  std::string qq, afterSales;
  const bool hasQq = ReadText(settings, "qq_url", qq);
  const bool hasAfterSales = ReadText(settings, "sold_qq_url", afterSales);
  if (preferAfterSales) {
    if (hasAfterSales && !afterSales.empty()) return afterSales;
    return hasQq ? qq : std::string();
  }
  if (hasQq) return qq;
  return hasAfterSales ? afterSales : std::string();
}

// True means only that the reply was a JSON object; callers still have to look at info.code and
// info.hasUpdate. On false, info holds its defaults, since it is cleared before parsing.
bool ParseUpdateReply(const std::string& reply, bool preferAfterSales, tag_Check_Update_Info& info) {
  info = tag_Check_Update_Info{};
  Json::Value root;
  try {
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    if (!reader->parse(reply.data(), reply.data() + reply.size(), &root, &errors) || !root.isObject()) return false;
  } catch (const std::exception&) {
    return false;
  }

  const Json::Value* code = Member(root, "code");
  if (code != nullptr && code->isInt()) info.code = code->asInt();
  const Json::Value* data = Member(root, "data");
  if (info.code == 200 && data != nullptr && data->isObject()) {
    const Json::Value* update = Member(*data, "update");
    if (update != nullptr && update->isObject()) {
      // Set by the presence of the "update" object alone, even if the members read below are
      // missing.
      info.hasUpdate = true;
      ReadWideText(*update, "ver", info.ver);
      ReadWideText(*update, "setupurl", info.setupurl);
      ReadText(*update, "md5", info.md5);
      ReadFlag(*update, "iszip", info.iszip);
      ReadWideText(*update, "param", info.param);
      ReadWideText(*update, "setupname", info.setupname);
      ReadFlag(*update, "isquietly", info.isquietly);
      ReadWideText(*update, "msg", info.updateMessage);
      ReadWideText(*update, "size", info.size);
    }
    const Json::Value* settings = Member(*data, "settings");
    if (settings != nullptr && settings->isObject()) {
      info.contactAddress = ChooseContactAddress(*settings, preferAfterSales);
      ReadWideText(*settings, "website", info.website);
      ReadWideText(*settings, "copyright", info.copyright);
      ReadWideText(*settings, "helpsite", info.helpsite);
    }
  }
  // Read for any code, so a refused request still delivers its message. This is the top-level
  // "msg"; the release notes come from the one inside "update".
  ReadWideText(root, "msg", info.message);
  return true;
}

}  // namespace Talk2Svr
