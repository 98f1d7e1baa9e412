/*
 * Loads a context-menu extension's library and drives its COM objects through one menu at a time.
 * QueryItem and InvokeItem both go through WithFilledMenu, which makes the object, gives it the
 * selection, fills a popup menu and passes both to a callback. Only the module and its entry
 * points are kept between calls, so each call starts with a new object. Objects have to be
 * released before the library goes, as their code lives in it.
 */
#include "ExtensionLibrary.h"

#include "platform/codepage.h"
#include "platform/dataobject.h"
#include "platform/menu.h"
#include "platform/module.h"
#include "platform/window.h"

namespace {

constexpr UINT kFirstCommand = 1;
constexpr UINT kLastCommand = 0x7FFF;

// Releases a COM interface when it leaves scope.
template <typename Interface>
struct Held {
  Interface* pointer = nullptr;
  ~Held() {
    if (pointer) pointer->Release();
  }
  // For an empty holder only: a pointer already held would be overwritten without its Release.
  void** Out() { return reinterpret_cast<void**>(&pointer); }
};

}  // namespace

std::unique_ptr<ExtensionLibrary> ExtensionLibrary::Load(const std::wstring& path, std::wstring* error) {
  std::unique_ptr<ExtensionLibrary> library(new ExtensionLibrary());
  library->module_ = LoadLibraryW(path.c_str());
  if (!library->module_) {
    *error = L"cannot load " + path;
    return nullptr;
  }
  auto find = [&](const char* name) { return GetProcAddress(library->module_, name); };
  library->getClassObject_ = reinterpret_cast<DllGetClassObjectFunction>(find("DllGetClassObject"));
  library->canUnloadNow_ = reinterpret_cast<DllCanUnloadNowFunction>(find("DllCanUnloadNow"));
  library->registerServer_ = reinterpret_cast<DllRegisterServerFunction>(find("DllRegisterServer"));
  library->unregisterServer_ = reinterpret_cast<DllUnregisterServerFunction>(find("DllUnregisterServer"));
  if (!library->getClassObject_ || !library->canUnloadNow_ || !library->registerServer_ ||
      !library->unregisterServer_) {
    *error = path + L" is not a context-menu extension (an entry point is missing)";
    return nullptr;
  }
  return library;
}

ExtensionLibrary::~ExtensionLibrary() {
  // With a module loaded, canUnloadNow_ is null only when Load gave up on a missing export; no
  // object was made then, so the library is freed without asking.
  if (module_ && (!canUnloadNow_ || canUnloadNow_() == S_OK)) FreeLibrary(module_);
}

HRESULT ExtensionLibrary::Register() const { return registerServer_(); }

HRESULT ExtensionLibrary::Unregister() const { return unregisterServer_(); }

HRESULT ExtensionLibrary::WithFilledMenu(REFCLSID classId, const std::vector<std::wstring>& selection,
                                         const std::function<HRESULT(IContextMenu*, HMENU, UINT)>& use) const {
  Held<IClassFactory> factory;
  HRESULT result = getClassObject_(classId, IID_IClassFactory, factory.Out());
  if (FAILED(result)) return result;
  Held<IContextMenu> menu;
  result = factory.pointer->CreateInstance(nullptr, IID_IContextMenu, menu.Out());
  if (FAILED(result)) return result;
  Held<IShellExtInit> init;
  result = menu.pointer->QueryInterface(IID_IShellExtInit, init.Out());
  if (FAILED(result)) return result;
  IDataObject* data = CreateFileListDataObject(selection);
  if (!data) return E_OUTOFMEMORY;
  result = init.pointer->Initialize(nullptr, data, nullptr);
  // The extension holds a reference of its own if it keeps the selection, so ours can go at once.
  data->Release();
  if (FAILED(result)) return result;

  HMENU popup = CreatePopupMenu();
  if (!popup) return E_OUTOFMEMORY;
  result = menu.pointer->QueryContextMenu(popup, 0, kFirstCommand, kLastCommand, CMF_NORMAL);
  // On success the code part of QueryContextMenu's result is the highest command offset used plus
  // one: a single item at offset 0 gives 1, no item gives 0. The callback's result then takes its
  // place.
  if (SUCCEEDED(result)) result = use(menu.pointer, popup, HRESULT_CODE(result));
  DestroyMenu(popup);
  return result;
}

std::optional<OfferedItem> ExtensionLibrary::QueryItem(REFCLSID classId, const std::vector<std::wstring>& selection,
                                                       const std::wstring& picturePng) const {
  std::optional<OfferedItem> offered;
  // The result is dropped: when a step fails or no item was added, offered has not been set and
  // the caller gets nothing.
  WithFilledMenu(classId, selection, [&](IContextMenu*, HMENU popup, UINT added) {
    if (added == 0) return S_FALSE;
    wchar_t text[256] = {};
    MENUITEMINFOW info;
    info.fMask = MIIM_STRING | MIIM_BITMAP;
    info.dwTypeData = text;
    info.cch = static_cast<UINT>(std::size(text));
    if (!GetMenuItemInfoW(popup, 0, TRUE, &info)) return E_FAIL;
    OfferedItem item;
    item.text = text;
    // HBMMENU_CALLBACK is a marker for a picture drawn by the menu's owner, not a bitmap that
    // could be saved.
    item.pictureSaved = info.hbmpItem && info.hbmpItem != HBMMENU_CALLBACK && !picturePng.empty() &&
                        SaveBitmapImage(info.hbmpItem, WideToUtf8(picturePng).c_str());
    offered = item;
    return S_OK;
  });
  return offered;
}

HRESULT ExtensionLibrary::InvokeItem(REFCLSID classId, const std::vector<std::wstring>& selection) const {
  return WithFilledMenu(classId, selection, [&](IContextMenu* menu, HMENU, UINT added) {
    // S_FALSE passes SUCCEEDED, so a caller that must know whether an item was there has to
    // compare with S_FALSE itself.
    if (added == 0) return S_FALSE;
    CMINVOKECOMMANDINFO invoke;
    // The verb is the item's offset from the first command id: the first item is 0.
    invoke.lpVerb = reinterpret_cast<LPCSTR>(static_cast<ULONG_PTR>(0));
    invoke.nShow = SW_SHOWNORMAL;
    return menu->InvokeCommand(&invoke);
  });
}
