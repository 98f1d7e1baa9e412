// The COM layer: IUnknown and class factories, the HRESULT values and helpers,
// GUIDs and their text form, per-thread initialisation and task memory. Objects are
// plain C++ classes deriving from the interfaces; there is no marshalling and no
// registry-driven activation here: an in-process server is loaded as a library and
// asked for its class objects directly.
#pragma once

#include "platform/wintypes.h"

// ---- HRESULT helpers and values ------------------------------------------------------
#define SEVERITY_SUCCESS 0
#define SEVERITY_ERROR 1
#define FACILITY_NULL 0
#define FACILITY_ITF 4
#define FACILITY_WIN32 7
#define MAKE_HRESULT(severity, facility, code)                                        \
  (static_cast<HRESULT>((static_cast<ULONG>(severity) << 31) |                        \
                        (static_cast<ULONG>(facility) << 16) | static_cast<ULONG>(code)))
#define HRESULT_CODE(hr) ((hr) & 0xFFFF)
#define HRESULT_FACILITY(hr) (((hr) >> 16) & 0x1FFF)
#define SCODE_CODE(sc) ((sc) & 0xFFFF)
inline HRESULT HRESULT_FROM_WIN32(long error) {
  return error <= 0 ? static_cast<HRESULT>(error)
                    : static_cast<HRESULT>((static_cast<ULONG>(error) & 0x0000FFFF) | (FACILITY_WIN32 << 16) |
                                           0x80000000u);
}
#define NOERROR 0
#define E_ABORT (static_cast<HRESULT>(0x80004004L))
#define E_ACCESSDENIED (static_cast<HRESULT>(0x80070005L))
#define E_HANDLE (static_cast<HRESULT>(0x80070006L))
#define CLASS_E_NOAGGREGATION (static_cast<HRESULT>(0x80040110L))
#define CLASS_E_CLASSNOTAVAILABLE (static_cast<HRESULT>(0x80040111L))
#define REGDB_E_CLASSNOTREG (static_cast<HRESULT>(0x80040154L))
#define CO_E_NOTINITIALIZED (static_cast<HRESULT>(0x800401F0L))
#define CO_E_CLASSSTRING (static_cast<HRESULT>(0x800401F3L))
#define RPC_E_CHANGED_MODE (static_cast<HRESULT>(0x80010106L))
#define SELFREG_E_CLASS (static_cast<HRESULT>(0x80040201L))

// A system error code that the shell-launch paths meet.
#ifndef ERROR_ELEVATION_REQUIRED
#define ERROR_ELEVATION_REQUIRED 740L
#endif

// ---- GUIDs ----------------------------------------------------------------------------
using OLECHAR = wchar_t;
using LPOLESTR = OLECHAR*;
using LPCOLESTR = const OLECHAR*;
using LPCLSID = CLSID*;
using LPIID = IID*;

inline bool IsEqualGUID(REFGUID a, REFGUID b) { return a == b; }
inline bool IsEqualIID(REFIID a, REFIID b) { return a == b; }
inline bool IsEqualCLSID(REFCLSID a, REFCLSID b) { return a == b; }

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" in upper case; returns the characters
// written with the terminator (39), or 0 when the buffer holds fewer.
int StringFromGUID2(REFGUID guid, LPOLESTR buffer, int bufferLength);
// Parses the braced form (hex digits of either case); CO_E_CLASSSTRING otherwise.
HRESULT CLSIDFromString(LPCOLESTR text, LPCLSID clsid);
// The same for interface ids; E_INVALIDARG for text of the wrong form.
HRESULT IIDFromString(LPCOLESTR text, LPIID iid);
// A new random (version 4) GUID.
HRESULT CoCreateGuid(GUID* guid);

// ---- initialisation and task memory ---------------------------------------------------
#define COINIT_MULTITHREADED 0x0
#define COINIT_APARTMENTTHREADED 0x2
#define COINIT_DISABLE_OLE1DDE 0x4

// Counted per thread, as on Windows: the first call gives S_OK, each further call
// S_FALSE (and still needs its CoUninitialize); asking for the other threading
// model on an initialised thread gives RPC_E_CHANGED_MODE and counts nothing.
HRESULT CoInitializeEx(LPVOID reserved, DWORD flags);
inline HRESULT CoInitialize(LPVOID reserved) { return CoInitializeEx(reserved, COINIT_APARTMENTTHREADED); }
void CoUninitialize();
// True while the calling thread is initialised (for tests and assertions).
bool IsComInitializedOnThisThread();

LPVOID CoTaskMemAlloc(SIZE_T bytes);
LPVOID CoTaskMemRealloc(LPVOID block, SIZE_T bytes);
void CoTaskMemFree(LPVOID block);

// ---- IUnknown and class factories -----------------------------------------------------
#define STDMETHODCALLTYPE
#define STDAPI extern "C" HRESULT

inline constexpr IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
inline constexpr IID IID_IClassFactory = {0x00000001, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

struct IUnknown {
  virtual HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) = 0;
  virtual ULONG STDMETHODCALLTYPE AddRef() = 0;
  virtual ULONG STDMETHODCALLTYPE Release() = 0;

 protected:
  ~IUnknown() = default;  // objects go away through Release, never through delete
};
using LPUNKNOWN = IUnknown*;

struct IClassFactory : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** object) = 0;
  virtual HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) = 0;

 protected:
  ~IClassFactory() = default;
};
using LPCLASSFACTORY = IClassFactory*;

// The entry points an in-process server exports, as their function types, for a
// host that loads the library and looks them up by name.
using DllGetClassObjectFunction = HRESULT (*)(REFCLSID clsid, REFIID iid, LPVOID* object);
using DllCanUnloadNowFunction = HRESULT (*)();
using DllRegisterServerFunction = HRESULT (*)();
using DllUnregisterServerFunction = HRESULT (*)();
using DllInstallFunction = HRESULT (*)(BOOL install, LPCWSTR commandLine);
