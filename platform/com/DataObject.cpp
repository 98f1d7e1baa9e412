// STGMEDIUM release and the file-list data object.
#include <atomic>

#include "platform/clipboard.h"
#include "platform/codepage.h"
#include "platform/dataobject.h"
#include "platform/dropfiles.h"
#include "platform/globalmemory.h"

// A medium with pUnkForRelease is freed by that object alone; only without one is the memory or
// file name freed here. The reset at the end means a second call finds nothing left to free.
void ReleaseStgMedium(LPSTGMEDIUM medium) {
  if (!medium) return;
  if (medium->pUnkForRelease) {
    medium->pUnkForRelease->Release();
  } else if (medium->tymed == TYMED_HGLOBAL && medium->hGlobal) {
    GlobalFree(medium->hGlobal);
  } else if (medium->tymed == TYMED_FILE && medium->lpszFileName) {
    CoTaskMemFree(medium->lpszFileName);
  }
  medium->tymed = TYMED_NULL;
  medium->hGlobal = nullptr;
  medium->pUnkForRelease = nullptr;
}

namespace {

// Offers the paths in a single form, CF_HDROP in global memory. It starts with one reference,
// which belongs to the creator, and deletes itself when the last one is released.
class FileListDataObject final : public IDataObject {
 public:
  explicit FileListDataObject(const std::vector<std::wstring>& paths) {
    for (const auto& path : paths) paths_.push_back(WideToUtf8(path));
  }
  virtual ~FileListDataObject() = default;

  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IDataObject)) return E_NOINTERFACE;
    *object = static_cast<IDataObject*>(this);
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++references_; }
  ULONG Release() override {
    // The count is kept in a local because references_ no longer exists after the delete.
    ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

  // Every call builds a new drop block. As pUnkForRelease is null, the receiver owns that block
  // and ReleaseStgMedium frees it with GlobalFree.
  HRESULT GetData(FORMATETC* format, STGMEDIUM* medium) override {
    if (!medium) return E_POINTER;
    HRESULT offered = QueryGetData(format);
    if (FAILED(offered)) return offered;
    HDROP drop = CreateDropFiles(paths_, POINT{});
    if (!drop) return E_OUTOFMEMORY;
    medium->tymed = TYMED_HGLOBAL;
    medium->hGlobal = reinterpret_cast<HGLOBAL>(drop);
    medium->pUnkForRelease = nullptr;
    return S_OK;
  }
  HRESULT GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
  // Also the gate for GetData, so both accept the same requests. tymed is a bit mask: a request
  // that lists TYMED_HGLOBAL among other media passes. Only the content aspect with index -1 is
  // offered.
  HRESULT QueryGetData(FORMATETC* format) override {
    if (!format) return E_POINTER;
    if (format->cfFormat != CF_HDROP) return DV_E_FORMATETC;
    if (!(format->tymed & TYMED_HGLOBAL)) return DV_E_TYMED;
    if (format->dwAspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
    if (format->lindex != -1) return DV_E_LINDEX;
    return S_OK;
  }
  HRESULT GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) override {
    if (out) out->ptd = nullptr;
    return DATA_S_SAMEFORMATETC;
  }
  HRESULT SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
  HRESULT EnumFormatEtc(DWORD, IEnumFORMATETC** enumerator) override {
    // Cleared so that a caller who ignores the error does not use a stale pointer.
    if (enumerator) *enumerator = nullptr;
    return E_NOTIMPL;
  }
  HRESULT DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return OLE_E_ADVISENOTSUPPORTED; }
  HRESULT DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
  HRESULT EnumDAdvise(IEnumSTATDATA** enumerator) override {
    if (enumerator) *enumerator = nullptr;
    return OLE_E_ADVISENOTSUPPORTED;
  }

 private:
  std::atomic<ULONG> references_{1};
  std::vector<std::string> paths_;
};

}  // namespace

// The caller receives the object's first reference and must release it.
IDataObject* CreateFileListDataObject(const std::vector<std::wstring>& paths) {
  return new FileListDataObject(paths);
}
