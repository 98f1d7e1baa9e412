// The per-user files by which Linux file managers add an item to their context menus,
// each in the place and format its file manager reads: Thunar's custom actions, the
// freedesktop file-manager actions (PCManFM/libfm and others), Nemo actions, Dolphin
// service menus and a Nautilus script. Each runs this host with --invoke and the
// selected paths, and the host then asks the extension as a file manager on Windows
// would.
#pragma once

#include <string>

class EntryFileChanges;
struct CreatedRecord;

struct MenuEntry {
  std::string title;       // the extension's item text
  std::string picture;     // its picture as PNG bytes; empty when it has none
  std::string iconPath;    // where the picture is kept (MenuIconPath); empty when it has none
  std::string hostPath;    // this program, which the entries run
  // The extension offers its item only to a first item without an extension
  // (folders and extension-less files): the entries ask for that where their
  // format can say it, and for folders alone where it cannot.
  bool withoutExtensionOnly = true;
};

struct UserFolders {
  std::string config;  // $XDG_CONFIG_HOME or ~/.config
  std::string data;    // $XDG_DATA_HOME or ~/.local/share
};
UserFolders CurrentUserFolders();

// Where the item's picture is kept for the entries to show: in the user's own part of
// the fallback icon theme, where icon lookup finds it by its name too.
std::string MenuIconPath(const UserFolders& folders);

// Adds the writing of every entry, and Thunar's with the actions Thunar shows the
// user now (ThunarActionsNow), to the changes; *made gets Thunar's file when the user
// had none. False with *error when Thunar's actions cannot be read.
bool PlanFileManagerEntries(const UserFolders& folders, const MenuEntry& entry, const std::string& thunarActions,
                            EntryFileChanges* changes, CreatedRecord* made, std::string* error);
// Adds the removal of every entry that PlanFileManagerEntries writes, and of the
// picture. Thunar's file loses our action, and goes when it is one we made and
// holds nothing else (an unreadable one stays as it is).
void PlanFileManagerEntryRemoval(const UserFolders& folders, const CreatedRecord& made, EntryFileChanges* changes);
