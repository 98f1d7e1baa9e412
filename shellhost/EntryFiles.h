// Whole-file writes for the entries, through the part-file writer, so a file
// manager never reads half an entry, with the folders made on the way.
#pragma once

#include <string>

bool WriteEntryFile(const std::string& path, const std::string& content, bool executable);
// True when the file is gone (or never was).
bool RemoveEntryFile(const std::string& path);
