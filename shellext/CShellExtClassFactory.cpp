#include "CShellExtClassFactory.h"

#include <new>

#include "CShellExt.h"
#include "ShellExtModule.h"

CShellExtClassFactory::CShellExtClassFactory() { AddLiveObject(); }
CShellExtClassFactory::~CShellExtClassFactory() { RemoveLiveObject(); }

HRESULT CShellExtClassFactory::QueryInterface(REFIID iid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IClassFactory)) return E_NOINTERFACE;
  *object = static_cast<IClassFactory*>(this);
  AddRef();
  return S_OK;
}

ULONG CShellExtClassFactory::AddRef() { return ++referenceCount_; }

ULONG CShellExtClassFactory::Release() {
  ULONG left = --referenceCount_;
  if (left == 0) delete this;
  return left;
}

HRESULT CShellExtClassFactory::CreateInstance(IUnknown* outer, REFIID iid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (outer) return CLASS_E_NOAGGREGATION;
  auto* extension = new (std::nothrow) CShellExt();
  if (!extension) return E_OUTOFMEMORY;
  // Held across the query, so that an interface we do not offer frees the object
  // instead of leaving it alive (and the library pinned) with no reference.
  extension->AddRef();
  HRESULT result = extension->QueryInterface(iid, object);
  extension->Release();
  return result;
}

HRESULT CShellExtClassFactory::LockServer(BOOL) { return S_OK; }
