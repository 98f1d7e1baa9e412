/*
 * Builds the text and path of each file manager's entry and queues their writing or removal on an
 * EntryFileChanges; it reads the disk but changes nothing there itself. Planning first settles
 * Thunar's new text, the one step that reports failure, then queues the picture, key files, script
 * and Thunar's file. Removal goes by the same table of key files and the same marker in the
 * scripts, so a row dropped from the table or a changed marker leaves files of earlier
 * registrations behind. CreatedRecord tells removal whether Thunar's file was made here.
 */
#include "FileManagerEntries.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "CommandQuoting.h"
#include "CreatedRecord.h"
#include "EntryFiles.h"
#include "ThunarActions.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kIconName = "zrocrmenu64";
constexpr const char* kNautilusMarker = "# Written by zrocrmenu-host --register; removed by --unregister.";

std::string Invocation(const MenuEntry& entry) { return DesktopExecWord(entry.hostPath) + " --invoke %F"; }

std::string FreedesktopAction(const MenuEntry& entry) {
  std::ostringstream text;
  text << "[Desktop Entry]\nType=Action\nName=" << KeyFileText(entry.title) << "\nIcon=" << KeyFileText(entry.iconPath)
       << "\nProfiles=zrocrmenu64;\n\n[X-Action-Profile zrocrmenu64]\nMimeTypes=all/all;\n";
  // A list of only excluding patterns matches nothing in libfm: every name is
  // taken first, then those with an extension are left out.
  if (entry.withoutExtensionOnly) text << "Basenames=*;!*.*;\n";
  text << "Exec=" << Invocation(entry) << "\n";
  return text.str();
}

std::string NemoAction(const MenuEntry& entry) {
  std::ostringstream text;
  // The icon is given by name, so it is kIconName, the base name of the file that MenuIconPath
  // gives, and not the path.
  text << "[Nemo Action]\nActive=true\nName=" << KeyFileText(entry.title) << "\nComment=" << KeyFileText(entry.title)
       << "\nIcon-Name=" << (entry.iconPath.empty() ? "" : kIconName) << "\nExec=" << Invocation(entry)
       << "\nSelection=any\nExtensions=" << (entry.withoutExtensionOnly ? "dir;none;" : "any;") << "\n";
  return text.str();
}

std::string DolphinServiceMenu(const MenuEntry& entry) {
  std::ostringstream text;
  // Dolphin cannot tell names without an extension: where the extension wants only
  // those, folders alone get the item.
  text << "[Desktop Entry]\nType=Service\nServiceTypes=KonqPopupMenu/Plugin\nX-KDE-ServiceTypes=KonqPopupMenu/Plugin\n"
       << "MimeType=" << (entry.withoutExtensionOnly ? "inode/directory;" : "all/allfiles;inode/directory;")
       << "\nActions=zrocrmenu64;\n\n[Desktop Action zrocrmenu64]\nName=" << KeyFileText(entry.title)
       << "\nIcon=" << KeyFileText(entry.iconPath) << "\nExec=" << Invocation(entry) << "\n";
  return text.str();
}

// Nautilus shows every script for every selection and passes the paths as arguments.
std::string NautilusScript(const MenuEntry& entry) {
  // "$@" hands each path on as one argument, spaces included. The marker is the second line,
  // within the three that IsOurScript reads.
  return std::string("#!/bin/sh\n") + kNautilusMarker + "\nexec " + ShellWord(entry.hostPath) +
         " --invoke \"$@\"\n";
}

struct KeyFileKind {
  bool underData;  // below the data folder, else below the config folder
  const char* relativePath;
  bool executable;
  std::string (*content)(const MenuEntry&);
};

// One row a file; Dolphin reads the first place up to KDE Frameworks 5, the second
// from 6 on, and there only files that may be run.
constexpr KeyFileKind kKeyFiles[] = {
    {true, "file-manager/actions/zrocrmenu64.desktop", false, FreedesktopAction},
    {true, "nemo/actions/zrocrmenu64.nemo_action", false, NemoAction},
    {true, "kservices5/ServiceMenus/zrocrmenu64.desktop", false, DolphinServiceMenu},
    {true, "kio/servicemenus/zrocrmenu64.desktop", true, DolphinServiceMenu},
};

std::string KeyFilePath(const UserFolders& folders, const KeyFileKind& kind) {
  return (fs::path(kind.underData ? folders.data : folders.config) / kind.relativePath).string();
}

std::string NautilusScripts(const UserFolders& folders) {
  return (fs::path(folders.data) / "nautilus/scripts").string();
}

// A script's name is the item's text, which may not hold a path separator.
std::string ScriptName(std::string title) {
  // A title of "Read/Write" becomes "Read_Write". An empty one needs a name of its own, or the
  // path would name the scripts folder itself.
  for (char& character : title)
    if (character == '/') character = '_';
  return title.empty() ? "zrocrmenu64" : title;
}

bool IsOurScript(const fs::path& file) {
  std::ifstream in(file);
  std::string line;
  // The whole line must equal the marker; a file that cannot be opened gives no line and counts as
  // not ours.
  for (int lineNumber = 0; lineNumber < 3 && std::getline(in, line); ++lineNumber)
    if (line == kNautilusMarker) return true;
  return false;
}

// The item's text may have changed since the script was written: every script of
// ours goes, whatever its name.
std::vector<std::string> OurNautilusScripts(const UserFolders& folders) {
  std::vector<std::string> scripts;
  std::error_code error;
  // Where the folder is missing, the constructor sets error and gives the end iterator, so the
  // loop does not run. Scripts in subfolders are not looked at.
  for (const fs::directory_entry& file : fs::directory_iterator(NautilusScripts(folders), error))
    if (file.is_regular_file(error) && IsOurScript(file.path())) scripts.push_back(file.path().string());
  return scripts;
}

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  // The XDG base directory rules allow only absolute paths: a relative value counts as unset.
  return value && value[0] == '/' ? value : "";
}

}  // namespace

UserFolders CurrentUserFolders() {
  const std::string home = Environment("HOME");
  UserFolders folders;
  folders.config = Environment("XDG_CONFIG_HOME");
  if (folders.config.empty()) folders.config = home + "/.config";
  folders.data = Environment("XDG_DATA_HOME");
  if (folders.data.empty()) folders.data = home + "/.local/share";
  return folders;
}

std::string MenuIconPath(const UserFolders& folders) {
  return (fs::path(folders.data) / "icons/hicolor/16x16/apps" / (std::string(kIconName) + ".png")).string();
}

bool PlanFileManagerEntries(const UserFolders& folders, const MenuEntry& entry, const std::string& thunarActions,
                            EntryFileChanges* changes, CreatedRecord* made, std::string* error) {
  const std::string thunarFile = ThunarActionsFile(folders);
  const std::optional<std::string> thunar = WithThunarAction(thunarActions, entry);
  // The base is taken from the new text, not from thunarActions, because removal cuts the action
  // out in the same way and compares digests. With empty thunarActions the base is the bare
  // actions document, not an empty text.
  const std::optional<std::string> thunarBase = thunar ? WithoutThunarAction(*thunar) : std::nullopt;
  if (!thunarBase) {
    *error = thunarFile + " cannot be read as Thunar's actions";
    return false;
  }
  if (entry.picture.empty())
    changes->Remove(MenuIconPath(folders));
  else
    changes->Write(MenuIconPath(folders), entry.picture, false);
  for (const KeyFileKind& kind : kKeyFiles)
    changes->Write(KeyFilePath(folders, kind), kind.content(entry), kind.executable);
  // The old scripts must be queued before the new one: with an unchanged title both have the same
  // path, and a later removal would delete the script just written.
  for (const std::string& script : OurNautilusScripts(folders)) changes->Remove(script);
  changes->Write((fs::path(NautilusScripts(folders)) / ScriptName(entry.title)).string(), NautilusScript(entry), true);
  std::error_code missing;
  // symlink_status sees a link that leads nowhere too; something of the user's stands there then,
  // so the record does not claim the file.
  if (!fs::exists(fs::symlink_status(thunarFile, missing))) {
    made->thunarFile = thunarFile;
    made->thunarBase = ContentDigest(*thunarBase);
  }
  changes->Write(thunarFile, *thunar, false);
  return true;
}

void PlanFileManagerEntryRemoval(const UserFolders& folders, const CreatedRecord& made, EntryFileChanges* changes) {
  for (const KeyFileKind& kind : kKeyFiles) changes->Remove(KeyFilePath(folders, kind));
  for (const std::string& script : OurNautilusScripts(folders)) changes->Remove(script);
  changes->Remove(MenuIconPath(folders));
  const std::string thunarFile = ThunarActionsFile(folders);
  std::error_code error;
  // ThunarActionsNow falls back to the system's file when the user has none; without this check
  // that text would be taken for the user's.
  if (!fs::exists(thunarFile, error)) return;
  std::string unreadable;
  const std::optional<std::string> actions = ThunarActionsNow(folders, &unreadable);
  const std::optional<std::string> without = actions ? WithoutThunarAction(*actions) : std::nullopt;
  if (!without) return;
  // Equal digests mean that the file holds nothing beyond what it was made with. If the user has
  // added an action, the digests differ and only ours is cut out.
  if (made.thunarFile == thunarFile && ContentDigest(*without) == made.thunarBase)
    changes->Remove(thunarFile);
  else if (*without != *actions)
    changes->Write(thunarFile, *without, false);
}
