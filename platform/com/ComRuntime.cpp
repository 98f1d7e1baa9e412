// Per-thread COM initialisation and task memory. There is no apartment machinery
// behind the count: objects are called directly on whatever thread holds them.
#include <cstdlib>

#include "platform/com.h"

namespace {

struct ThreadApartment {
  int count = 0;
  DWORD model = COINIT_APARTMENTTHREADED;
};
thread_local ThreadApartment apartment;

DWORD ModelOf(DWORD flags) { return flags & COINIT_APARTMENTTHREADED; }

}  // namespace

HRESULT CoInitializeEx(LPVOID, DWORD flags) {
  if (apartment.count > 0) {
    if (ModelOf(flags) != apartment.model) return RPC_E_CHANGED_MODE;
    ++apartment.count;
    return S_FALSE;
  }
  apartment.model = ModelOf(flags);
  apartment.count = 1;
  return S_OK;
}

void CoUninitialize() {
  if (apartment.count > 0) --apartment.count;
}

bool IsComInitializedOnThisThread() { return apartment.count > 0; }

LPVOID CoTaskMemAlloc(SIZE_T bytes) { return std::malloc(bytes ? bytes : 1); }
LPVOID CoTaskMemRealloc(LPVOID block, SIZE_T bytes) { return std::realloc(block, bytes ? bytes : 1); }
void CoTaskMemFree(LPVOID block) { std::free(block); }
