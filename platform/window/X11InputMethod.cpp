// The input method named by XMODIFIERS (an XIM server such as fcitx): one input
// context for each native window an edit composes in, focused while that window's
// edit has the focus, with its spot at the caret; the text it composes becomes
// WM_CHAR messages.
#include <X11/Xutil.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>

#include "X11Backend.h"
#include "platform/codepage.h"

namespace window_system {

namespace {

// Xlib takes the character set of an input method from the process's locale when it
// is opened, and in the "C" locale composed Chinese arrives as nothing. The program
// keeps the "C" locale (conversions name their code page), so the UTF-8 one is set
// only around the opening; the input method keeps it afterwards.
class Utf8LocaleWhileOpening {
 public:
  Utf8LocaleWhileOpening() {
    if (const char* current = std::setlocale(LC_CTYPE, nullptr)) previous_ = current;
    ok_ = std::setlocale(LC_CTYPE, "C.UTF-8") != nullptr && XSupportsLocale() &&
          XSetLocaleModifiers("") != nullptr;
  }
  ~Utf8LocaleWhileOpening() { std::setlocale(LC_CTYPE, previous_.c_str()); }
  bool ok() const { return ok_; }

 private:
  std::string previous_ = "C";
  bool ok_ = false;
};

// Only an input method that XMODIFIERS names is opened: without one Xlib would open
// its own compose handling, and keys would no longer work as they always have.
bool InputMethodNamed() {
  const char* modifiers = std::getenv("XMODIFIERS");
  if (!modifiers) return false;
  const char* name = std::strstr(modifiers, "@im=");
  if (!name) return false;
  name += 4;
  return *name && *name != '@' && std::strncmp(name, "none", 4) != 0;
}

XIMStyle ChooseStyle(XIM inputMethod, bool haveFontSet) {
  XIMStyles* styles = nullptr;
  if (XGetIMValues(inputMethod, XNQueryInputStyle, &styles, nullptr) || !styles) return 0;
  // The input method draws the composition itself; beside the caret when it takes a
  // spot, else where it chooses.
  const XIMStyle preferred[] = {XIMPreeditPosition | XIMStatusNothing, XIMPreeditNothing | XIMStatusNothing};
  XIMStyle chosen = 0;
  for (XIMStyle wanted : preferred) {
    if (wanted == (XIMPreeditPosition | XIMStatusNothing) && !haveFontSet) continue;
    for (unsigned short i = 0; i < styles->count_styles && !chosen; ++i)
      if (styles->supported_styles[i] == wanted) chosen = wanted;
    if (chosen) break;
  }
  XFree(styles);
  return chosen;
}

}  // namespace

void X11Backend::OpenInputMethod() {
  if (inputMethod_ || !InputMethodNamed()) return;
  Utf8LocaleWhileOpening locale;
  if (!locale.ok()) return;
  inputMethod_ = XOpenIM(display_, nullptr, nullptr, nullptr);
  if (!inputMethod_) {
    // Not running yet: opened when it starts.
    XRegisterIMInstantiateCallback(display_, nullptr, nullptr, nullptr, InputMethodAppeared,
                                   reinterpret_cast<XPointer>(this));
    return;
  }
  XUnregisterIMInstantiateCallback(display_, nullptr, nullptr, nullptr, InputMethodAppeared,
                                   reinterpret_cast<XPointer>(this));
  XIMCallback gone{reinterpret_cast<XPointer>(this), reinterpret_cast<XIMProc>(InputMethodGone)};
  XSetIMValues(inputMethod_, XNDestroyCallback, &gone, nullptr);
  if (!inputFontSet_) {
    // A position style wants a font set, although the input method draws with its own.
    char** missing = nullptr;
    int missingCount = 0;
    char* fallback = nullptr;
    inputFontSet_ = XCreateFontSet(display_, "-*-*-*-*-*-*-*-*-*-*-*-*-*-*", &missing, &missingCount, &fallback);
    if (missing) XFreeStringList(missing);
  }
  inputStyle_ = ChooseStyle(inputMethod_, inputFontSet_ != nullptr);
  if (!inputStyle_) {
    XCloseIM(inputMethod_);
    inputMethod_ = nullptr;
  }
  appliedInputTarget_ = InputMethodTarget{};
}

void X11Backend::InputMethodAppeared(Display*, XPointer backend, XPointer) {
  reinterpret_cast<X11Backend*>(backend)->OpenInputMethod();
}

void X11Backend::InputMethodGone(XIM, XPointer backend, XPointer) {
  reinterpret_cast<X11Backend*>(backend)->ForgetInputMethod();
}

void X11Backend::ForgetInputMethod() {
  // Xlib has let go of the input method and its contexts itself. Waiting for the next
  // one to start is asked for outside Xlib's own call.
  inputMethod_ = nullptr;
  inputContexts_.clear();
  appliedInputTarget_ = InputMethodTarget{};
  inputMethodGone_ = true;
}

void X11Backend::SetInputMethodTarget(unsigned long native, POINT spot) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (wantedInputTarget_.native == native && wantedInputTarget_.spot.x == spot.x &&
        wantedInputTarget_.spot.y == spot.y)
      return;
    wantedInputTarget_ = InputMethodTarget{native, spot};
  }
  Wake();
}

void X11Backend::ApplyInputMethodTarget() {
  InputMethodTarget wanted;
  std::vector<::Window> closed;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    wanted = wantedInputTarget_;
    closed.swap(windowsWithoutInput_);
  }
  if (inputMethodGone_) {
    inputMethodGone_ = false;
    Utf8LocaleWhileOpening locale;
    if (locale.ok())
      XRegisterIMInstantiateCallback(display_, nullptr, nullptr, nullptr, InputMethodAppeared,
                                     reinterpret_cast<XPointer>(this));
  }
  for (::Window window : closed) {
    if (appliedInputTarget_.native == window) appliedInputTarget_ = InputMethodTarget{};
    if (wanted.native == window) wanted = InputMethodTarget{};
    auto context = inputContexts_.find(window);
    if (context == inputContexts_.end()) continue;
    XDestroyIC(context->second);
    inputContexts_.erase(context);
  }
  if (!inputMethod_) return;
  const InputMethodTarget applied = appliedInputTarget_;
  if (applied.native == wanted.native && applied.spot.x == wanted.spot.x && applied.spot.y == wanted.spot.y) return;
  appliedInputTarget_ = wanted;
  if (applied.native && applied.native != wanted.native) {
    auto context = inputContexts_.find(applied.native);
    if (context != inputContexts_.end()) XUnsetICFocus(context->second);
  }
  if (!wanted.native) return;
  XPoint spot{static_cast<short>(wanted.spot.x), static_cast<short>(wanted.spot.y)};
  const bool positioned = (inputStyle_ & XIMPreeditPosition) != 0;
  auto context = inputContexts_.find(wanted.native);
  if (context == inputContexts_.end()) {
    XIC created;
    if (positioned) {
      XVaNestedList preedit = XVaCreateNestedList(0, XNSpotLocation, &spot, XNFontSet, inputFontSet_, nullptr);
      created = XCreateIC(inputMethod_, XNInputStyle, inputStyle_, XNClientWindow, wanted.native, XNFocusWindow,
                          wanted.native, XNPreeditAttributes, preedit, nullptr);
      XFree(preedit);
    } else {
      created = XCreateIC(inputMethod_, XNInputStyle, inputStyle_, XNClientWindow, wanted.native, XNFocusWindow,
                          wanted.native, nullptr);
    }
    if (!created) return;
    context = inputContexts_.emplace(wanted.native, created).first;
  } else if (positioned) {
    XVaNestedList preedit = XVaCreateNestedList(0, XNSpotLocation, &spot, nullptr);
    XSetICValues(context->second, XNPreeditAttributes, preedit, nullptr);
    XFree(preedit);
  }
  if (applied.native != wanted.native) XSetICFocus(context->second);
}

bool X11Backend::TakeComposedText(XKeyEvent& event) {
  // Xlib hands composed text over as a key press of no key.
  if (event.type != KeyPress || event.keycode != 0) return false;
  auto context = inputContexts_.find(event.window);
  if (context == inputContexts_.end()) return true;
  std::string text(64, '\0');
  KeySym keysym = 0;
  Status status = 0;
  int length = Xutf8LookupString(context->second, &event, text.data(), static_cast<int>(text.size()), &keysym, &status);
  if (status == XBufferOverflow) {
    text.resize(static_cast<size_t>(length) + 1);
    length = Xutf8LookupString(context->second, &event, text.data(), static_cast<int>(text.size()), &keysym, &status);
  }
  if ((status == XLookupChars || status == XLookupBoth) && length > 0)
    RouteComposedText(Utf8ToWide(text.substr(0, static_cast<size_t>(length))));
  return true;
}

}  // namespace window_system
