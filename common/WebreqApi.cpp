/*
 * Binds the functions of a web request library at run time and receives its callbacks. LoadWebreq
 * fills the function pointers. The callbacks get a WebreqApi as their user pointer and record
 * progress, reply and status in it, while another thread may wait in WaitUntilDone and then read
 * the reply. The done flag orders the two sides: it is set last and checked first.
 */
#include "common/WebreqApi.h"

#include <chrono>
#include <cstdio>
#include <thread>

#include "common/SDKInstance.h"
#include "platform/codepage.h"
#include "platform/module.h"
#include "platform/paths.h"

namespace {

// The folder of the running program (in scribon, the host's, not its own).
std::wstring ProgramFolderOfExecutable() {
  char path[MAX_PATH + 1] = {};
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  return PathFolder(AnsiToWide(path));
}

std::string WebreqPathIn(const std::wstring& program_folder) {
  return WideToAnsi(PathJoin(program_folder, AnsiToWide(kWebreqLibraryFile)));
}

// A name that is not found, or a library that did not load, leaves the pointer null, so it has to
// be tested before a call.
template <typename Function>
void Resolve(testdll::SDKInstance& library, const char* name, Function& function) {
  function = reinterpret_cast<Function>(library.GetProc(name));
}

}  // namespace

std::string WebreqLibraryPath() { return WebreqPathIn(ProgramFolderOfExecutable()); }

void WebreqApi::LoadWebreq(bool initialise) {
  const std::wstring program_folder = ProgramFolderOfExecutable();
  folder = WideToAnsi(program_folder);
  // This changes the current directory of the whole process, so relative paths elsewhere are
  // affected too.
  SetCurrentDirectoryA(folder.c_str());

  // May be a local, because its destructor leaves the library loaded and the addresses stay valid.
  testdll::SDKInstance library;
  // By full path: the library search of this platform would not look in the
  // program folder for a bare name.
  library.Load(WebreqPathIn(program_folder).c_str());
  Resolve(library, "http_init", http_init);
  Resolve(library, "http_uninit", http_uninit);
  Resolve(library, "http_init_log", http_init_log);
  Resolve(library, "create_content_request", create_content_request);
  Resolve(library, "create_post_request", create_post_request);
  Resolve(library, "http_download_file", http_download_file);

  const std::string log_folder = WideToAnsi(PathJoin(program_folder, L"log"));
  if (!initialise) return;
  if (http_init) http_init();
  if (http_init_log) http_init_log(log_folder.c_str());
}

void WebreqApi::LoadWebreq() { LoadWebreq(false); }

std::string WebreqApi::GetResponse() const {
  // Until the callback has come, the reply may still be being written.
  if (!done.load(std::memory_order_acquire)) return std::string();
  return reply;
}

// Looks every 100 ms and returns only once a callback has set done. The function given runs on the
// waiting thread, after each sleep.
void WebreqApi::WaitUntilDone(const std::function<void(float progress)>& each_poll) const {
  while (!done.load(std::memory_order_acquire)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (each_poll) each_poll(progress.load(std::memory_order_relaxed));
  }
}

void* OnDownloadDone(void* user) {
  if (user != nullptr) static_cast<WebreqApi*>(user)->done.store(true, std::memory_order_release);
  return user;
}

void OnDownloadProgress(void* user, double total, double now) {
  // For example, 50 of 200 gives 0.25.
  const float ratio = static_cast<float>(now / total);
  // Also keeps out a zero total (infinity or not-a-number).
  if (!(ratio >= 0.0f && ratio <= 1.0f) || user == nullptr) return;
  static_cast<WebreqApi*>(user)->progress.store(ratio, std::memory_order_relaxed);
  std::printf("%f\n", ratio);
}

void OnPostDone(void* user, bool, std::int32_t status, const char* text) {
  if (user == nullptr) return;
  auto* api = static_cast<WebreqApi*>(user);
  api->reply = text ? text : "";
  api->status = status;
  // Must stay last: the release store makes the reply and status written above visible to a thread
  // that has seen done as true.
  api->done.store(true, std::memory_order_release);
}
