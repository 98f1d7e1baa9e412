// The common dialogs and the seam that shows them. Without a responder, file and
// folder dialogs and message boxes are shown with zenity (when installed; the
// calling thread keeps answering messages sent to it meanwhile, as a modal loop
// would) and popup menus are drawn here.
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>

#include "DisplayBackend.h"
#include "WindowSystem.h"
#include "platform/codepage.h"
#include "platform/dialogs.h"
#include "platform/lasterror.h"
#include "platform/paths.h"

extern char** environ;

using namespace window_system;

namespace {

std::mutex responderMutex;
DialogResponder responder;
thread_local DWORD lastDialogError = 0;

std::string FindInPath(const char* program) {
  const char* path = std::getenv("PATH");
  std::string folders = path ? path : "/usr/bin:/bin";
  size_t start = 0;
  while (start <= folders.size()) {
    size_t end = folders.find(':', start);
    if (end == std::string::npos) end = folders.size();
    std::string candidate = folders.substr(start, end - start) + "/" + program;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return {};
}

// Runs a program with the argument vector and gathers its output; -1 when it could
// not run. Messages sent to this thread are handled while it runs, and whileRunning
// is called with its process now and then.
int RunAndRead(const std::vector<std::string>& argv, std::string* output,
               const std::function<void(pid_t)>& whileRunning) {
  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0) return -1;
  std::vector<char*> args;
  for (auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  pid_t child = fork();
  if (child < 0) {
    close(pipeFds[0]);
    close(pipeFds[1]);
    return -1;
  }
  if (child == 0) {
    dup2(pipeFds[1], 1);
    execve(args[0], args.data(), environ);
    _exit(127);
  }
  close(pipeFds[1]);
  char buffer[4096];
  for (;;) {
    pollfd poller{pipeFds[0], POLLIN, 0};
    if (poll(&poller, 1, 20) > 0) {
      ssize_t got = read(pipeFds[0], buffer, sizeof buffer);
      if (got <= 0) break;
      output->append(buffer, static_cast<size_t>(got));
    }
    MSG msg;
    // Only sent messages: posted input for the owner waits until the dialog is gone.
    PeekMessageW(&msg, nullptr, WM_NULL, WM_NULL, PM_NOREMOVE);
    whileRunning(child);
  }
  close(pipeFds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    if (end > start) lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

}  // namespace

namespace window_system {
int RunPopupMenu(const DialogRequest& request);
}

namespace {

// The top-level window a dialog is modal to: disabled while it shows.
HWND ModalOwnerOf(const DialogRequest& request) {
  return request.owner && request.kind != DialogRequest::Kind::PopupMenu ? RootOf(request.owner) : nullptr;
}

// Keeps the window zenity shows above its owner, as the owner's dialog: zenity makes its
// messages the owner's (--attach) but not its file and folder dialogs, so the window is
// found by its process and given its owner here. A click on the owner brings it forward.
class ForeignDialog {
 public:
  explicit ForeignDialog(HWND owner) : owner_(owner), ownerNative_(NativeOf(owner)) {}
  ~ForeignDialog() {
    if (found_) SetForeignModal(owner_, 0);
  }
  ForeignDialog(const ForeignDialog&) = delete;
  ForeignDialog& operator=(const ForeignDialog&) = delete;

  unsigned long ownerNative() const { return ownerNative_; }
  // Called while zenity runs, until its window shows.
  void Look(pid_t process) {
    if (found_ || !ownerNative_) return;
    const unsigned long native = Backend().WindowOfProcess(process);
    if (!native) return;
    found_ = true;
    Backend().SetOwner(native, ownerNative_);
    SetForeignModal(owner_, native);
  }

 private:
  HWND owner_;
  unsigned long ownerNative_;
  bool found_ = false;
};

std::vector<std::string> MessageBoxLabels(UINT buttons) {
  switch (buttons) {
    case MB_OKCANCEL: return {"--ok-label=确定", "--cancel-label=取消"};
    case MB_YESNO:
    case MB_YESNOCANCEL: return {"--ok-label=是", "--cancel-label=否"};
    case MB_RETRYCANCEL: return {"--ok-label=重试", "--cancel-label=取消"};
    default: return {"--ok-label=确定"};
  }
}

DialogAnswer AskZenity(const DialogRequest& request) {
  DialogAnswer answer;
  if (request.kind == DialogRequest::Kind::PopupMenu) {
    // Menus are drawn here; zenity has nothing that looks like one.
    if (Backend().IsReal()) answer.result = RunPopupMenu(request);
    return answer;
  }
  std::string zenity = FindInPath("zenity");
  if (zenity.empty() || !Backend().IsReal()) {
    // Nobody can be asked: a message box takes its safe answer, the rest cancel.
    if (request.kind == DialogRequest::Kind::MessageBox) {
      std::fprintf(stderr, "%s: %s\n", WideToUtf8(request.title).c_str(), WideToUtf8(request.text).c_str());
      UINT buttons = request.flags & 0xF;
      answer.result = buttons == MB_OK ? IDOK : buttons == MB_YESNO ? IDNO : IDCANCEL;
    }
    return answer;
  }
  std::vector<std::string> argv{zenity, "--title=" + WideToUtf8(request.title)};
  ForeignDialog dialog(ModalOwnerOf(request));
  if (dialog.ownerNative()) argv.push_back("--attach=" + std::to_string(dialog.ownerNative()));
  auto whileRunning = [&dialog](pid_t process) { dialog.Look(process); };
  std::string output;
  switch (request.kind) {
    case DialogRequest::Kind::OpenFile:
      argv.push_back("--file-selection");
      if (request.multiSelect) argv.insert(argv.end(), {"--multiple", "--separator=\n"});
      for (auto& [name, patterns] : request.filters) {
        std::string list = WideToUtf8(patterns);
        std::replace(list.begin(), list.end(), ';', ' ');
        argv.push_back("--file-filter=" + WideToUtf8(name) + " | " + list);
      }
      break;
    case DialogRequest::Kind::Folder:
      argv.insert(argv.end(), {"--file-selection", "--directory"});
      // Given a folder the dialog opens in it, with OK ready to take it; else it opens
      // on recent files, where OK stays disabled and a typed path goes nowhere.
      if (!request.folder.empty()) argv.push_back("--filename=" + WideToUtf8(request.folder) + "/");
      break;
    case DialogRequest::Kind::MessageBox: {
      UINT buttons = request.flags & 0xF;
      bool question = buttons == MB_OKCANCEL || buttons == MB_YESNO || buttons == MB_YESNOCANCEL ||
                      buttons == MB_RETRYCANCEL;
      argv.push_back(question ? "--question" : (request.flags & MB_ICONERROR) == MB_ICONERROR ? "--error" : "--info");
      argv.push_back("--text=" + WideToUtf8(request.text));
      // zenity's question says Yes and No whatever is asked: the buttons get the
      // captions the box asks for.
      for (const auto& label : MessageBoxLabels(buttons)) argv.push_back(label);
      int code = RunAndRead(argv, &output, whileRunning);
      if (!question) answer.result = IDOK;
      else if (buttons == MB_YESNO || buttons == MB_YESNOCANCEL) answer.result = code == 0 ? IDYES : IDNO;
      else if (buttons == MB_RETRYCANCEL) answer.result = code == 0 ? IDRETRY : IDCANCEL;
      else answer.result = code == 0 ? IDOK : IDCANCEL;
      return answer;
    }
    case DialogRequest::Kind::PopupMenu: return answer;
  }
  if (RunAndRead(argv, &output, whileRunning) != 0) return answer;
  for (auto& line : Lines(output)) answer.paths.push_back(Utf8ToWide(line));
  return answer;
}

std::vector<std::pair<std::wstring, std::wstring>> ParseFilters(LPCWSTR filter) {
  std::vector<std::pair<std::wstring, std::wstring>> filters;
  while (filter && *filter) {
    std::wstring name = filter;
    filter += name.size() + 1;
    if (!*filter) break;
    std::wstring patterns = filter;
    filter += patterns.size() + 1;
    filters.emplace_back(name, patterns);
  }
  return filters;
}

}  // namespace

namespace window_system {

DialogAnswer AskDialog(const DialogRequest& request) {
  DialogResponder current;
  {
    std::lock_guard<std::mutex> lock(responderMutex);
    current = responder;
  }
  // Modal to its owner: clicks and keys meant for the owner while the dialog is up
  // are dropped, not queued for after it.
  HWND owner = ModalOwnerOf(request);
  bool disabled = owner && IsWindowEnabled(owner);
  if (disabled) EnableWindow(owner, FALSE);
  DialogAnswer answer = current ? current(request) : AskZenity(request);
  if (disabled && IsWindow(owner)) EnableWindow(owner, TRUE);
  return answer;
}

}  // namespace window_system

void SetDialogResponder(DialogResponder replacement) {
  std::lock_guard<std::mutex> lock(responderMutex);
  responder = std::move(replacement);
}

DWORD CommDlgExtendedError() { return lastDialogError; }

BOOL GetOpenFileNameW(LPOPENFILENAMEW ofn) {
  lastDialogError = 0;
  if (!ofn || !ofn->lpstrFile || ofn->nMaxFile == 0) return FALSE;
  DialogRequest request;
  request.kind = DialogRequest::Kind::OpenFile;
  request.owner = ofn->hwndOwner;
  request.title = ofn->lpstrTitle ? ofn->lpstrTitle : L"";
  request.flags = ofn->Flags;
  request.filters = ParseFilters(ofn->lpstrFilter);
  request.filterIndex = static_cast<int>(ofn->nFilterIndex ? ofn->nFilterIndex : 1);
  request.multiSelect = (ofn->Flags & OFN_ALLOWMULTISELECT) != 0;
  DialogAnswer answer = AskDialog(request);
  if (answer.paths.empty()) return FALSE;
  if (!request.multiSelect) answer.paths.resize(1);

  // One file: its path. Several: the folder, then each name; all zero-ended, with
  // a final zero.
  std::wstring first = answer.paths.front();
  size_t slash = first.find_last_of(L'/');
  std::wstring folder = slash == std::wstring::npos ? L"" : first.substr(0, slash == 0 ? 1 : slash);
  std::wstring result;
  WORD offset;
  if (answer.paths.size() == 1) {
    result = first;
    result.push_back(0);
    offset = static_cast<WORD>(slash == std::wstring::npos ? 0 : slash + 1);
  } else {
    result = folder;
    result.push_back(0);
    offset = static_cast<WORD>(result.size());
    for (auto& path : answer.paths) {
      result += path.substr(path.find_last_of(L'/') + 1);
      result.push_back(0);
    }
  }
  result.push_back(0);
  if (result.size() > ofn->nMaxFile) {
    // As on Windows: the first two characters say how many characters were needed.
    lastDialogError = FNERR_BUFFERTOOSMALL;
    if (ofn->nMaxFile >= 2) {
      ofn->lpstrFile[0] = static_cast<wchar_t>(result.size() & 0xFFFF);
      ofn->lpstrFile[1] = 0;
    }
    return FALSE;
  }
  std::copy(result.begin(), result.end(), ofn->lpstrFile);
  ofn->nFileOffset = offset;
  size_t dot = first.find_last_of(L'.');
  ofn->nFileExtension = static_cast<WORD>(
      answer.paths.size() == 1 && dot != std::wstring::npos && dot > slash + 1 ? dot + 1 : 0);
  return TRUE;
}

namespace {

// The folder dialog's stand-in for the window its callback talks to: it keeps the
// folder the callback selects.
LRESULT BrowseSelectionProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == BFFM_SETSELECTIONW && wParam && lParam) {
    auto* chosen = reinterpret_cast<std::wstring*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (chosen) *chosen = reinterpret_cast<LPCWSTR>(lParam);
    return TRUE;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

// Where the folder dialog opens: the folder its callback selects, else the home folder.
std::wstring StartFolder(const BROWSEINFOW& info) {
  std::wstring chosen;
  if (info.lpfn) {
    static const ATOM registered = [] {
      WNDCLASSW windowClass{};
      windowClass.lpfnWndProc = BrowseSelectionProc;
      windowClass.lpszClassName = L"ZrocrBrowseSelection";
      return RegisterClassW(&windowClass);
    }();
    if (registered) {
      HWND window = CreateWindowExW(0, L"ZrocrBrowseSelection", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr,
                                    nullptr);
      if (window) {
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&chosen));
        info.lpfn(window, BFFM_INITIALIZED, 0, info.lParam);
        DestroyWindow(window);
      }
    }
  }
  if (chosen.empty()) {
    wchar_t home[MAX_PATH] = {};
    if (SHGetSpecialFolderPathW(info.hwndOwner, home, CSIDL_PERSONAL, FALSE)) chosen = home;
  }
  return chosen;
}

}  // namespace

PIDLIST_ABSOLUTE SHBrowseForFolderW(BROWSEINFOW* info) {
  if (!info) return nullptr;
  DialogRequest request;
  request.kind = DialogRequest::Kind::Folder;
  request.owner = info->hwndOwner;
  request.title = info->lpszTitle ? info->lpszTitle : L"";
  request.flags = info->ulFlags;
  request.folder = StartFolder(*info);
  DialogAnswer answer = AskDialog(request);
  if (answer.paths.empty() || answer.paths.front().empty()) return nullptr;
  std::string path = WideToUtf8(answer.paths.front());
  if (info->pszDisplayName) {
    std::wstring name = answer.paths.front().substr(answer.paths.front().find_last_of(L'/') + 1);
    size_t count = std::min<size_t>(name.size(), MAX_PATH - 1);
    std::copy_n(name.begin(), count, info->pszDisplayName);
    info->pszDisplayName[count] = 0;
  }
  auto* list = static_cast<char*>(std::malloc(path.size() + 1));
  if (!list) return nullptr;
  std::memcpy(list, path.c_str(), path.size() + 1);
  return reinterpret_cast<PIDLIST_ABSOLUTE>(list);
}

BOOL SHGetPathFromIDListW(PCIDLIST_ABSOLUTE list, LPWSTR path) {
  if (!list || !path) return FALSE;
  std::wstring wide = Utf8ToWide(reinterpret_cast<const char*>(list));
  if (wide.size() >= MAX_PATH) return FALSE;
  std::copy(wide.begin(), wide.end(), path);
  path[wide.size()] = 0;
  return TRUE;
}

void ILFree(PIDLIST_ABSOLUTE list) { std::free(list); }

int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
  DialogRequest request;
  request.kind = DialogRequest::Kind::MessageBox;
  request.owner = owner;
  request.text = text ? text : L"";
  request.title = caption ? caption : L"Error";
  request.flags = type;
  return AskDialog(request).result;
}
