// HDROP blocks: a DROPFILES record followed by wide names, each ended by a zero and
// the list by an empty name, in a global block.
#include <algorithm>
#include <cstring>

#include "WindowSystem.h"
#include "platform/codepage.h"
#include "platform/dropfiles.h"
#include "platform/globalmemory.h"

using namespace window_system;

namespace {

// The names of a drop, read from its block.
std::vector<std::wstring> NamesOf(HDROP drop) {
  std::vector<std::wstring> names;
  auto handle = reinterpret_cast<HGLOBAL>(drop);
  auto* record = static_cast<DROPFILES*>(GlobalLock(handle));
  if (!record) return names;
  SIZE_T size = GlobalSize(handle);
  if (record->fWide && record->pFiles >= sizeof(DROPFILES) && record->pFiles < size) {
    // The list starts pFiles bytes into the block. The test above demands an offset past the
    // record and inside the block; a narrow list (fWide zero) yields no names.
    auto* text = reinterpret_cast<const wchar_t*>(reinterpret_cast<const char*>(record) + record->pFiles);
    size_t count = (size - record->pFiles) / sizeof(wchar_t);
    size_t at = 0;
    // An empty name or the block's end stops the walk. For "ab", "c" stored as a b 0 c 0 0, the
    // names start at 0 and 3, and the zero at 5 ends it.
    while (at < count && text[at]) {
      size_t end = at;
      while (end < count && text[end]) ++end;
      names.emplace_back(text + at, end - at);
      at = end + 1;
    }
  }
  GlobalUnlock(handle);
  return names;
}

}  // namespace

// Builds the block that NamesOf reads back; the caller owns it until DragFinish. Zero-initialised
// memory leaves fNC at 0, so DragQueryPoint reports a client-area drop. A path that converts to an
// empty name would end the list early.
HDROP CreateDropFiles(const std::vector<std::string>& paths, POINT point) {
  std::wstring list;
  for (auto& path : paths) {
    list += Utf8ToWide(path);
    list.push_back(0);
  }
  list.push_back(0);
  SIZE_T bytes = sizeof(DROPFILES) + list.size() * sizeof(wchar_t);
  HGLOBAL handle = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
  if (!handle) return nullptr;
  auto* record = static_cast<DROPFILES*>(GlobalLock(handle));
  record->pFiles = sizeof(DROPFILES);
  record->pt = point;
  record->fWide = TRUE;
  std::memcpy(reinterpret_cast<char*>(record) + sizeof(DROPFILES), list.data(),
              list.size() * sizeof(wchar_t));
  GlobalUnlock(handle);
  return reinterpret_cast<HDROP>(handle);
}

void DragAcceptFiles(HWND hwnd, BOOL accept) {
  LONG_PTR style = GetWindowLongPtrW(hwnd, GWL_EXSTYLE);
  SetWindowLongPtrW(hwnd, GWL_EXSTYLE,
                    accept ? (style | WS_EX_ACCEPTFILES) : (style & ~static_cast<LONG_PTR>(WS_EX_ACCEPTFILES)));
}

// Index 0xFFFFFFFF asks for the number of names. Without a buffer the answer is the name's length,
// excluding the final zero.
UINT DragQueryFileW(HDROP drop, UINT index, LPWSTR buffer, UINT size) {
  auto names = NamesOf(drop);
  if (index == 0xFFFFFFFF) return static_cast<UINT>(names.size());
  if (index >= names.size()) return 0;
  const std::wstring& name = names[index];
  if (!buffer) return static_cast<UINT>(name.size());
  // With size 0, the size - 1 below would wrap around and lift the limit. With size 4, a
  // five-letter name is cut to three letters and a zero.
  if (size == 0) return 0;
  size_t count = std::min<size_t>(name.size(), size - 1);
  std::copy_n(name.begin(), count, buffer);
  buffer[count] = 0;
  return static_cast<UINT>(count);
}

// The result says whether the point lies in the client area, not whether the call succeeded.
BOOL DragQueryPoint(HDROP drop, LPPOINT point) {
  auto handle = reinterpret_cast<HGLOBAL>(drop);
  auto* record = static_cast<DROPFILES*>(GlobalLock(handle));
  if (!record || !point) return FALSE;
  *point = record->pt;
  BOOL client = record->fNC ? FALSE : TRUE;
  GlobalUnlock(handle);
  return client;
}

void DragFinish(HDROP drop) { GlobalFree(reinterpret_cast<HGLOBAL>(drop)); }
