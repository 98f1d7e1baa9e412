// ZIP packages through minizip: the container of an Office Open XML document.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace docwright {

using ZipEntry = std::pair<std::string, std::string>;  // name inside the archive, content

// Writes the entries, deflated, in the order given; false when any step fails.
bool WriteZip(const std::string& path, const std::vector<ZipEntry>& entries);

// The content of one entry, or nothing when the archive or the entry cannot be read.
std::optional<std::string> ReadZipEntry(const std::string& path, const std::string& name);

// The names of every entry, in archive order; nothing when the archive cannot be read.
std::optional<std::vector<std::string>> ListZipEntries(const std::string& path);

}  // namespace docwright
