// A context-menu extension as a file manager drives it: its library loaded by path,
// one object per context menu made through the class factory, the selection handed
// over as a file list, the item asked for and chosen.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/gdi.h"
#include "platform/shellext.h"

// What the extension put in a context menu: its first item's text, and whether its
// picture was saved.
struct OfferedItem {
  std::wstring text;
  bool pictureSaved = false;
};

class ExtensionLibrary {
 public:
  // Loads the library and looks up its exports; null (and *error) when it cannot.
  static std::unique_ptr<ExtensionLibrary> Load(const std::wstring& path, std::wstring* error);
  // Unloads the library only when it says no object of its own is alive.
  ~ExtensionLibrary();

  HRESULT Register() const;
  HRESULT Unregister() const;
  // The item the extension offers for the selection; nothing when it adds none. The
  // item's picture belongs to the object, so it is saved (as PNG) while that lives.
  std::optional<OfferedItem> QueryItem(REFCLSID classId, const std::vector<std::wstring>& selection,
                                       const std::wstring& picturePng) const;
  // Chooses the extension's item for the selection, as a click on it does. S_FALSE
  // when the extension offers no item for it.
  HRESULT InvokeItem(REFCLSID classId, const std::vector<std::wstring>& selection) const;

 private:
  ExtensionLibrary() = default;
  // Makes one object, hands it the selection and lets it fill a new menu; `use`
  // runs while both are alive, with the number of items the extension added.
  HRESULT WithFilledMenu(REFCLSID classId, const std::vector<std::wstring>& selection,
                         const std::function<HRESULT(IContextMenu*, HMENU, UINT added)>& use) const;

  HMODULE module_ = nullptr;
  DllGetClassObjectFunction getClassObject_ = nullptr;
  DllCanUnloadNowFunction canUnloadNow_ = nullptr;
  DllRegisterServerFunction registerServer_ = nullptr;
  DllUnregisterServerFunction unregisterServer_ = nullptr;
};
