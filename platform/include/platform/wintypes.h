// The Windows base types, handles and result codes, with their Windows names and
// numeric values, so that code written against the Windows API reads the same here.
// Widths follow the Windows ABI where a value crosses a file or a wire (DWORD and
// LONG are 32-bit); pointer-sized types follow the machine. wchar_t is 32-bit on
// Linux: wide strings hold UTF-32.
#pragma once

#include <cstddef>
#include <cstdint>

using BOOL = int;
using BOOLEAN = unsigned char;
using BYTE = unsigned char;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using UINT = unsigned int;
using INT = int;
using LONG = std::int32_t;
using ULONG = std::uint32_t;
using SHORT = std::int16_t;
using USHORT = std::uint16_t;
using LONGLONG = std::int64_t;
using ULONGLONG = std::uint64_t;
using DWORD64 = std::uint64_t;
using FLOAT = float;
using CHAR = char;
using WCHAR = wchar_t;
using TCHAR = wchar_t;  // the system is built as a Unicode program
using INT_PTR = std::intptr_t;
using UINT_PTR = std::uintptr_t;
using LONG_PTR = std::intptr_t;
using ULONG_PTR = std::uintptr_t;
using DWORD_PTR = std::uintptr_t;
using SIZE_T = std::size_t;
using WPARAM = UINT_PTR;
using LPARAM = LONG_PTR;
using LRESULT = LONG_PTR;
using HRESULT = std::int32_t;
using ATOM = WORD;
using COLORREF = DWORD;

using LPVOID = void*;
using LPCVOID = const void*;
using LPSTR = char*;
using LPCSTR = const char*;
using LPWSTR = wchar_t*;
using LPCWSTR = const wchar_t*;
using LPTSTR = wchar_t*;
using LPCTSTR = const wchar_t*;
using PBYTE = BYTE*;
using LPBYTE = BYTE*;
using LPDWORD = DWORD*;
using LPLONG = LONG*;
using PVOID = void*;

#ifndef TRUE
// The guard lets a definition from a header included earlier stand, instead of clashing with it.
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif
// L is pasted onto the argument as written, so this works on string and character literals only. A
// macro passed here is not expanded first: _T(NAME) becomes the identifier LNAME.
#define _T(text) L##text
#define TEXT(text) L##text

// Each handle type points to a struct of its own that is only declared here, so passing an HDC
// where an HWND is wanted does not compile. All of them still convert to void* (HANDLE, HGDIOBJ)
// implicitly; the way back needs a cast.
#define DECLARE_ZROCR_HANDLE(name) \
  struct name##__;                 \
  using name = name##__*

DECLARE_ZROCR_HANDLE(HWND);
DECLARE_ZROCR_HANDLE(HINSTANCE);
DECLARE_ZROCR_HANDLE(HDC);
DECLARE_ZROCR_HANDLE(HBITMAP);
DECLARE_ZROCR_HANDLE(HICON);
DECLARE_ZROCR_HANDLE(HCURSOR);
DECLARE_ZROCR_HANDLE(HMENU);
DECLARE_ZROCR_HANDLE(HBRUSH);
DECLARE_ZROCR_HANDLE(HPEN);
DECLARE_ZROCR_HANDLE(HFONT);
DECLARE_ZROCR_HANDLE(HRGN);
DECLARE_ZROCR_HANDLE(HKEY);
DECLARE_ZROCR_HANDLE(HRSRC);
DECLARE_ZROCR_HANDLE(HDROP);
DECLARE_ZROCR_HANDLE(HMONITOR);
DECLARE_ZROCR_HANDLE(HIMC);
#undef DECLARE_ZROCR_HANDLE

using HANDLE = void*;
using HMODULE = HINSTANCE;
using HGLOBAL = void*;
using HGDIOBJ = void*;
using FARPROC = void (*)();

// All bits set, which is not null: a plain null test does not catch this value.
#define INVALID_HANDLE_VALUE (reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-1)))
// Counts characters with the ending zero, so the longest path that fits has 259. With a 4-byte
// wchar_t such a buffer takes 1040 bytes.
#define MAX_PATH 260
#define INFINITE 0xFFFFFFFFu

struct POINT {
  LONG x = 0;
  LONG y = 0;
};
using LPPOINT = POINT*;

struct SIZE {
  LONG cx = 0;
  LONG cy = 0;
};
using LPSIZE = SIZE*;

// right and bottom lie just outside the rectangle, as the WM_NCHITTEST test in DefWindowProcW
// shows: left 10 and right 30 cover columns 10 to 29, a width of 20.
struct RECT {
  LONG left = 0;
  LONG top = 0;
  LONG right = 0;
  LONG bottom = 0;
};
using LPRECT = RECT*;
using LPCRECT = const RECT*;

// The order of the fields matters for brace initialisation: wDayOfWeek stands between month and
// day, so a third value sets the weekday and not the day.
struct SYSTEMTIME {
  WORD wYear = 0;
  WORD wMonth = 0;
  WORD wDayOfWeek = 0;
  WORD wDay = 0;
  WORD wHour = 0;
  WORD wMinute = 0;
  WORD wSecond = 0;
  WORD wMilliseconds = 0;
};
using LPSYSTEMTIME = SYSTEMTIME*;

// One 64-bit count in two halves. Widen the high half before shifting it by 32, then add the low
// one: high 1 and low 0 make 4294967296.
struct FILETIME {
  DWORD dwLowDateTime = 0;
  DWORD dwHighDateTime = 0;
};

// The fixed widths add up to 16 bytes (4 + 2 + 2 + 8) with no padding.
struct GUID {
  std::uint32_t Data1 = 0;
  std::uint16_t Data2 = 0;
  std::uint16_t Data3 = 0;
  std::uint8_t Data4[8] = {};
};
using IID = GUID;
using CLSID = GUID;
using REFGUID = const GUID&;
using REFIID = const IID&;
using REFCLSID = const CLSID&;

// IID and CLSID are aliases of GUID, so this compares those too.
inline bool operator==(const GUID& a, const GUID& b) {
  if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
  for (int i = 0; i < 8; ++i)
    if (a.Data4[i] != b.Data4[i]) return false;
  return true;
}

// The result is unsigned. A signed value packed in the low half has to be cast to SHORT again:
// 0xFFFF comes out as 65535, and only the cast makes it -1.
#define LOWORD(l) (static_cast<WORD>(static_cast<DWORD_PTR>(l) & 0xffff))
#define HIWORD(l) (static_cast<WORD>((static_cast<DWORD_PTR>(l) >> 16) & 0xffff))
#define LOBYTE(w) (static_cast<BYTE>(static_cast<DWORD_PTR>(w) & 0xff))
// Both halves are cut to 16 bits first, otherwise the sign bits of a negative low part would
// overwrite the high part: MAKELONG(-1, 2) is 0x0002FFFF.
#define MAKELONG(a, b) \
  (static_cast<LONG>((static_cast<WORD>(a)) | (static_cast<DWORD>(static_cast<WORD>(b))) << 16))
#define MAKEWPARAM(l, h) (static_cast<WPARAM>(static_cast<DWORD>(MAKELONG(l, h))))
// The step through DWORD stops sign extension on 64-bit machines: MAKELPARAM(0, 0x8000) is
// 0x80000000, with the upper 32 bits clear.
#define MAKELPARAM(l, h) (static_cast<LPARAM>(static_cast<DWORD>(MAKELONG(l, h))))
// Red is in the lowest byte: RGB(1, 2, 3) is 0x00030201. Each part is cut to a byte, so 256 turns
// into 0.
#define RGB(r, g, b) \
  (static_cast<COLORREF>((static_cast<BYTE>(r) | (static_cast<WORD>(static_cast<BYTE>(g)) << 8)) | \
                         ((static_cast<DWORD>(static_cast<BYTE>(b))) << 16)))
#define GetRValue(rgb) (LOBYTE(rgb))
#define GetGValue(rgb) (LOBYTE((static_cast<WORD>(rgb)) >> 8))
#define GetBValue(rgb) (LOBYTE((rgb) >> 16))

// System error codes (GetLastError) used by the system.
#define ERROR_SUCCESS 0L
#define NO_ERROR 0L
#define ERROR_INVALID_FUNCTION 1L
#define ERROR_FILE_NOT_FOUND 2L
#define ERROR_PATH_NOT_FOUND 3L
#define ERROR_ACCESS_DENIED 5L
#define ERROR_INVALID_HANDLE 6L
#define ERROR_NOT_ENOUGH_MEMORY 8L
#define ERROR_BAD_FORMAT 11L
#define ERROR_INVALID_DATA 13L
#define ERROR_NO_MORE_FILES 18L
#define ERROR_WRITE_FAULT 29L
#define ERROR_READ_FAULT 30L
#define ERROR_SHARING_VIOLATION 32L
#define ERROR_HANDLE_EOF 38L
#define ERROR_NOT_SUPPORTED 50L
#define ERROR_FILE_EXISTS 80L
#define ERROR_INVALID_PARAMETER 87L
#define ERROR_INSUFFICIENT_BUFFER 122L
#define ERROR_MOD_NOT_FOUND 126L
#define ERROR_PROC_NOT_FOUND 127L
#define ERROR_BAD_PATHNAME 161L
#define ERROR_ALREADY_EXISTS 183L
#define ERROR_MORE_DATA 234L
#define ERROR_NO_MORE_ITEMS 259L
#define ERROR_NO_UNICODE_TRANSLATION 1113L
#define ERROR_INVALID_WINDOW_HANDLE 1400L
#define ERROR_CLASS_ALREADY_EXISTS 1410L
#define ERROR_TIMEOUT 1460L
#define ERROR_CANCELLED 1223L

// HRESULT values.
#define S_OK (static_cast<HRESULT>(0L))
// A success code that is not S_OK: SUCCEEDED accepts it, a comparison with S_OK does not.
#define S_FALSE (static_cast<HRESULT>(1L))
// With a 64-bit long the literal is positive. The cast makes it a negative 32-bit value
// (-2147467263 here), which FAILED relies on.
#define E_NOTIMPL (static_cast<HRESULT>(0x80004001L))
#define E_NOINTERFACE (static_cast<HRESULT>(0x80004002L))
#define E_POINTER (static_cast<HRESULT>(0x80004003L))
#define E_FAIL (static_cast<HRESULT>(0x80004005L))
#define E_UNEXPECTED (static_cast<HRESULT>(0x8000FFFFL))
#define E_OUTOFMEMORY (static_cast<HRESULT>(0x8007000EL))
// The low 16 bits carry a system error code: 0x57 is 87, ERROR_INVALID_PARAMETER.
#define E_INVALIDARG (static_cast<HRESULT>(0x80070057L))
// Only the sign counts, so a plain system error such as 5 passes as success; do not test
// GetLastError values with this.
#define SUCCEEDED(hr) ((static_cast<HRESULT>(hr)) >= 0)
#define FAILED(hr) ((static_cast<HRESULT>(hr)) < 0)

// Code pages.
#define CP_ACP 0
#define CP_OEMCP 1
#define CP_GBK 936
#define CP_UTF8 65001
