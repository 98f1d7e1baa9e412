// Thunar keeps every custom action of a user in one file, uca.xml, which replaces the
// system's own (the first Thunar/uca.xml of the configuration folders) whole. Ours is
// added and removed as text, so that every byte of the user's own actions stays.
#pragma once

#include <optional>
#include <string>

#include "FileManagerEntries.h"

// The user's actions file.
std::string ThunarActionsFile(const UserFolders& folders);

// What Thunar shows the user now: the user's file, else the system's, else no action
// at all. Nothing (and *error) when that file cannot be read as Thunar's actions.
std::optional<std::string> ThunarActionsNow(const UserFolders& folders, std::string* error);

// The actions with ours in place of any earlier one of ours.
std::optional<std::string> WithThunarAction(const std::string& actions, const MenuEntry& entry);
// The actions without ours; nothing when they cannot be read as Thunar's.
std::optional<std::string> WithoutThunarAction(const std::string& actions);
