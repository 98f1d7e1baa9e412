// Data objects: the IDataObject interface with FORMATETC and STGMEDIUM, as far as
// the system hands data over through them (file lists as CF_HDROP in global
// memory), and a small data object built from a list of paths, the selection a
// file manager gives a context-menu handler.
#pragma once

#include <string>
#include <vector>

#include "platform/com.h"

using CLIPFORMAT = WORD;

#define DVASPECT_CONTENT 1
#define DVASPECT_THUMBNAIL 2
#define DVASPECT_ICON 4
#define DVASPECT_DOCPRINT 8

#define TYMED_NULL 0
#define TYMED_HGLOBAL 1
#define TYMED_FILE 2
#define TYMED_ISTREAM 4
#define TYMED_ISTORAGE 8
#define TYMED_GDI 16

#define DV_E_FORMATETC (static_cast<HRESULT>(0x80040064L))
#define DV_E_LINDEX (static_cast<HRESULT>(0x80040068L))
#define DV_E_TYMED (static_cast<HRESULT>(0x80040069L))
#define DV_E_DVASPECT (static_cast<HRESULT>(0x8004006BL))
#define OLE_E_ADVISENOTSUPPORTED (static_cast<HRESULT>(0x80040003L))
#define DATA_S_SAMEFORMATETC (static_cast<HRESULT>(0x00040130L))

struct DVTARGETDEVICE;
struct IEnumFORMATETC;
struct IAdviseSink;
struct IEnumSTATDATA;

struct FORMATETC {
  CLIPFORMAT cfFormat = 0;
  DVTARGETDEVICE* ptd = nullptr;
  DWORD dwAspect = DVASPECT_CONTENT;
  LONG lindex = -1;
  DWORD tymed = TYMED_NULL;
};
using LPFORMATETC = FORMATETC*;

struct STGMEDIUM {
  DWORD tymed = TYMED_NULL;
  union {
    HBITMAP hBitmap;
    HGLOBAL hGlobal;
    LPOLESTR lpszFileName;
    void* pstm;   // IStream*, not used here
    void* pstg;   // IStorage*, not used here
  };
  IUnknown* pUnkForRelease = nullptr;
  STGMEDIUM() : hGlobal(nullptr) {}
};
using LPSTGMEDIUM = STGMEDIUM*;

// Frees what the medium holds (through pUnkForRelease when it names an owner) and
// leaves it empty (TYMED_NULL).
void ReleaseStgMedium(LPSTGMEDIUM medium);

inline constexpr IID IID_IDataObject = {0x0000010E, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

struct IDataObject : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE GetData(FORMATETC* format, STGMEDIUM* medium) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC* format, STGMEDIUM* medium) = 0;
  virtual HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* format) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC* in, FORMATETC* out) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetData(FORMATETC* format, STGMEDIUM* medium, BOOL release) = 0;
  virtual HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD direction, IEnumFORMATETC** enumerator) = 0;
  virtual HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC* format, DWORD flags, IAdviseSink* sink,
                                            DWORD* connection) = 0;
  virtual HRESULT STDMETHODCALLTYPE DUnadvise(DWORD connection) = 0;
  virtual HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA** enumerator) = 0;

 protected:
  ~IDataObject() = default;
};
using LPDATAOBJECT = IDataObject*;

// A data object that offers the paths as CF_HDROP in global memory (TYMED_HGLOBAL,
// DVASPECT_CONTENT), a fresh block for each GetData that the caller releases with
// ReleaseStgMedium. Starts with one reference, which the caller owns. Other formats
// give DV_E_FORMATETC; the object takes no data (SetData gives E_NOTIMPL).
IDataObject* CreateFileListDataObject(const std::vector<std::wstring>& paths);
