// A skin file in a private folder, loaded into a window-less paint manager
// with the layout-editing mode installed, and helpers to drive it with the
// toolkit's mouse events and to read the file back.
#pragma once

#include <tinyxml.h>

#include <filesystem>
#include <string>
#include <vector>

#include "DuiLib/UIlib.h"

namespace layout_edit_test {

// A fresh folder under $TMPDIR (or /tmp), removed with the object.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  const std::filesystem::path& Path() const { return m_path; }

 private:
  std::filesystem::path m_path;
};

// The fixture skin with the Window's showline and xmlPath filled in.
std::string SkinText(const std::string& showLine, const std::string& xmlPath);
std::string ReadFile(const std::filesystem::path& file);
void WriteFile(const std::filesystem::path& file, const std::string& text);
// An attribute of the element named `name` in a skin file; "(none)" when it is missing.
std::string AttributeOf(const std::filesystem::path& file, const char* name, const char* attribute);

class EditedSkin : public DuiLib::INotifyUI {
 public:
  // Builds `text` (the skin's own content) with `folder` as the skin folder.
  EditedSkin(const std::string& text, const std::filesystem::path& folder);
  ~EditedSkin() override;
  void Notify(DuiLib::TNotifyUI& msg) override;

  DuiLib::CControlUI* Find(const wchar_t* name) { return manager.FindControl(name); }
  POINT Centre(const wchar_t* name);
  void Drag(POINT from, int dx, int dy);
  void RightClick(POINT at);
  // Lays the whole window out again, as its next paint would.
  void Relayout() { manager.LayoutRoot(RECT{0, 0, 400, 300}); }

  DuiLib::CPaintManagerUI manager;
  std::vector<std::wstring> heard;  // "type sender", and "popwnd sender name" with the string it carried
};

}  // namespace layout_edit_test
