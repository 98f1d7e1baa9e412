// Thunar keeps every custom action of the user in one file, uca.xml: ours is added,
// replaced or removed by its unique id, and the user's own actions are kept.
#pragma once

#include <string>

#include "FileManagerEntries.h"

bool WriteThunarAction(const std::string& ucaFile, const MenuEntry& entry, std::string* error);
void RemoveThunarAction(const std::string& ucaFile);
