// The clipboard. What this process puts there stays in the process and is served to
// other X clients as the CLIPBOARD selection; reading while another client owns the
// selection asks it for its text.
#include <cstring>
#include <map>

#include "DisplayBackend.h"
#include "WindowSystem.h"
#include "platform/clipboard.h"
#include "platform/codepage.h"
#include "platform/lasterror.h"

using namespace window_system;

namespace {

std::mutex clipboardMutex;
DWORD openBy = 0;           // thread that has the clipboard open, 0 for none
bool ownedHere = false;     // the data below is the clipboard's content
std::map<UINT, HANDLE> data;       // formats this process set
std::map<UINT, HANDLE> readCache;  // blocks made for readers while open

HGLOBAL BlockWithText(const void* bytes, size_t size) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
  if (!block) return nullptr;
  std::memcpy(GlobalLock(block), bytes, size);
  GlobalUnlock(block);
  return block;
}

// The text of a block holding zero-ended characters, without reading past its end.
template <typename Char>
std::basic_string<Char> TextOf(HANDLE block) {
  auto* text = static_cast<const Char*>(GlobalLock(block));
  if (!text) return {};
  size_t count = GlobalSize(block) / sizeof(Char);
  size_t length = 0;
  while (length < count && text[length]) ++length;
  std::basic_string<Char> result(text, length);
  GlobalUnlock(block);
  return result;
}

void FreeAll(std::map<UINT, HANDLE>& blocks) {
  for (auto& [format, block] : blocks) GlobalFree(block);
  blocks.clear();
}

bool OpenedHere() { return openBy == CurrentThreadId(); }

}  // namespace

namespace window_system {

bool ClipboardTextForServing(std::string* utf8) {
  std::lock_guard<std::mutex> lock(clipboardMutex);
  if (!ownedHere) return false;
  if (auto it = data.find(CF_UNICODETEXT); it != data.end()) {
    *utf8 = WideToUtf8(TextOf<wchar_t>(it->second));
    return true;
  }
  if (auto it = data.find(CF_TEXT); it != data.end()) {
    *utf8 = AnsiToUtf8(TextOf<char>(it->second));
    return true;
  }
  return false;
}

void ClipboardTakenByOtherClient() {
  std::lock_guard<std::mutex> lock(clipboardMutex);
  ownedHere = false;
  FreeAll(data);
}

}  // namespace window_system

BOOL OpenClipboard(HWND) {
  std::lock_guard<std::mutex> lock(clipboardMutex);
  if (openBy && !OpenedHere()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  openBy = CurrentThreadId();
  return TRUE;
}

BOOL CloseClipboard() {
  std::lock_guard<std::mutex> lock(clipboardMutex);
  if (!OpenedHere()) return FALSE;
  openBy = 0;
  FreeAll(readCache);
  return TRUE;
}

BOOL EmptyClipboard() {
  {
    std::lock_guard<std::mutex> lock(clipboardMutex);
    if (!OpenedHere()) {
      SetLastError(ERROR_ACCESS_DENIED);
      return FALSE;
    }
    FreeAll(data);
    FreeAll(readCache);
    ownedHere = true;
  }
  Backend().ClaimClipboard();
  return TRUE;
}

HANDLE SetClipboardData(UINT format, HANDLE block) {
  bool claim = false;
  {
    std::lock_guard<std::mutex> lock(clipboardMutex);
    if (!OpenedHere() || !block || GlobalSize(block) == 0) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
    }
    if (auto it = data.find(format); it != data.end() && it->second != block) GlobalFree(it->second);
    data[format] = block;
    claim = !ownedHere;
    ownedHere = true;
  }
  if (claim) Backend().ClaimClipboard();
  return block;
}

HANDLE GetClipboardData(UINT format) {
  std::lock_guard<std::mutex> lock(clipboardMutex);
  if (!OpenedHere()) return nullptr;
  if (auto it = readCache.find(format); it != readCache.end()) return it->second;
  std::wstring text;
  if (ownedHere) {
    if (auto it = data.find(format); it != data.end()) return it->second;
    // Text set in one form is offered in the other, as on Windows.
    if (format == CF_UNICODETEXT && data.count(CF_TEXT))
      text = AnsiToWide(TextOf<char>(data[CF_TEXT]));
    else if (format == CF_TEXT && data.count(CF_UNICODETEXT))
      text = TextOf<wchar_t>(data[CF_UNICODETEXT]);
    else
      return nullptr;
  } else {
    std::string utf8;
    if ((format != CF_TEXT && format != CF_UNICODETEXT) || !Backend().ReadClipboardText(&utf8))
      return nullptr;
    text = Utf8ToWide(utf8);
  }
  HGLOBAL block;
  if (format == CF_TEXT) {
    std::string ansi = WideToAnsi(text);
    block = BlockWithText(ansi.c_str(), ansi.size() + 1);
  } else {
    block = BlockWithText(text.c_str(), (text.size() + 1) * sizeof(wchar_t));
  }
  if (block) readCache[format] = block;
  return block;
}

BOOL IsClipboardFormatAvailable(UINT format) {
  {
    std::lock_guard<std::mutex> lock(clipboardMutex);
    if (ownedHere) {
      bool text = format == CF_TEXT || format == CF_UNICODETEXT;
      return data.count(format) || (text && (data.count(CF_TEXT) || data.count(CF_UNICODETEXT)));
    }
  }
  std::string utf8;
  return (format == CF_TEXT || format == CF_UNICODETEXT) && Backend().ReadClipboardText(&utf8);
}
