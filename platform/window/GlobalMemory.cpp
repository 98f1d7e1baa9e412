// Global memory blocks. A movable block's handle is not its address (as on Windows,
// callers must lock it); a fixed block's handle is its address.
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/globalmemory.h"
#include "platform/lasterror.h"

namespace {

// Hands out memory through a process-wide table keyed by handle, where each entry holds the data
// address, the requested size and a lock count. GlobalAlloc adds an entry, GlobalLock and
// GlobalUnlock look it up to reach the data and count locks, and GlobalFree removes it. Table
// access happens under blocksMutex.
struct Block {
  void* data = nullptr;
  SIZE_T size = 0;
  int locks = 0;
};

std::mutex blocksMutex;
std::map<HGLOBAL, Block>& Blocks() {
  static auto* blocks = new std::map<HGLOBAL, Block>();
  return *blocks;
}

}  // namespace

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes) {
  // A request for 0 bytes still allocates 1, so null can only mean that memory ran out. The table
  // keeps the requested 0.
  void* data = (flags & GMEM_ZEROINIT) ? std::calloc(bytes ? bytes : 1, 1) : std::malloc(bytes ? bytes : 1);
  if (!data) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  HGLOBAL handle = (flags & GMEM_MOVEABLE) ? static_cast<HGLOBAL>(new char) : data;
  std::lock_guard<std::mutex> lock(blocksMutex);
  Blocks()[handle] = Block{data, bytes, 0};
  return handle;
}

LPVOID GlobalLock(HGLOBAL handle) {
  std::lock_guard<std::mutex> lock(blocksMutex);
  auto it = Blocks().find(handle);
  if (it == Blocks().end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  ++it->second.locks;
  return it->second.data;
}

BOOL GlobalUnlock(HGLOBAL handle) {
  std::lock_guard<std::mutex> lock(blocksMutex);
  auto it = Blocks().find(handle);
  if (it == Blocks().end() || it->second.locks == 0) return FALSE;
  return --it->second.locks > 0 ? TRUE : FALSE;
}

SIZE_T GlobalSize(HGLOBAL handle) {
  std::lock_guard<std::mutex> lock(blocksMutex);
  auto it = Blocks().find(handle);
  return it == Blocks().end() ? 0 : it->second.size;
}

HGLOBAL GlobalFree(HGLOBAL handle) {
  std::lock_guard<std::mutex> lock(blocksMutex);
  auto it = Blocks().find(handle);
  if (it == Blocks().end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return handle;
  }
  // Movable handles own a separate byte, which must be deleted too. The test has to come before
  // erase, which invalidates the iterator.
  bool movable = it->second.data != handle;
  std::free(it->second.data);
  Blocks().erase(it);
  if (movable) delete static_cast<char*>(handle);
  return nullptr;
}
