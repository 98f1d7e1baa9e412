// Menus as item lists. They are shown only through TrackPopupMenu, which hands the
// items to the dialog seam.
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "WindowSystem.h"
#include "platform/dialogs.h"
#include "platform/lasterror.h"
#include "platform/menu.h"

namespace window_system {
// Keeps menus in a process-wide table that maps handles to item lists, and lets callers build,
// query, change and show them. The public functions lock menusMutex, find the menu by its handle
// and turn a position or command id into an index through IndexOf. Submenus are held only as
// handles inside items; DestroyMenu and DeleteMenu destroy them along with the item, while
// RemoveMenu leaves them alive. TrackPopupMenu copies the items into a dialog request and reports
// the choice as a return value or a WM_COMMAND. The mutex is not recursive, so it must be released
// before calling another function that locks it or sending a message.
DialogAnswer AskDialog(const DialogRequest& request);
}

using namespace window_system;

namespace {

// MakeItem fills either id or submenu and leaves the other at zero. The submenu and bitmap are
// plain handles, so erasing an item frees neither of them.
struct MenuItem {
  UINT id = 0;
  UINT flags = 0;  // MF_ type and state bits
  std::wstring text;
  HMENU submenu = nullptr;
  HBITMAP bitmap = nullptr;
  ULONG_PTR data = 0;
};

struct Menu {
  std::vector<MenuItem> items;
  DWORD style = 0;
};

// Guards the table, the menus in it and the handle counter in NewMenu.
std::mutex menusMutex;
// Allocated once and never freed, so the map still exists for code that runs during static
// destruction.
std::map<HMENU, std::unique_ptr<Menu>>& Menus() {
  static auto* menus = new std::map<HMENU, std::unique_ptr<Menu>>();
  return *menus;
}

// The caller must hold menusMutex for as long as it uses the pointer, because DestroyMenu frees
// the Menu under that lock.
Menu* FindMenu(HMENU handle) {
  auto it = Menus().find(handle);
  return it == Menus().end() ? nullptr : it->second.get();
}

// The index of an item by position or by command id, -1 when there is none.
int IndexOf(Menu* menu, UINT item, bool byPosition) {
  // Accepting null lets callers pass on the result of FindMenu unchecked: -1 then stands for a
  // missing menu as well as a missing item, and must be tested before the menu is used.
  if (!menu) return -1;
  // With 3 items, positions 0 to 2 are valid. A negative position cast to UINT becomes a huge
  // number and gives -1 as well.
  if (byPosition) return item < menu->items.size() ? static_cast<int>(item) : -1;
  // MakeItem leaves the id of a popup at 0, so without the MF_POPUP test a search for id 0 could
  // find a submenu. When ids repeat, the first item wins.
  for (size_t i = 0; i < menu->items.size(); ++i)
    if (!(menu->items[i].flags & MF_POPUP) && menu->items[i].id == item) return static_cast<int>(i);
  return -1;
}

// The counter grows under the lock and is not turned back when a menu is destroyed, so an old
// handle does not come to name a new menu. The first handle is 0x30004.
HMENU NewMenu() {
  std::lock_guard<std::mutex> lock(menusMutex);
  static ULONG_PTR next = 0x30000;
  HMENU handle = reinterpret_cast<HMENU>(next += 4);
  Menus()[handle] = std::make_unique<Menu>();
  return handle;
}

MenuItem MakeItem(UINT flags, UINT_PTR idOrSubmenu, LPCWSTR text) {
  MenuItem item;
  // MF_BYPOSITION tells how to read the position argument and is no property of the item; kept, it
  // would show up in GetMenuState.
  item.flags = flags & ~MF_BYPOSITION;
  if (flags & MF_POPUP)
    item.submenu = reinterpret_cast<HMENU>(idOrSubmenu);
  else
    item.id = static_cast<UINT>(idOrSubmenu);
  // For separators, bitmap items and owner-drawn items the text argument is not read as a string,
  // so their text stays empty.
  if (!(flags & (MF_SEPARATOR | MF_BITMAP | MF_OWNERDRAW)) && text) item.text = text;
  return item;
}

}  // namespace

HMENU CreatePopupMenu() { return NewMenu(); }
HMENU CreateMenu() { return NewMenu(); }

// Destroys the whole tree below the handle. The submenu handles are collected first, since the
// items that hold them go away with the menu.
BOOL DestroyMenu(HMENU handle) {
  std::vector<HMENU> submenus;
  {
    std::lock_guard<std::mutex> lock(menusMutex);
    Menu* menu = FindMenu(handle);
    if (!menu) return FALSE;
    for (auto& item : menu->items)
      if (item.submenu) submenus.push_back(item.submenu);
    // The menu leaves the table before its submenus are visited, so a menu that contains itself is
    // not found the second time and the recursion ends.
    Menus().erase(handle);
  }
  // The recursion locks menusMutex again, so it has to run after the block above has released it.
  for (HMENU submenu : submenus) DestroyMenu(submenu);
  return TRUE;
}

BOOL IsMenu(HMENU handle) {
  std::lock_guard<std::mutex> lock(menusMutex);
  return FindMenu(handle) ? TRUE : FALSE;
}

BOOL InsertMenuW(HMENU handle, UINT position, UINT flags, UINT_PTR idOrSubmenu, LPCWSTR text) {
  std::lock_guard<std::mutex> lock(menusMutex);
  Menu* menu = FindMenu(handle);
  if (!menu) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  int at = IndexOf(menu, position, (flags & MF_BYPOSITION) != 0);
  // An item that is not found means the end of the list, not a failure. With items A and B,
  // position 1 inserts between them and position 5 appends.
  auto where = at < 0 ? menu->items.end() : menu->items.begin() + at;
  menu->items.insert(where, MakeItem(flags, idOrSubmenu, text));
  return TRUE;
}

BOOL AppendMenuW(HMENU handle, UINT flags, UINT_PTR idOrSubmenu, LPCWSTR text) {
  // 0xFFFFFFFF taken as a position is beyond the last item, so InsertMenuW puts the item at the
  // end.
  return InsertMenuW(handle, 0xFFFFFFFF, flags | MF_BYPOSITION, idOrSubmenu, text);
}

// Takes the item out but leaves its submenu in the table, so the caller can attach it elsewhere or
// must destroy it.
BOOL RemoveMenu(HMENU handle, UINT position, UINT flags) {
  std::lock_guard<std::mutex> lock(menusMutex);
  Menu* menu = FindMenu(handle);
  int at = IndexOf(menu, position, (flags & MF_BYPOSITION) != 0);
  if (at < 0) return FALSE;
  menu->items.erase(menu->items.begin() + at);
  return TRUE;
}

BOOL DeleteMenu(HMENU handle, UINT position, UINT flags) {
  HMENU submenu = nullptr;
  {
    std::lock_guard<std::mutex> lock(menusMutex);
    Menu* menu = FindMenu(handle);
    int at = IndexOf(menu, position, (flags & MF_BYPOSITION) != 0);
    if (at < 0) return FALSE;
    // The handle is read before the erase destroys the item, and the submenu is destroyed only
    // after the lock is released, because DestroyMenu takes it too.
    submenu = menu->items[at].submenu;
    menu->items.erase(menu->items.begin() + at);
  }
  if (submenu) DestroyMenu(submenu);
  return TRUE;
}

int GetMenuItemCount(HMENU handle) {
  std::lock_guard<std::mutex> lock(menusMutex);
  Menu* menu = FindMenu(handle);
  return menu ? static_cast<int>(menu->items.size()) : -1;
}

UINT GetMenuItemID(HMENU handle, int position) {
  std::lock_guard<std::mutex> lock(menusMutex);
  Menu* menu = FindMenu(handle);
  int at = IndexOf(menu, static_cast<UINT>(position), true);
  // A submenu has no command id, so it gives the same 0xFFFFFFFF as a position out of range.
  if (at < 0 || menu->items[at].submenu) return 0xFFFFFFFF;
  return menu->items[at].id;
}

HMENU GetSubMenu(HMENU handle, int position) {
  std::lock_guard<std::mutex> lock(menusMutex);
  Menu* menu = FindMenu(handle);
  int at = IndexOf(menu, static_cast<UINT>(position), true);
  return at < 0 ? nullptr : menu->items[at].submenu;
}

int GetMenuStringW(HMENU handle, UINT item, LPWSTR buffer, int maxCount, UINT flags) {
  std::lock_guard<std::mutex> lock(menusMutex);
  Menu* menu = FindMenu(handle);
  int at = IndexOf(menu, item, (flags & MF_BYPOSITION) != 0);
  if (at < 0) return 0;
  const std::wstring& text = menu->items[at].text;
  // Without a buffer the result is the full length, without the terminator, so a caller can size
  // its buffer.
  if (!buffer || maxCount <= 0) return static_cast<int>(text.size());
  // One place is kept for the terminator: "Delete" with maxCount 5 copies "Dele" and returns 4.
  int count = std::min<int>(static_cast<int>(text.size()), maxCount - 1);
  std::copy_n(text.begin(), count, buffer);
  buffer[count] = 0;
  return count;
}

UINT GetMenuState(HMENU handle, UINT item, UINT flags) {
  std::lock_guard<std::mutex> lock(menusMutex);
  Menu* menu = FindMenu(handle);
  int at = IndexOf(menu, item, (flags & MF_BYPOSITION) != 0);
  return at < 0 ? 0xFFFFFFFF : menu->items[at].flags;
}

// Returns the earlier grayed and disabled bits, so 0 means the item was enabled and -1 that there
// was no such item.
BOOL EnableMenuItem(HMENU handle, UINT item, UINT flags) {
  std::lock_guard<std::mutex> lock(menusMutex);
  Menu* menu = FindMenu(handle);
  int at = IndexOf(menu, item, (flags & MF_BYPOSITION) != 0);
  if (at < 0) return -1;
  UINT old = menu->items[at].flags & (MF_GRAYED | MF_DISABLED);
  // Only these two bits are replaced; check mark and type bits survive. Flags without either bit
  // enable the item.
  menu->items[at].flags = (menu->items[at].flags & ~(MF_GRAYED | MF_DISABLED)) |
                          (flags & (MF_GRAYED | MF_DISABLED));
  return static_cast<BOOL>(old);
}

DWORD CheckMenuItem(HMENU handle, UINT item, UINT flags) {
  std::lock_guard<std::mutex> lock(menusMutex);
  Menu* menu = FindMenu(handle);
  int at = IndexOf(menu, item, (flags & MF_BYPOSITION) != 0);
  if (at < 0) return 0xFFFFFFFF;
  DWORD old = menu->items[at].flags & MF_CHECKED;
  menu->items[at].flags = (menu->items[at].flags & ~MF_CHECKED) | (flags & MF_CHECKED);
  return old;
}

// Changes just the fields named in fMask. A submenu that is replaced here is not destroyed.
BOOL SetMenuItemInfoW(HMENU handle, UINT item, BOOL byPosition, const MENUITEMINFOW* info) {
  if (!info) return FALSE;
  std::lock_guard<std::mutex> lock(menusMutex);
  Menu* menu = FindMenu(handle);
  int at = IndexOf(menu, item, byPosition != FALSE);
  if (at < 0) return FALSE;
  MenuItem& target = menu->items[at];
  if (info->fMask & MIIM_ID) target.id = info->wID;
  if (info->fMask & MIIM_STATE) target.flags = (target.flags & ~(MF_GRAYED | MF_DISABLED | MF_CHECKED)) | info->fState;
  if (info->fMask & MIIM_SUBMENU) target.submenu = info->hSubMenu;
  if ((info->fMask & MIIM_STRING) && info->dwTypeData) target.text = info->dwTypeData;
  if (info->fMask & MIIM_BITMAP) target.bitmap = info->hbmpItem;
  return TRUE;
}

BOOL GetMenuItemInfoW(HMENU handle, UINT item, BOOL byPosition, MENUITEMINFOW* info) {
  if (!info) return FALSE;
  std::lock_guard<std::mutex> lock(menusMutex);
  Menu* menu = FindMenu(handle);
  int at = IndexOf(menu, item, byPosition != FALSE);
  if (at < 0) return FALSE;
  const MenuItem& source = menu->items[at];
  if (info->fMask & MIIM_ID) info->wID = source.id;
  if (info->fMask & MIIM_STATE) info->fState = source.flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED);
  if (info->fMask & MIIM_SUBMENU) info->hSubMenu = source.submenu;
  if (info->fMask & MIIM_BITMAP) info->hbmpItem = source.bitmap;
  if (info->fMask & MIIM_FTYPE) info->fType = source.flags & (MF_SEPARATOR | MF_OWNERDRAW | MF_BITMAP);
  if (info->fMask & MIIM_STRING) {
    if (info->dwTypeData && info->cch > 0) {
      // cch counts the terminator on the way in: a cch of 4 copies at most 3 characters.
      size_t count = std::min<size_t>(source.text.size(), info->cch - 1);
      std::copy_n(source.text.begin(), count, info->dwTypeData);
      info->dwTypeData[count] = 0;
    }
    // On return cch is the full text length, even if the copy was cut short or no buffer was
    // given, so a caller can ask for the length first and then pass length + 1.
    info->cch = static_cast<UINT>(source.text.size());
  }
  return TRUE;
}

BOOL SetMenuInfo(HMENU handle, const MENUINFO* info) {
  std::lock_guard<std::mutex> lock(menusMutex);
  Menu* menu = FindMenu(handle);
  if (!menu || !info) return FALSE;
  if (info->fMask & MIM_STYLE) menu->style = info->dwStyle;
  return TRUE;
}

BOOL GetMenuInfo(HMENU handle, MENUINFO* info) {
  std::lock_guard<std::mutex> lock(menusMutex);
  Menu* menu = FindMenu(handle);
  if (!menu || !info) return FALSE;
  info->dwStyle = menu->style;
  return TRUE;
}

// With TPM_RETURNCMD the result is the chosen id and no command is posted; otherwise it is TRUE or
// FALSE and the owner gets WM_COMMAND. An id of 0 cannot be told from no choice.
BOOL TrackPopupMenu(HMENU handle, UINT flags, int x, int y, int, HWND owner, const RECT*) {
  DialogRequest request;
  request.kind = DialogRequest::Kind::PopupMenu;
  request.owner = owner;
  request.flags = flags;
  request.point = POINT{x, y};
  {
    // The items are copied so that the lock need not be held while the owner handles messages and
    // the dialog is open; either may call menu functions, which lock it again.
    std::lock_guard<std::mutex> lock(menusMutex);
    Menu* menu = FindMenu(handle);
    if (!menu) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    for (auto& item : menu->items) {
      if (item.submenu) continue;  // submenus are not offered
      DialogRequest::MenuItem shown;
      shown.id = item.id;
      shown.text = item.text;
      shown.separator = (item.flags & MF_SEPARATOR) != 0;
      shown.enabled = !(item.flags & (MF_GRAYED | MF_DISABLED));
      shown.checked = (item.flags & MF_CHECKED) != 0;
      shown.bitmap = item.bitmap;
      request.menuItems.push_back(shown);
    }
  }
  if (owner && !(flags & TPM_NONOTIFY)) SendMessageW(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(handle), 0);
  DialogAnswer answer = AskDialog(request);
  UINT chosen = static_cast<UINT>(answer.result);
  // Only an offered, enabled item can be chosen.
  bool valid = false;
  for (auto& item : request.menuItems)
    if (item.id == chosen && item.enabled && !item.separator) valid = true;
  if (!valid) chosen = 0;
  if (flags & TPM_RETURNCMD) return static_cast<BOOL>(chosen);
  // Posted rather than sent, so the owner handles the command from its message loop after this
  // function has returned.
  if (chosen && owner) PostMessageW(owner, WM_COMMAND, MAKEWPARAM(chosen, 0), 0);
  return chosen ? TRUE : FALSE;
}
