/*
 * Supplies what the gallery layouts need from outside the toolkit: the zip with their files, read
 * once and handed over from memory, and the Swatch control. SwatchCallback creates a CSwatchUI by
 * class name, whose colour comes from its XML attribute and fills its rectangle when painted.
 */
#include "GallerySkin.h"

#include <cwchar>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace gallery {

const std::vector<unsigned char>& ArchiveBytes() {
  // If the read throws, the static stays uninitialised and the next call tries again.
  static const std::vector<unsigned char> bytes = [] {
    std::ifstream file(TOOLKIT_GALLERY_ZIP, std::ios::binary);
    if (!file) throw std::runtime_error("gallery archive missing: " TOOLKIT_GALLERY_ZIP);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }();
  return bytes;
}

void UseGalleryArchive() {
  const auto& bytes = ArchiveBytes();
  // The vector is static, so this pointer stays valid after the call.
  DuiLib::CPaintManagerUI::SetResourceZip(bytes.data(), static_cast<unsigned>(bytes.size()));
}

void* CSwatchUI::GetInterface(const wchar_t* name) {
  if (wcscasecmp(name, L"Swatch") == 0) return this;
  return CControlUI::GetInterface(name);
}

void CSwatchUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
  if (wcscmp(name, L"color") == 0) DuiLib::ParseColor(value, color);
  else CControlUI::SetAttribute(name, value);
}

void CSwatchUI::PaintBkColor(HDC hDC) { DuiLib::CRenderEngine::DrawColor(hDC, m_rcItem, color); }

DuiLib::CControlUI* SwatchCallback::CreateControl(const wchar_t* className) {
  if (wcscmp(className, L"Swatch") == 0) return new CSwatchUI;
  return nullptr;
}

}  // namespace gallery
