// One change to a skin's XML file: loaded, changed and saved within one event,
// nothing kept open in between. The file is replaced only once its new
// content is complete, and only a file inside the skin's own folder is ever
// written.
#pragma once

#include <tinyxml.h>

#include <filesystem>
#include <string>

namespace LayoutEdit {

// Walks the node's child elements in document order, depth first, and gives
// the first whose attribute "name" equals `name` exactly. The node itself is
// not compared.
bool FindXmlElementByName(TiXmlNode* node, const char* name, TiXmlElement*& element);

// The file a skin's `xmlPath` names, when it may be written: relative paths
// are taken from the skin folder, links are followed, and the result must be
// an existing regular file inside that folder. An empty skin folder stands for
// the folder the path itself names. Empty when the file may not be written.
std::filesystem::path ResolveSkinFile(const std::wstring& xmlPath, const std::wstring& skinFolder);

class SkinFile {
 public:
  // False when the path is empty, outside the skin folder, unreadable or not XML.
  bool Load(const std::wstring& xmlPath, const std::wstring& skinFolder);
  // The element of a control found by its name from the root element; null
  // for an empty name or when no element carries it.
  TiXmlElement* FindControl(const std::wstring& name);
  // Writes a temporary file beside the skin and renames it over the skin; on
  // any failure the skin is left as it was.
  bool Save();

 private:
  TiXmlDocument m_document;
  std::filesystem::path m_file;
};

}  // namespace LayoutEdit
