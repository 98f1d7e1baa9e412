/*
 * Gives the layout-editing tests a private folder, a filled-in fixture skin and a paint manager
 * without a window to drive. A test writes the skin text to disk and builds the same text into the
 * manager; mouse events then go through the manager, whose notifications are kept as strings.
 * Results are read from the controls' rectangles or by parsing the file again, so the picture in
 * memory and the file can be checked separately.
 */
#include "EditedSkin.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>

#include "platform/win32.h"
#include "toolkit-ext/LayoutEditMode.h"

using namespace DuiLib;

namespace layout_edit_test {

TempFolder::TempFolder() {
  const char* base = std::getenv("TMPDIR");
  std::filesystem::path root = base && *base ? base : "/tmp";
  std::random_device random;
  // create_directory returns false for a folder that already exists, so a taken name leads to
  // another number; other failures throw.
  do {
    m_path = root / ("layout-edit-" + std::to_string(random()));
  } while (!std::filesystem::create_directory(m_path));
}

TempFolder::~TempFolder() {
  std::error_code error;
  // The error_code form keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(m_path, error);
}

std::string ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteFile(const std::filesystem::path& file, const std::string& text) {
  std::ofstream(file, std::ios::binary) << text;
}

std::string SkinText(const std::string& showLine, const std::string& xmlPath) {
  std::string text = ReadFile(std::filesystem::path(ZROCR_TEST_FIXTURES) / "edited_skin.xml");
  // The counts 8 and 7 are the placeholders' lengths. A fixture lacking one makes replace throw,
  // as find then returns npos.
  text.replace(text.find("SHOWLINE"), 8, showLine);
  text.replace(text.find("XMLPATH"), 7, xmlPath);
  return text;
}

// Distinct answers in parentheses tell an unreadable file, a missing element and a missing
// attribute apart in a failed comparison.
std::string AttributeOf(const std::filesystem::path& file, const char* name, const char* attribute) {
  TiXmlDocument document;
  if (!document.LoadFile(file.c_str())) return "(unreadable)";
  // The first element of that name in document order.
  std::function<TiXmlElement*(TiXmlElement*)> find = [&](TiXmlElement* element) -> TiXmlElement* {
    const char* own = element->Attribute("name");
    if (own && std::string(own) == name) return element;
    for (TiXmlElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement())
      if (TiXmlElement* found = find(child)) return found;
    return nullptr;
  };
  if (TiXmlElement* element = find(document.RootElement())) {
    const char* value = element->Attribute(attribute);
    return value ? value : "(none)";
  }
  return "(no element)";
}

EditedSkin::EditedSkin(const std::string& text, const std::filesystem::path& folder) {
  // The mode is installed before the skin is built and laid out.
  LayoutEdit::InstallLayoutEditMode();
  CPaintManagerUI::SetResourcePath(folder.wstring().c_str());
  CDialogBuilder builder;
  std::wstring wide = MultiByteToWide(text, CP_UTF8);
  CControlUI* root = builder.Create(wide.c_str(), nullptr, nullptr, &manager);
  EXPECT_NE(root, nullptr) << builder.GetLastErrorMessage().GetData();
  manager.AttachDialog(root);
  manager.AddNotifier(this);
  manager.LayoutRoot(RECT{0, 0, 400, 300});
}

// heard is destroyed before manager, so the manager must let go of this object first.
EditedSkin::~EditedSkin() { manager.RemoveNotifier(this); }

void EditedSkin::Notify(TNotifyUI& msg) {
  std::wstring entry = msg.sType.str() + L" " + (msg.pSender ? msg.pSender->GetName().str() : L"");
  // wParam is read as a string pointer for popwnd alone; the entry then has three words, such as
  // "popwnd second second".
  if (msg.sType == L"popwnd") entry += L" " + reinterpret_cast<CDuiString*>(msg.wParam)->str();
  heard.push_back(entry);
}

POINT EditedSkin::Centre(const wchar_t* name) {
  const RECT& rc = Find(name)->GetPos();
  return POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
}

void EditedSkin::Drag(POINT from, int dx, int dy) {
  // The pointer is brought over the control before the press.
  manager.DispatchMouse(UIEVENT_MOUSEMOVE, from);
  manager.DispatchMouse(UIEVENT_BUTTONDOWN, from);
  // Two steps, so the second one starts from a control already moved.
  manager.DispatchMouse(UIEVENT_MOUSEMOVE, POINT{from.x + dx / 2, from.y + dy / 2});
  manager.DispatchMouse(UIEVENT_MOUSEMOVE, POINT{from.x + dx, from.y + dy});
  manager.DispatchMouse(UIEVENT_BUTTONUP, POINT{from.x + dx, from.y + dy});
}

void EditedSkin::RightClick(POINT at) {
  manager.DispatchMouse(UIEVENT_MOUSEMOVE, at);
  manager.DispatchMouse(UIEVENT_RBUTTONDOWN, at);
  manager.DispatchMouse(UIEVENT_RBUTTONUP, at);
}

}  // namespace layout_edit_test
