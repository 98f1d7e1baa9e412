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

struct Contexts {
  std::mutex mutex;
  std::set<HIMC> made;
  std::map<HWND, HIMC> associations;
};

Contexts& TheContexts() {
  // Never destroyed: the event thread may still tell a change of focus while the
  // process exits.
  static auto* contexts = new Contexts();
  return *contexts;
}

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
    Contexts& all = TheContexts();
    std::lock_guard<std::mutex> lock(all.mutex);
    auto association = all.associations.find(focus);
    if (focus && association != all.associations.end()) {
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
  Contexts& all = TheContexts();
  std::lock_guard<std::mutex> lock(all.mutex);
  all.associations.erase(hwnd);
}

}  // namespace window_system

HIMC ImmCreateContext() {
  auto* context = new InputContext;
  HIMC handle = reinterpret_cast<HIMC>(context);
  Contexts& all = TheContexts();
  std::lock_guard<std::mutex> lock(all.mutex);
  all.made.insert(handle);
  return handle;
}

BOOL ImmDestroyContext(HIMC context) {
  {
    Contexts& all = TheContexts();
    std::lock_guard<std::mutex> lock(all.mutex);
    if (!all.made.erase(context)) return FALSE;
    for (auto it = all.associations.begin(); it != all.associations.end();)
      it = it->second == context ? all.associations.erase(it) : std::next(it);
  }
  delete ContextOf(context);
  TellBackendWhereToCompose();
  return TRUE;
}

HIMC ImmAssociateContext(HWND hwnd, HIMC context) {
  if (!IsWindow(hwnd)) return nullptr;
  HIMC old = nullptr;
  {
    Contexts& all = TheContexts();
    std::lock_guard<std::mutex> lock(all.mutex);
    if (context && !all.made.count(context)) return nullptr;
    auto it = all.associations.find(hwnd);
    if (it != all.associations.end()) old = it->second;
    if (context)
      all.associations[hwnd] = context;
    else
      all.associations.erase(hwnd);
  }
  TellBackendWhereToCompose();
  return old;
}

HIMC ImmGetContext(HWND hwnd) {
  Contexts& all = TheContexts();
  std::lock_guard<std::mutex> lock(all.mutex);
  auto it = all.associations.find(hwnd);
  return it == all.associations.end() ? nullptr : it->second;
}

BOOL ImmReleaseContext(HWND, HIMC) { return TRUE; }

BOOL ImmSetCompositionWindow(HIMC context, LPCOMPOSITIONFORM form) {
  if (!form) return FALSE;
  {
    Contexts& all = TheContexts();
    std::lock_guard<std::mutex> lock(all.mutex);
    if (!all.made.count(context)) return FALSE;
    ContextOf(context)->form = *form;
  }
  TellBackendWhereToCompose();
  return TRUE;
}

BOOL ImmGetCompositionWindow(HIMC context, LPCOMPOSITIONFORM form) {
  if (!form) return FALSE;
  Contexts& all = TheContexts();
  std::lock_guard<std::mutex> lock(all.mutex);
  if (!all.made.count(context)) return FALSE;
  *form = ContextOf(context)->form;
  return TRUE;
}
