/*
 * Loads a skin's XML, finds elements by control name and writes the changed document back. Load
 * has to succeed first, since Save refuses while m_file is empty. Elements from FindControl belong
 * to m_document, so they must not be used after another Load or once the SkinFile is gone.
 */
#include "toolkit-ext/SkinFile.h"

#include <cstdio>
#include <random>
#include <system_error>

#include "platform/codepage.h"

namespace LayoutEdit {

namespace {

// Skin files and the names in them are UTF-8, as the toolkit reads them.
std::string ToUtf8(const std::wstring& text) { return WideToMultiByte(text, CP_UTF8); }

// Compares whole path components, so "/skins-old/a.xml" is not inside "/skins". The folder itself
// does not count as inside.
bool IsInside(const std::filesystem::path& file, const std::filesystem::path& folder) {
  auto f = file.begin();
  for (auto part = folder.begin(); part != folder.end(); ++part, ++f) {
    if (part->empty()) continue;  // the trailing separator of "dir/"
    if (f == file.end() || *f != *part) return false;
  }
  return f != file.end();
}

}  // namespace

// On failure `element` is left untouched, so callers set it to null beforehand.
bool FindXmlElementByName(TiXmlNode* node, const char* name, TiXmlElement*& element) {
  if (!node || !name) return false;
  for (TiXmlElement* child = node->FirstChildElement(); child; child = child->NextSiblingElement()) {
    const char* own = child->Attribute("name");
    if (own && std::string(own) == name) {
      element = child;
      return true;
    }
    if (FindXmlElementByName(child, name, element)) return true;
  }
  return false;
}

std::filesystem::path ResolveSkinFile(const std::wstring& xmlPath, const std::wstring& skinFolder) {
  namespace fs = std::filesystem;
  if (xmlPath.empty()) return {};
  std::error_code error;
  fs::path given(ToUtf8(xmlPath));
  fs::path folder = skinFolder.empty() ? fs::absolute(given, error).parent_path() : fs::path(ToUtf8(skinFolder));
  if (error) return {};
  if (given.is_relative()) given = folder / given;
  fs::path file = fs::canonical(given, error);
  if (error || !fs::is_regular_file(file, error)) return {};
  // Both paths are canonical before they are compared; otherwise a link or ".." could lead out of
  // the folder while the text still matched.
  fs::path realFolder = fs::canonical(folder, error);
  if (error || !IsInside(file, realFolder)) return {};
  return file;
}

bool SkinFile::Load(const std::wstring& xmlPath, const std::wstring& skinFolder) {
  m_document.Clear();
  m_file = ResolveSkinFile(xmlPath, skinFolder);
  if (m_file.empty()) return false;
  FILE* in = std::fopen(m_file.c_str(), "rb");
  // A document without a root element counts as not loaded, because FindControl searches from the
  // root.
  bool loaded = in && m_document.LoadFile(in, TIXML_ENCODING_UTF8) && m_document.RootElement();
  if (in) std::fclose(in);
  // A skin that did not parse is never saved: what TinyXML kept of it is not the skin.
  if (!loaded) m_file.clear();
  return loaded;
}

TiXmlElement* SkinFile::FindControl(const std::wstring& name) {
  std::string utf8 = ToUtf8(name);
  TiXmlElement* element = nullptr;
  if (utf8.empty() || !FindXmlElementByName(m_document.RootElement(), utf8.c_str(), element)) return nullptr;
  return element;
}

bool SkinFile::Save() {
  namespace fs = std::filesystem;
  if (m_file.empty()) return false;
  std::random_device random;
  fs::path temporary;
  FILE* out = nullptr;
  // "x" refuses a name that already exists, so a stale or planted file is never reused.
  for (int attempt = 0; attempt < 8 && !out; ++attempt) {
    temporary = m_file;
    temporary += ".tmp-" + std::to_string(random());
    out = std::fopen(temporary.c_str(), "wbx");
  }
  if (!out) return false;
  bool written = m_document.SaveFile(out);
  // The call stands before `written` so that it runs even after a failed write; in the other order
  // the short circuit would skip fclose and leak the handle.
  written = std::fflush(out) == 0 && written;
  written = std::fclose(out) == 0 && written;
  std::error_code error;
  if (written) {
    // The rename puts the temporary file in the skin's place, so it takes over the skin's
    // permissions first. Failing to copy them does not stop the save.
    fs::permissions(temporary, fs::status(m_file, error).permissions(), error);
    error.clear();
    fs::rename(temporary, m_file, error);
  }
  if (!written || error) {
    fs::remove(temporary, error);
    return false;
  }
  return true;
}

}  // namespace LayoutEdit
