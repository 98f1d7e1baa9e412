// The ANSI forms: text in code page 936 converted at the boundary, then the wide
// functions do the work.
#include <algorithm>
#include <cstring>

#include "platform/codepage.h"
#include "platform/dialogs.h"
#include "platform/dropfiles.h"
#include "platform/shell.h"
#include "platform/window.h"

namespace {

// Null stays null (an absent class or title is not an empty one).
struct Wide {
  // The flag remembers a null, because the conversion turns null and empty text into the same
  // empty string.
  explicit Wide(LPCSTR text) : present(text != nullptr), value(AnsiToWide(ViewOrEmpty(text))) {}
  // The pointer belongs to this object. A temporary Wide in a call lasts until the whole call
  // expression ends, long enough for the wide function to read it.
  LPCWSTR get() const { return present ? value.c_str() : nullptr; }
  bool present;
  std::wstring value;
};

// Copies ANSI text into a caller's buffer of `size` bytes, always zero-ended.
int CopyOut(const std::string& text, LPSTR buffer, size_t size) {
  // A size of 0 has to stop here, or size - 1 would wrap to a huge count. The result leaves out
  // the zero: "abcdef" into 5 bytes copies 4 and returns 4.
  if (!buffer || size == 0) return 0;
  size_t count = std::min(text.size(), size - 1);
  std::memcpy(buffer, text.data(), count);
  buffer[count] = 0;
  return static_cast<int>(count);
}

}  // namespace

ATOM RegisterClassExA(const WNDCLASSEXA* wc) {
  if (!wc) return 0;
  // Named objects, because the wide structure keeps pointers into them until RegisterClassExW
  // returns.
  Wide name(wc->lpszClassName), menu(wc->lpszMenuName);
  WNDCLASSEXW wide;
  wide.style = wc->style;
  wide.lpfnWndProc = wc->lpfnWndProc;
  wide.hInstance = wc->hInstance;
  wide.hIcon = wc->hIcon;
  wide.hCursor = wc->hCursor;
  wide.hbrBackground = wc->hbrBackground;
  wide.lpszMenuName = menu.get();
  wide.lpszClassName = name.get();
  wide.hIconSm = wc->hIconSm;
  return RegisterClassExW(&wide);
}

HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                     LPVOID param) {
  Wide name(className), title(windowName);
  return CreateWindowExW(exStyle, name.get(), title.get(), style, x, y, width, height, parent, menu,
                         instance, param);
}

HWND FindWindowExA(HWND parent, HWND childAfter, LPCSTR className, LPCSTR windowName) {
  Wide name(className), title(windowName);
  return FindWindowExW(parent, childAfter, name.get(), title.get());
}

BOOL SetWindowTextA(HWND hwnd, LPCSTR text) { return SetWindowTextW(hwnd, Wide(text).get()); }

// maxCount is in bytes, while the window's length is in wide characters: two Chinese characters
// have length 2 but take 4 bytes in code page 936. So the whole text is fetched and converted
// first, and cut only at the end.
int GetWindowTextA(HWND hwnd, LPSTR buffer, int maxCount) {
  int length = GetWindowTextLengthW(hwnd);
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  GetWindowTextW(hwnd, text.data(), length + 1);
  text.resize(static_cast<size_t>(length));
  // A zero or negative maxCount becomes size 0, for which CopyOut writes nothing and returns 0.
  return CopyOut(WideToAnsi(text), buffer, maxCount > 0 ? static_cast<size_t>(maxCount) : 0);
}

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  return MessageBoxW(owner, Wide(text).get(), Wide(caption).get(), type);
}

HINSTANCE ShellExecuteA(HWND owner, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR directory,
                        int show) {
  return ShellExecuteW(owner, Wide(verb).get(), Wide(file).get(), Wide(parameters).get(),
                       Wide(directory).get(), show);
}

UINT DragQueryFileA(HDROP drop, UINT index, LPSTR buffer, UINT size) {
  // This index asks for the number of files, so there is no name to convert.
  if (index == 0xFFFFFFFF) return DragQueryFileW(drop, index, nullptr, 0);
  UINT length = DragQueryFileW(drop, index, nullptr, 0);
  std::wstring name(static_cast<size_t>(length) + 1, L'\0');
  // The buffer has one more place for the ending zero, which the resize below drops.
  if (DragQueryFileW(drop, index, name.data(), length + 1) != length) return 0;
  name.resize(length);
  std::string ansi = WideToAnsi(name);
  // Without a buffer the answer is the length in converted bytes, not wide characters, and without
  // the ending zero; a caller allocates one byte more.
  if (!buffer) return static_cast<UINT>(ansi.size());
  return static_cast<UINT>(CopyOut(ansi, buffer, size));
}
