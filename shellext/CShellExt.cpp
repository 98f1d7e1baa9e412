// The extension object's life, the selection and the menu item.
#include "CShellExt.h"

#include <algorithm>
#include <cwctype>
#include <string_view>

#include "MenuIcon.h"
#include "SettingsValues.h"
#include "ShellExtModule.h"
#include "platform/clipboard.h"
#include "platform/dropfiles.h"
#include "platform/globalmemory.h"
#include "platform/gdi.h"
#include "platform/icon.h"
#include "platform/menu.h"
#include "platform/osversion.h"
#include "platform/ownerdraw.h"
#include "platform/paths.h"

namespace {

constexpr const wchar_t* kDefaultTitle = L"启动VelmoraOCR文字识别";
constexpr size_t kTitleCharacters = 64;
constexpr size_t kCustomIconCharacters = 130;

// The first item's extensions that get the menu item; "" is no extension at all
// (folders and extension-less files), the only one offered.
constexpr std::wstring_view kAcceptedExtensions[] = {L""};

// Initialize and FetchSelection both ask for this format. TYMED_HGLOBAL is what lets them use the
// medium's hGlobal as an HDROP, and lindex -1 asks for the whole content.
FORMATETC DropFormat() {
  FORMATETC format;
  format.cfFormat = CF_HDROP;
  format.ptd = nullptr;
  format.dwAspect = DVASPECT_CONTENT;
  format.lindex = -1;
  format.tymed = TYMED_HGLOBAL;
  return format;
}

std::wstring DropItem(HDROP drop, UINT index) {
  // The first call returns the length without the closing null, the second the number of
  // characters copied. For a path of 7 characters the buffer holds 8 and is cut back to 7.
  UINT length = DragQueryFileW(drop, index, nullptr, 0);
  std::wstring item(length + 1, L'\0');
  item.resize(DragQueryFileW(drop, index, item.data(), length + 1));
  return item;
}

// Entries in kAcceptedExtensions must be lower case, as the first item's extension is compared in
// this form.
std::wstring LowerCase(std::wstring text) {
  std::transform(text.begin(), text.end(), text.begin(), [](wchar_t c) { return std::towlower(c); });
  return text;
}

int ReadOsVersion() {
  OSVERSIONINFOW version;
  // 0 counts as older than 0x600 in UsesBufferedPaint, so a failed query selects owner drawing.
  if (!GetVersionExW(&version)) return 0;
  return static_cast<int>(version.dwMajorVersion * 256 + version.dwMinorVersion);
}

}  // namespace

CShellExt::CShellExt() {
  AddLiveObject();
  osVersion_ = ReadOsVersion();
  ReadSettings();
}

CShellExt::~CShellExt() {
  if (dataObject_) dataObject_->Release();
  ReleaseSelection();
  if (menuBitmap_) DeleteObject(menuBitmap_);
  // Last, so that the module still counts the object while its handles are being released.
  RemoveLiveObject();
}

// With no settings key the members keep their initial values. With a key, a missing Title gives
// kDefaultTitle, while a missing ShowIcon or CustomIcon leaves its member alone.
void CShellExt::ReadSettings() {
  HKEY key = OpenSettingsKey();
  if (!key) return;
  title_ = ReadTextSetting(key, L"Title", kTitleCharacters).value_or(kDefaultTitle);
  if (auto show = ReadNumberSetting(key, L"ShowIcon")) showIcon_ = *show != 0;
  if (auto icon = ReadTextSetting(key, L"CustomIcon", kCustomIconCharacters)) {
    hasCustomIcon_ = true;
    customIcon_ = *icon;
  }
  RegCloseKey(key);
}

HRESULT CShellExt::QueryInterface(REFIID iid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  // COM requires the same pointer for every IUnknown query, so that one always goes through the
  // IShellExtInit base. IContextMenu3 derives from the two older menu interfaces, so one cast
  // serves all three.
  if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IShellExtInit)) {
    *object = static_cast<IShellExtInit*>(this);
  } else if (IsEqualIID(iid, IID_IContextMenu) || IsEqualIID(iid, IID_IContextMenu2) ||
             IsEqualIID(iid, IID_IContextMenu3)) {
    *object = static_cast<IContextMenu3*>(this);
  } else {
    return E_NOINTERFACE;
  }
  AddRef();
  return S_OK;
}

ULONG CShellExt::AddRef() { return ++referenceCount_; }

ULONG CShellExt::Release() {
  // Kept in a local because the members are gone after the delete.
  ULONG left = --referenceCount_;
  if (left == 0) delete this;
  return left;
}

HRESULT CShellExt::Initialize(PCIDLIST_ABSOLUTE, IDataObject* dataObject, HKEY) {
  if (dataObject_) {
    dataObject_->Release();
    dataObject_ = nullptr;
  }
  if (!dataObject) return S_OK;
  dataObject_ = dataObject;
  dataObject_->AddRef();

  FORMATETC format = DropFormat();
  STGMEDIUM medium;
  if (FAILED(dataObject_->GetData(&format, &medium))) return E_INVALIDARG;
  if (!GlobalLock(medium.hGlobal)) {
    ReleaseStgMedium(&medium);
    return E_INVALIDARG;
  }
  // The drop functions take the block's handle, not its locked address.
  auto drop = static_cast<HDROP>(medium.hGlobal);
  HRESULT result = E_INVALIDARG;
  if (DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0) > 0) {
    firstItem_ = DropItem(drop, 0);
    firstExtension_ = LowerCase(PathExtension(firstItem_));
    result = S_OK;
  }
  // The unlock comes before the release, which frees the block; firstItem_ and firstExtension_ are
  // copies and outlive it.
  GlobalUnlock(medium.hGlobal);
  ReleaseStgMedium(&medium);
  return result;
}

// Unlike Initialize, this keeps the medium, because SelectedItems reads the paths from it later.
bool CShellExt::FetchSelection() {
  ReleaseSelection();
  if (!dataObject_) return false;
  FORMATETC format = DropFormat();
  if (FAILED(dataObject_->GetData(&format, &selection_))) return false;
  itemCount_ = DragQueryFileW(static_cast<HDROP>(selection_.hGlobal), 0xFFFFFFFF, nullptr, 0);
  return true;
}

void CShellExt::ReleaseSelection() {
  if (selection_.tymed != TYMED_NULL) ReleaseStgMedium(&selection_);
  itemCount_ = 0;
}

std::vector<std::wstring> CShellExt::SelectedItems() const {
  std::vector<std::wstring> items;
  if (selection_.tymed == TYMED_NULL) return items;
  auto drop = static_cast<HDROP>(selection_.hGlobal);
  for (UINT index = 0; index < itemCount_; ++index) items.push_back(DropItem(drop, index));
  return items;
}

HRESULT CShellExt::QueryContextMenu(HMENU menu, UINT indexMenu, UINT idCmdFirst, UINT, UINT) {
  FetchSelection();
  // The choice rests on firstExtension_, which Initialize sets, and not on the selection just
  // fetched.
  bool accepted = std::find(std::begin(kAcceptedExtensions), std::end(kAcceptedExtensions), firstExtension_) !=
                  std::end(kAcceptedExtensions);
  if (!accepted) return MAKE_HRESULT(SEVERITY_SUCCESS, 0, 0);
  if (!InsertMenuW(menu, indexMenu, MF_BYPOSITION, idCmdFirst, title_.c_str()))
    return MAKE_HRESULT(SEVERITY_SUCCESS, 0, 0);
  if (showIcon_) SetMenuItemIcon(menu, indexMenu);
  // The code is the number of command ids used: 1 means idCmdFirst alone, which InvokeCommand sees
  // as offset 0.
  return MAKE_HRESULT(SEVERITY_SUCCESS, 0, 1);
}

void CShellExt::SetMenuItemIcon(HMENU menu, UINT position) {
  MENUITEMINFOW item;
  item.fMask = MIIM_BITMAP;
  if (!UsesBufferedPaint()) {
    // Older systems draw the icon through the owner-draw messages.
    item.hbmpItem = HBMMENU_CALLBACK;
    SetMenuItemInfoW(menu, position, TRUE, &item);
    return;
  }
  int width = GetMenuCheckMarkWidth(), height = GetMenuCheckMarkHeight();
  HICON icon = nullptr;
  HBITMAP bitmap = nullptr;
  if (FAILED(LoadMenuIcon(width, height, &icon)) || FAILED(IconToMenuBitmap(icon, width, height, &bitmap))) return;
  // The menu does not own its item bitmap, so the object keeps the handle until the next icon or
  // its destructor.
  if (menuBitmap_) DeleteObject(menuBitmap_);
  menuBitmap_ = bitmap;
  item.hbmpItem = bitmap;
  SetMenuItemInfoW(menu, position, TRUE, &item);
  MENUINFO info;
  info.fMask = MIM_STYLE;
  // Bitmaps share the check-mark column instead of getting one of their own.
  info.dwStyle = MNS_CHECKORBMP;
  SetMenuInfo(menu, &info);
}

// 0x600 is 6 * 256 + 0, version 6.0: 5.1 gives 0x501 and takes the owner-draw path, 10.0 gives
// 0xA00 and passes.
bool CShellExt::UsesBufferedPaint() const { return osVersion_ >= 0x600; }

HRESULT CShellExt::InvokeCommand(CMINVOKECOMMANDINFO* info) {
  // Only the command offset 0 is ours; a text verb is a pointer, never 0.
  if (!info || info->lpVerb != nullptr) return E_INVALIDARG;
  return LaunchMainProgram(info->nShow);
}

HRESULT CShellExt::GetCommandString(UINT_PTR, UINT type, UINT*, CHAR* name, UINT nameLength) {
  if (type != GCS_HELPTEXTA && type != GCS_HELPTEXTW) return E_NOTIMPL;
  // Help text is answered with an empty string. The length counts characters of the requested
  // kind, so 1 is enough for the wide null as well.
  if (name && nameLength > 0) {
    if (type == GCS_HELPTEXTW)
      reinterpret_cast<wchar_t*>(name)[0] = 0;
    else
      name[0] = 0;
  }
  return S_OK;
}

HRESULT CShellExt::HandleMenuMsg(UINT message, WPARAM wParam, LPARAM lParam) {
  return HandleMenuMsg2(message, wParam, lParam, nullptr);
}

HRESULT CShellExt::HandleMenuMsg2(UINT message, WPARAM, LPARAM lParam, LRESULT* result) {
  bool handled = false;
  if (message == WM_MEASUREITEM) {
    auto* measure = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
    if (measure) {
      handled = true;
      if (showIcon_) {
        measure->itemWidth = 0;
        // At least the check-mark height: 12 with a mark of 15 becomes 15, while 20 stays 20.
        measure->itemHeight = std::max<UINT>(measure->itemHeight, static_cast<UINT>(GetMenuCheckMarkHeight()));
      }
    }
  } else if (message == WM_DRAWITEM) {
    auto* draw = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
    // WM_DRAWITEM is also sent for controls, and only menu items are drawn here.
    if (draw && draw->CtlType == ODT_MENU) {
      handled = true;
      HICON icon = nullptr;
      if (showIcon_ && SUCCEEDED(LoadMenuIcon(GetMenuCheckMarkWidth(), GetMenuCheckMarkHeight(), &icon))) {
        DrawIconEx(draw->hDC, 2, 2, icon, GetMenuCheckMarkWidth(), GetMenuCheckMarkHeight(), 0, nullptr, DI_NORMAL);
        DestroyIcon(icon);
      }
    }
  }
  // S_OK is returned for unhandled messages too; only TRUE in result tells the caller that one was
  // handled.
  if (handled && result) *result = TRUE;
  return S_OK;
}
