// Selections: serving the CLIPBOARD to other clients, reading theirs, and taking
// the file list of an XDND drop.
#include <X11/Xatom.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>

#include "X11Backend.h"
#include "platform/dropfiles.h"

namespace window_system {

namespace {

// Gives -1 for anything that is not a hex digit, which PathsOfUriList takes as a broken escape;
// both letter cases count, so 'b' and 'B' are 11.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Local paths of a text/uri-list: "file://" URIs on this host, percent-decoded.
std::vector<std::string> PathsOfUriList(const std::string& list) {
  std::vector<std::string> paths;
  char host[256] = {};
  gethostname(host, sizeof host - 1);
  size_t start = 0;
  while (start < list.size()) {
    size_t end = list.find('\n', start);
    if (end == std::string::npos) end = list.size();
    std::string line = list.substr(start, end - start);
    start = end + 1;
    // Lines of a text/uri-list end in CR LF; a CR left on would become part of the file name.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#' || line.rfind("file://", 0) != 0) continue;
    std::string rest = line.substr(7);
    size_t slash = rest.find('/');
    if (slash == std::string::npos) continue;
    std::string uriHost = rest.substr(0, slash);
    // A URI may name this machine by nothing, by "localhost" or by its host name; a path on
    // another host would mean a different file here.
    if (!uriHost.empty() && uriHost != "localhost" && uriHost != host) continue;
    std::string path;
    bool valid = true;
    for (size_t i = slash; i < rest.size(); ++i) {
      if (rest[i] == '%') {
        // Both digits must lie inside the string, so a "%4" at the very end is refused rather than
        // read past.
        int high = i + 2 < rest.size() ? HexValue(rest[i + 1]) : -1;
        int low = i + 2 < rest.size() ? HexValue(rest[i + 2]) : -1;
        if (high < 0 || low < 0) {
          valid = false;
          break;
        }
        // One escape is one byte: "%2F" is 2 * 16 + 15 = 47, a slash. A multi-byte character is
        // put together from several escapes in turn.
        char decoded = static_cast<char>(high * 16 + low);
        if (decoded == 0) {
          valid = false;  // a NUL would cut the name short
          break;
        }
        path.push_back(decoded);
        i += 2;
      } else {
        path.push_back(rest[i]);
      }
    }
    if (valid) paths.push_back(path);
  }
  return paths;
}

// Reads the property in pieces, then deletes it, which tells the selection's owner that the data
// has been taken. A missing property gives an empty string. On the shared connection the caller
// holds the display lock, so the pieces are read without another thread's calls between them.
std::string ReadProperty(Display* display, ::Window window, Atom property) {
  std::string value;
  long offset = 0;
  for (;;) {
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, property, offset, 1 << 16, False, AnyPropertyType, &type,
                           &format, &count, &after, &data) != Success || !data)
      break;
    value.append(reinterpret_cast<char*>(data), count * static_cast<unsigned long>(format / 8));
    XFree(data);
    // The offset counts 32-bit units, not bytes: a full first piece of 65536 units brings 262144
    // bytes of format 8, and the next read starts at 65536.
    offset += static_cast<long>(count * static_cast<unsigned long>(format / 8) / 4);
    if (after == 0) break;
  }
  XDeleteProperty(display, window, property);
  return value;
}

}  // namespace

void X11Backend::ClaimClipboard() {
  Atom clipboard = Intern("CLIPBOARD");
  XLockDisplay(display_);
  XSetSelectionOwner(display_, clipboard, selectionOwner_, CurrentTime);
  XFlush(display_);
  XUnlockDisplay(display_);
}

// Each request gets a SelectionNotify, even when nothing can be served, since the requestor waits
// for one. The data is written to the requestor's window before the event goes out, because the
// event is its signal to read.
void X11Backend::HandleSelectionRequest(const XSelectionRequestEvent& request) {
  Atom targets = Intern("TARGETS");
  Atom utf8 = Intern("UTF8_STRING");
  Atom plain = Intern("text/plain;charset=utf-8");
  Atom text = Intern("TEXT");
  XEvent reply{};
  reply.xselection.type = SelectionNotify;
  reply.xselection.requestor = request.requestor;
  reply.xselection.selection = request.selection;
  reply.xselection.target = request.target;
  reply.xselection.time = request.time;
  // None means refused; it is replaced only once data has been stored.
  reply.xselection.property = None;
  // Older clients may send no property; the convention is then to use the target atom as its name.
  Atom property = request.property ? request.property : request.target;
  std::string value;
  bool have = request.selection == Intern("CLIPBOARD") && ClipboardTextForServing(&value);
  XLockDisplay(display_);
  if (have && request.target == targets) {
    Atom offered[] = {targets, utf8, plain, text, XA_STRING};
    XChangeProperty(display_, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(offered), 5);
    reply.xselection.property = property;
  } else if (have && (request.target == utf8 || request.target == plain || request.target == text ||
                      request.target == XA_STRING)) {
    // STRING is Latin-1 by the protocol; readers asking for it get the UTF-8 bytes,
    // which is what they print for ASCII and what xclip expects.
    Atom type = request.target == text ? utf8 : request.target;
    XChangeProperty(display_, request.requestor, property, type, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(value.data()), static_cast<int>(value.size()));
    reply.xselection.property = property;
  }
  XSendEvent(display_, request.requestor, False, NoEventMask, &reply);
  XFlush(display_);
  XUnlockDisplay(display_);
}

// Tries UTF8_STRING, then STRING, waiting up to a second for each; on failure *utf8 keeps its old
// value. When this program owns the clipboard, the answer comes from HandleSelectionRequest on the
// event thread, so a call from that thread would wait in vain.
bool X11Backend::ReadClipboardText(std::string* utf8) {
  // A connection of its own: the answer arrives as an event, and waiting for it on
  // the shared connection would race the event thread.
  Display* reader = XOpenDisplay(DisplayString(display_));
  if (!reader) return false;
  ::Window window = XCreateSimpleWindow(reader, DefaultRootWindow(reader), -10, -10, 1, 1, 0, 0, 0);
  Atom clipboard = XInternAtom(reader, "CLIPBOARD", False);
  Atom property = XInternAtom(reader, "ZROCR_CLIPBOARD", False);
  bool done = false;
  for (Atom target : {XInternAtom(reader, "UTF8_STRING", False), XA_STRING}) {
    if (XGetSelectionOwner(reader, clipboard) == None) break;
    XConvertSelection(reader, clipboard, target, property, window, CurrentTime);
    XFlush(reader);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    bool answered = false;
    while (!answered && std::chrono::steady_clock::now() < deadline) {
      XEvent event;
      if (XCheckTypedWindowEvent(reader, window, SelectionNotify, &event)) {
        answered = true;
        // A None property is the owner's refusal of this target, and the loop goes on to the next
        // one.
        if (event.xselection.property != None) {
          *utf8 = ReadProperty(reader, window, property);
          done = true;
        }
      } else {
        pollfd fds{ConnectionNumber(reader), POLLIN, 0};
        // The short timeout lets the loop look at the deadline again when the owner stays silent.
        poll(&fds, 1, 20);
      }
    }
    if (done) break;
  }
  XDestroyWindow(reader, window);
  XCloseDisplay(reader);
  return done;
}

// Last step of a drop: the answer to the conversion HandleClientMessage asked for on XdndDrop. The
// state is taken out and reset under the lock, and the source is told the outcome in either case
// so that it can end its drag.
void X11Backend::HandleDropData(const XSelectionEvent& event) {
  if (event.selection != Intern("XdndSelection")) return;
  DropState state;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    state = drop_;
    drop_ = DropState{};
  }
  std::string list;
  if (event.property != None) {
    XLockDisplay(display_);
    list = ReadProperty(display_, event.requestor, event.property);
    XUnlockDisplay(display_);
  }
  auto paths = PathsOfUriList(list);
  // The acceptor was chosen at the last XdndPosition and may have been destroyed since.
  bool accepted = state.acceptor && !paths.empty() && IsWindow(state.acceptor);
  if (accepted) {
    POINT client = state.point;
    ScreenToClient(state.acceptor, &client);
    HDROP drop = CreateDropFiles(paths, client);
    // A posted drop belongs to the receiving window; if posting fails, it must be freed here.
    if (!PostMessageW(state.acceptor, WM_DROPFILES, reinterpret_cast<WPARAM>(drop), 0)) DragFinish(drop);
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // SendDndMessage names drop_.target as the sender, and the reset above cleared it. The lock
    // must be released before that call, which takes the same mutex.
    drop_.target = state.target;
  }
  SendDndMessage(state.source, Intern("XdndFinished"), accepted ? 1 : 0,
                 accepted ? static_cast<long>(Intern("XdndActionCopy")) : 0, 0, 0);
}

}  // namespace window_system
