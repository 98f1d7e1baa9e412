// The class object the host asks for through DllGetClassObject: it makes one
// CShellExt per context menu.
#pragma once

#include "platform/com.h"

class CShellExtClassFactory final : public IClassFactory {
 public:
  CShellExtClassFactory();
  virtual ~CShellExtClassFactory();

  HRESULT QueryInterface(REFIID iid, void** object) override;
  ULONG AddRef() override;
  ULONG Release() override;
  HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** object) override;
  HRESULT LockServer(BOOL lock) override;

 private:
  ULONG referenceCount_ = 0;
};
