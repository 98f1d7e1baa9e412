// The context-menu extension object: takes the file manager's selection, inserts
// one item (with an icon) when the first selected item has no extension, such as
// a folder, and starts the program named in the settings with the selected items.
#pragma once

#include <string>
#include <vector>

#include "platform/shellext.h"

class CShellExt final : public IContextMenu3, public IShellExtInit {
 public:
  CShellExt();
  virtual ~CShellExt();

  // IUnknown (shared by both interfaces)
  HRESULT QueryInterface(REFIID iid, void** object) override;
  ULONG AddRef() override;
  ULONG Release() override;

  // IShellExtInit
  HRESULT Initialize(PCIDLIST_ABSOLUTE folder, IDataObject* dataObject, HKEY programKey) override;

  // IContextMenu, IContextMenu2, IContextMenu3
  HRESULT QueryContextMenu(HMENU menu, UINT indexMenu, UINT idCmdFirst, UINT idCmdLast, UINT flags) override;
  HRESULT InvokeCommand(CMINVOKECOMMANDINFO* info) override;
  HRESULT GetCommandString(UINT_PTR command, UINT type, UINT* reserved, CHAR* name, UINT nameLength) override;
  HRESULT HandleMenuMsg(UINT message, WPARAM wParam, LPARAM lParam) override;
  HRESULT HandleMenuMsg2(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

  // Starts the program with the selected items, in batches of command lines.
  HRESULT LaunchMainProgram(int showCommand);
  // The custom icon, or the built-in one, at the size given.
  HRESULT LoadMenuIcon(int width, int height, HICON* icon);

 private:
  void ReadSettings();
  bool FetchSelection();
  void ReleaseSelection();
  std::vector<std::wstring> SelectedItems() const;
  void SetMenuItemIcon(HMENU menu, UINT position);
  bool UsesBufferedPaint() const;

  ULONG referenceCount_ = 0;
  IDataObject* dataObject_ = nullptr;
  STGMEDIUM selection_;               // CF_HDROP of the selection, fetched for the menu
  UINT itemCount_ = 0;
  std::wstring firstItem_;
  std::wstring firstExtension_;       // with its dot, lower case; empty when none
  std::wstring title_;
  bool showIcon_ = true;
  bool hasCustomIcon_ = false;
  std::wstring customIcon_;
  int osVersion_ = 0;                 // major x 256 + minor
  HBITMAP menuBitmap_ = nullptr;      // the item's icon, owned until the menu is done
};
