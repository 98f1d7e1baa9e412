// The library's entry points, found by name by whoever hosts the extension.
#include <new>

#include "CShellExtClassFactory.h"
#include "Registration.h"
#include "ShellExtModule.h"

extern "C" {

ZROCR_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, LPVOID* object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (!IsEqualCLSID(clsid, CLSID_ShellExtension)) return CLASS_E_CLASSNOTAVAILABLE;
  auto* factory = new (std::nothrow) CShellExtClassFactory();
  if (!factory) return E_OUTOFMEMORY;
  // Held across the query, so that an interface we do not offer frees the factory
  // instead of leaving it alive (and the library pinned) with no reference.
  factory->AddRef();
  HRESULT result = factory->QueryInterface(iid, object);
  factory->Release();
  return result;
}

ZROCR_EXPORT HRESULT DllCanUnloadNow() { return LiveObjectCount() == 0 ? S_OK : S_FALSE; }

ZROCR_EXPORT HRESULT DllRegisterServer() { return RegisterShellExtension(); }

ZROCR_EXPORT HRESULT DllUnregisterServer() { return UnregisterShellExtension(); }

ZROCR_EXPORT HRESULT DllInstall(BOOL install, LPCWSTR) { return install ? S_OK : E_NOTIMPL; }

}  // extern "C"
