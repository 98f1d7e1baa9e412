// What the window tests share: ZROCR's skin archive handed to the toolkit, a
// private temp folder, an owner window that records the messages it is sent, and
// clicks through a window's paint manager as the mouse would make them.
#pragma once

#include <string>
#include <vector>

#include "DuiLib/UIlib.h"
#include "OcrTextWnd.h"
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

// An invisible owner window that records the user messages it is sent, with the
// PDF dialogs' string parameters.
class RecordingOwner : public DuiLib::CWindowWnd {
 public:
  RecordingOwner();
  ~RecordingOwner() override;
  const wchar_t* GetWindowClassName() const override { return L"WindowsTestOwner"; }
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
  std::vector<SentMessage> sent;
};

// The main window as the result window sees it: a recording owner, a picture path,
// the blocks to show and the zoom shown.
class ResultHost : public IOcrTextHost {
 public:
  HWND GetHostWindow() override { return owner.GetHWND(); }
  std::wstring GetPicturePath() override { return path; }
  void SetPicturePath(const std::wstring& p) override { path = p; }
  std::vector<tagScShape> GetResultBlocks() override { return blocks; }
  void ShowZoomPercent(int percent) override { shownPercent = percent; }

  RecordingOwner owner;
  std::wstring path;
  std::vector<tagScShape> blocks;
  int shownPercent = -1;
};

// A recognised block; the text is given wide and kept in the ANSI code page.
tagScShape Block(int left, int top, int right, int bottom, const wchar_t* text);

// Presses and releases the mouse over the named control of a window.
void ClickControl(DuiLib::WindowImplBase& window, const wchar_t* name);
// Drains the calling thread's queue; true when a quit message was in it.
bool QuitWasPosted();

}  // namespace windows_test
