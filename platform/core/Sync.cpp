#include "platform/sync.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <map>
#include <mutex>
#include <set>
#include <vector>

#include "KernelObject.h"
#include "platform/codepage.h"
#include "platform/lasterror.h"
#include "platform/paths.h"
#include "platform/thread.h"

using namespace platform;

// ---- Critical sections ----

void InitializeCriticalSection(LPCRITICAL_SECTION section) {
  if (section) section->lock = new std::recursive_mutex;
}

BOOL InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION section, DWORD) {
  InitializeCriticalSection(section);
  return section != nullptr;
}

void EnterCriticalSection(LPCRITICAL_SECTION section) { static_cast<std::recursive_mutex*>(section->lock)->lock(); }

BOOL TryEnterCriticalSection(LPCRITICAL_SECTION section) {
  return static_cast<std::recursive_mutex*>(section->lock)->try_lock() ? TRUE : FALSE;
}

void LeaveCriticalSection(LPCRITICAL_SECTION section) { static_cast<std::recursive_mutex*>(section->lock)->unlock(); }

void DeleteCriticalSection(LPCRITICAL_SECTION section) {
  if (!section) return;
  delete static_cast<std::recursive_mutex*>(section->lock);
  section->lock = nullptr;
}

namespace {

// ---- Waitable objects (state guarded by WaitLock) ----

class EventObject : public KernelObject {
 public:
  EventObject(bool manualReset, bool signaled) : manualReset_(manualReset), signaled_(signaled) {}
  bool IsWaitable() const override { return true; }
  bool IsSignaled() const override { return signaled_; }
  void Acquire() override {
    if (!manualReset_) signaled_ = false;
  }
  void Set(bool signaled) {
    {
      std::lock_guard guard(WaitLock());
      signaled_ = signaled;
    }
    if (signaled) NotifyWaiters();
  }

 private:
  bool manualReset_;
  bool signaled_;
};

class SemaphoreObject : public KernelObject {
 public:
  SemaphoreObject(LONG count, LONG maximum) : count_(count), maximum_(maximum) {}
  bool IsWaitable() const override { return true; }
  bool IsSignaled() const override { return count_ > 0; }
  void Acquire() override { --count_; }
  bool Release(LONG count, LONG* previous) {
    {
      std::lock_guard guard(WaitLock());
      if (count <= 0 || count > maximum_ - count_) return false;
      if (previous) *previous = count_;
      count_ += count;
    }
    NotifyWaiters();
    return true;
  }

 private:
  LONG count_;
  LONG maximum_;
};

bool ThreadIsAlive(DWORD threadId) {
  struct stat info {};
  return stat(("/proc/self/task/" + std::to_string(threadId)).c_str(), &info) == 0;
}

std::string EscapeName(const std::wstring& name) {
  std::string utf8 = WideToUtf8(name), escaped;
  static const char kHex[] = "0123456789ABCDEF";
  for (unsigned char byte : utf8) {
    if (isalnum(byte) || byte == '.' || byte == '-' || byte == '_') {
      escaped.push_back(static_cast<char>(byte));
    } else {
      escaped.push_back('%');
      escaped.push_back(kHex[byte >> 4]);
      escaped.push_back(kHex[byte & 15]);
    }
  }
  if (escaped.size() > 200) {  // keep file names short; the hash keeps long names apart
    std::uint64_t hash = 1469598103934665603ull;
    for (unsigned char byte : utf8) hash = (hash ^ byte) * 1099511628211ull;
    escaped = escaped.substr(0, 180) + "~" + std::to_string(hash);
  }
  if (escaped.empty() || escaped[0] == '.') escaped = "%" + escaped;
  return escaped;
}

class LockFile {
 public:
  LockFile() = default;
  explicit LockFile(const std::string& path, int flags = O_RDWR | O_CREAT)
      : descriptor_(open(path.c_str(), flags | O_CLOEXEC, 0600)) {}
  LockFile(LockFile&& other) noexcept : descriptor_(other.descriptor_) { other.descriptor_ = -1; }
  LockFile& operator=(LockFile&& other) noexcept {
    std::swap(descriptor_, other.descriptor_);
    return *this;
  }
  ~LockFile() {
    if (descriptor_ >= 0) close(descriptor_);
  }
  bool IsOpen() const { return descriptor_ >= 0; }
  bool Lock(int operation) { return descriptor_ >= 0 && flock(descriptor_, operation) == 0; }

 private:
  int descriptor_ = -1;
};

// Removes a named mutex's two lock files when no process has the mutex open: under the
// folder-wide lock, which every opening takes before it opens the files, an exclusive
// lock on the existence file is had exactly when no one else holds it. `held` is this
// process's own open existence file (its shared lock is turned into the exclusive one),
// or null.
void RemoveUnusedLockFiles(const std::string& folder, const std::string& base, LockFile* held) {
  LockFile folderLock(folder + "/.creation");
  if (!folderLock.Lock(LOCK_EX)) return;
  LockFile opened;
  if (!held) opened = LockFile(base + ".exists", O_RDWR);
  LockFile& existence = held ? *held : opened;
  if (!existence.IsOpen() || !existence.Lock(LOCK_EX | LOCK_NB)) return;
  unlink((base + ".exists").c_str());
  unlink((base + ".owner").c_str());
}

class MutexObject;
std::mutex& LiveNamedMutexesLock() {
  static auto* lock = new std::mutex;
  return *lock;
}
// Named mutexes open in this process; leaked, so that the exit handler finds it whole.
std::set<MutexObject*>& LiveNamedMutexes() {
  static auto* live = new std::set<MutexObject*>;
  return *live;
}

// A mutex owned by one thread at a time, recursively. A named mutex also holds the
// owner lock file while it is owned, so that threads of other processes wait too,
// and keeps a shared lock on the existence file for as long as it is open, so
// that another process can tell whether the mutex already exists.
class MutexObject : public KernelObject {
 public:
  MutexObject() = default;
  MutexObject(LockFile existence, LockFile owner, std::string folder, std::string base)
      : existence_(std::move(existence)), owner_(std::move(owner)), folder_(std::move(folder)), base_(std::move(base)) {
    std::lock_guard guard(LiveNamedMutexesLock());
    LiveNamedMutexes().insert(this);
  }
  // The last handle in this process: the lock files go when no other process has the
  // mutex open, so they do not pile up in the folder.
  ~MutexObject() override {
    if (base_.empty()) return;
    {
      std::lock_guard guard(LiveNamedMutexesLock());
      LiveNamedMutexes().erase(this);
    }
    owner_ = LockFile();
    RemoveUnusedLockFiles(folder_, base_, &existence_);
  }
  // The process ends with the mutex open (a single-instance mutex is kept to the end):
  // its files go as they would when its last handle closed.
  void RemoveFilesAtExit() { RemoveUnusedLockFiles(folder_, base_, &existence_); }

  bool IsWaitable() const override { return true; }
  // Polled: another process may release the lock file, and an owner thread may
  // end without releasing.
  bool NeedsPolling() const override { return true; }
  bool IsSignaled() const override {
    if (count_ > 0) return ownerThread_ == GetCurrentThreadId() || !ThreadIsAlive(ownerThread_);
    if (!owner_.IsOpen() || fileLocked_) return true;
    fileLocked_ = const_cast<LockFile&>(owner_).Lock(LOCK_EX | LOCK_NB);
    return fileLocked_;
  }
  void Acquire() override {
    if (count_ > 0 && ownerThread_ != GetCurrentThreadId()) {
      // The owner ended while holding the mutex: the waiter takes it over and is
      // told so with WAIT_ABANDONED, as on Windows.
      count_ = 0;
      abandoned_ = true;
    }
    ownerThread_ = GetCurrentThreadId();
    ++count_;
  }
  bool TakeAbandoned() override {
    bool abandoned = abandoned_;
    abandoned_ = false;
    return abandoned;
  }
  bool Release() {
    {
      std::lock_guard guard(WaitLock());
      if (count_ == 0 || ownerThread_ != GetCurrentThreadId()) return false;
      if (--count_ > 0) return true;
      ownerThread_ = 0;
      if (fileLocked_) owner_.Lock(LOCK_UN);
      fileLocked_ = false;
    }
    NotifyWaiters();
    return true;
  }

 private:
  LockFile existence_;
  LockFile owner_;
  std::string folder_, base_;  // empty for a mutex without a name
  DWORD ownerThread_ = 0;
  unsigned count_ = 0;
  bool abandoned_ = false;
  mutable bool fileLocked_ = false;
};

// ---- Names ----

std::mutex& NamesLock() {
  static auto* lock = new std::mutex;
  return *lock;
}

std::map<std::wstring, std::weak_ptr<KernelObject>>& Names() {
  static auto* names = new std::map<std::wstring, std::weak_ptr<KernelObject>>;
  return *names;
}

std::wstring& MutexFolderOverride() {
  static auto* folder = new std::wstring;
  return *folder;
}

// Opens the named object if it exists in this process, else makes it with
// create(), which may itself report that the name exists elsewhere.
template <typename Object, typename Create>
HANDLE OpenOrCreate(LPCWSTR name, Create create) {
  if (!name || !*name) {
    auto object = create(nullptr);
    if (!object) return nullptr;
    SetLastError(ERROR_SUCCESS);
    return OpenHandle(object);
  }
  std::lock_guard guard(NamesLock());
  auto& entry = Names()[name];
  if (auto existing = entry.lock()) {
    if (!std::dynamic_pointer_cast<Object>(existing)) {
      SetLastError(ERROR_INVALID_HANDLE);  // the name belongs to an object of another kind
      return nullptr;
    }
    HANDLE handle = OpenHandle(existing);
    SetLastError(ERROR_ALREADY_EXISTS);
    return handle;
  }
  bool existedElsewhere = false;
  auto object = create(&existedElsewhere);
  if (!object) return nullptr;
  entry = object;
  HANDLE handle = OpenHandle(object);
  SetLastError(existedElsewhere ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return handle;
}

std::shared_ptr<MutexObject> CreateNamedMutex(const std::wstring& name, bool* existedElsewhere) {
  std::string folder = WideToUtf8(GetNamedMutexFolder());
  LockFile folderLock(folder + "/.creation");
  std::string base = folder + "/" + EscapeName(name);
  // Creation is serialised by the folder-wide lock, so an exclusive lock on the
  // existence file succeeds exactly when no other process has the mutex open. The
  // files are opened under that lock: one that a closing process removes meanwhile
  // is never opened by its old name.
  if (!folderLock.Lock(LOCK_EX)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  LockFile existence(base + ".exists"), owner(base + ".owner");
  if (!existence.IsOpen() || !owner.IsOpen()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  *existedElsewhere = !existence.Lock(LOCK_EX | LOCK_NB);
  existence.Lock(LOCK_SH);
  static std::once_flag exitHandler;
  std::call_once(exitHandler, [] {
    std::atexit([] {
      std::lock_guard guard(LiveNamedMutexesLock());
      for (MutexObject* mutex : LiveNamedMutexes()) mutex->RemoveFilesAtExit();
    });
  });
  return std::make_shared<MutexObject>(std::move(existence), std::move(owner), folder, base);
}

// The lock files of processes that ended without closing their mutexes (killed, or
// crashed) are removed once per process, when it first uses the folder.
void RemoveOrphanedLockFiles(const std::string& folder) {
  std::vector<std::string> bases;
  if (DIR* listing = opendir(folder.c_str())) {
    while (dirent* entry = readdir(listing)) {
      std::string name = entry->d_name;
      if (name.size() > 7 && name.ends_with(".exists")) bases.push_back(folder + "/" + name.substr(0, name.size() - 7));
    }
    closedir(listing);
  }
  for (const std::string& base : bases) RemoveUnusedLockFiles(folder, base, nullptr);
}

HANDLE CreateMutexHandle(BOOL initialOwner, LPCWSTR name) {
  HANDLE handle = OpenOrCreate<MutexObject>(name, [&](bool* existedElsewhere) -> std::shared_ptr<KernelObject> {
    if (!existedElsewhere) return std::make_shared<MutexObject>();
    return CreateNamedMutex(name, existedElsewhere);
  });
  // Like Windows, an existing mutex is opened without taking ownership.
  if (handle && initialOwner && GetLastError() != ERROR_ALREADY_EXISTS) {
    WaitForSingleObject(handle, 0);
    SetLastError(ERROR_SUCCESS);
  }
  return handle;
}

std::wstring DefaultMutexFolder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  struct stat info {};
  std::wstring folder;
  if (runtime && *runtime && stat(runtime, &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == geteuid() &&
      (info.st_mode & 077) == 0)
    folder = PathJoin(Utf8ToWide(runtime), L"zrocr-locks");
  else
    folder = PathJoin(GetPrivateTempFolder(), L"locks");
  mkdir(WideToUtf8(folder).c_str(), 0700);
  return folder;
}

}  // namespace

std::wstring GetNamedMutexFolder() {
  std::wstring folder = MutexFolderOverride();
  if (folder.empty()) folder = DefaultMutexFolder();
  static std::mutex sweptLock;
  static std::set<std::wstring> swept;
  bool first = false;
  {
    std::lock_guard guard(sweptLock);
    first = swept.insert(folder).second;
  }
  if (first) RemoveOrphanedLockFiles(WideToUtf8(folder));
  return folder;
}

void SetNamedMutexFolderForTesting(const std::wstring& folder) { MutexFolderOverride() = folder; }

HANDLE CreateEventW(LPSECURITY_ATTRIBUTES, BOOL manualReset, BOOL initialState, LPCWSTR name) {
  return OpenOrCreate<EventObject>(name, [&](bool*) { return std::make_shared<EventObject>(manualReset, initialState); });
}

HANDLE CreateEventA(LPSECURITY_ATTRIBUTES attributes, BOOL manualReset, BOOL initialState, LPCSTR name) {
  std::wstring wide = AnsiToWide(ViewOrEmpty(name));
  return CreateEventW(attributes, manualReset, initialState, name ? wide.c_str() : nullptr);
}

namespace {
BOOL SetEventState(HANDLE event, bool signaled) {
  auto object = LookUpHandleAs<EventObject>(event);
  if (!object) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  object->Set(signaled);
  return TRUE;
}
}  // namespace

BOOL SetEvent(HANDLE event) { return SetEventState(event, true); }
BOOL ResetEvent(HANDLE event) { return SetEventState(event, false); }

HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES, BOOL initialOwner, LPCWSTR name) { return CreateMutexHandle(initialOwner, name); }

HANDLE CreateMutexA(LPSECURITY_ATTRIBUTES attributes, BOOL initialOwner, LPCSTR name) {
  std::wstring wide = AnsiToWide(ViewOrEmpty(name));
  return CreateMutexW(attributes, initialOwner, name ? wide.c_str() : nullptr);
}

BOOL ReleaseMutex(HANDLE mutex) {
  auto object = LookUpHandleAs<MutexObject>(mutex);
  if (!object) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (!object->Release()) {
    SetLastError(ERROR_NOT_OWNER);
    return FALSE;
  }
  return TRUE;
}

HANDLE CreateSemaphoreW(LPSECURITY_ATTRIBUTES, LONG initialCount, LONG maximumCount, LPCWSTR name) {
  if (maximumCount <= 0 || initialCount < 0 || initialCount > maximumCount) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return OpenOrCreate<SemaphoreObject>(name, [&](bool*) { return std::make_shared<SemaphoreObject>(initialCount, maximumCount); });
}

BOOL ReleaseSemaphore(HANDLE semaphore, LONG releaseCount, LPLONG previousCount) {
  auto object = LookUpHandleAs<SemaphoreObject>(semaphore);
  if (!object) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (!object->Release(releaseCount, previousCount)) {
    SetLastError(ERROR_TOO_MANY_POSTS);
    return FALSE;
  }
  return TRUE;
}
