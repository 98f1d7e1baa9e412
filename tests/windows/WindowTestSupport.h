// What the window tests share: ZROCR's skin archive handed to the toolkit, a
// private temp folder, an owner window that records the messages it is sent, and
// clicks through a window's paint manager as the mouse would make them.
#pragma once

#include <string>
#include <vector>

#include "DuiLib/UIlib.h"
#include "platform/win32.h"

namespace windows_test {

// Reads the built archive and hands it over from memory, as the program does.
void UseZrocrSkin();

// A folder made with mkdtemp, removed with its contents at the end.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  const std::string& Path() const { return m_path; }
  std::wstring WidePath(const std::string& name) const;

 private:
  std::string m_path;
};

struct SentMessage {
  UINT message = 0;
  std::wstring first;   // wParam as text
  std::wstring second;  // lParam as text, when it carries one
  LPARAM lParam = 0;
};

// An invisible owner window that records the PDF dialogs' answers.
class RecordingOwner : public DuiLib::CWindowWnd {
 public:
  RecordingOwner();
  ~RecordingOwner() override;
  const wchar_t* GetWindowClassName() const override { return L"WindowsTestOwner"; }
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
  std::vector<SentMessage> sent;
};

// Presses and releases the mouse over the named control of a window.
void ClickControl(DuiLib::WindowImplBase& window, const wchar_t* name);
// Drains the calling thread's queue; true when a quit message was in it.
bool QuitWasPosted();

}  // namespace windows_test
