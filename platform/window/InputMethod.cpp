// Input method contexts and their associations with windows. The display's input
// method composes for one window at a time: the focus window, when it has a context,
// at the spot its context names.
#include <map>
#include <memory>
#include <mutex>
#include <set>

#include "DisplayBackend.h"
#include "WindowSystem.h"
#include "platform/imm.h"

using namespace window_system;

namespace {

struct InputContext {
  COMPOSITIONFORM form;
};

std::mutex contextsMutex;
std::set<HIMC> contexts;
std::map<HWND, HIMC> associations;

InputContext* ContextOf(HIMC handle) { return reinterpret_cast<InputContext*>(handle); }

// Where the input method should compose now: the native window of the focus window
// (the active one when no window has the focus) and the spot in that native window's
// coordinates; 0 when that window has no context.
void TellBackendWhereToCompose() {
  // The window keys go to.
  HWND focus = GetFocus();
  if (!focus) focus = GetActiveWindow();
  POINT spot{};
  bool composing = false;
  {
    std::lock_guard<std::mutex> lock(contextsMutex);
    auto association = associations.find(focus);
    if (focus && association != associations.end()) {
      composing = true;
      spot = ContextOf(association->second)->form.ptCurrentPos;
    }
  }
  unsigned long native = 0;
  if (composing) {
    HWND root = RootOf(focus);
    auto window = GetWindowData(root);
    RECT rootRect;
    if (window && GetWindowRect(root, &rootRect) && ClientToScreen(focus, &spot)) {
      native = window->native;
      spot.x -= rootRect.left;
      spot.y -= rootRect.top;
    }
  }
  Backend().SetInputMethodTarget(native, spot);
}

}  // namespace

namespace window_system {

void InputMethodFocusChanged() { TellBackendWhereToCompose(); }

void ForgetInputContextOf(HWND hwnd) {
  std::lock_guard<std::mutex> lock(contextsMutex);
  associations.erase(hwnd);
}

}  // namespace window_system

HIMC ImmCreateContext() {
  auto* context = new InputContext;
  HIMC handle = reinterpret_cast<HIMC>(context);
  std::lock_guard<std::mutex> lock(contextsMutex);
  contexts.insert(handle);
  return handle;
}

BOOL ImmDestroyContext(HIMC context) {
  {
    std::lock_guard<std::mutex> lock(contextsMutex);
    if (!contexts.erase(context)) return FALSE;
    for (auto it = associations.begin(); it != associations.end();)
      it = it->second == context ? associations.erase(it) : std::next(it);
  }
  delete ContextOf(context);
  TellBackendWhereToCompose();
  return TRUE;
}

HIMC ImmAssociateContext(HWND hwnd, HIMC context) {
  if (!IsWindow(hwnd)) return nullptr;
  HIMC old = nullptr;
  {
    std::lock_guard<std::mutex> lock(contextsMutex);
    if (context && !contexts.count(context)) return nullptr;
    auto it = associations.find(hwnd);
    if (it != associations.end()) old = it->second;
    if (context)
      associations[hwnd] = context;
    else
      associations.erase(hwnd);
  }
  TellBackendWhereToCompose();
  return old;
}

HIMC ImmGetContext(HWND hwnd) {
  std::lock_guard<std::mutex> lock(contextsMutex);
  auto it = associations.find(hwnd);
  return it == associations.end() ? nullptr : it->second;
}

BOOL ImmReleaseContext(HWND, HIMC) { return TRUE; }

BOOL ImmSetCompositionWindow(HIMC context, LPCOMPOSITIONFORM form) {
  if (!form) return FALSE;
  {
    std::lock_guard<std::mutex> lock(contextsMutex);
    if (!contexts.count(context)) return FALSE;
    ContextOf(context)->form = *form;
  }
  TellBackendWhereToCompose();
  return TRUE;
}

BOOL ImmGetCompositionWindow(HIMC context, LPCOMPOSITIONFORM form) {
  if (!form) return FALSE;
  std::lock_guard<std::mutex> lock(contextsMutex);
  if (!contexts.count(context)) return FALSE;
  *form = ContextOf(context)->form;
  return TRUE;
}
