// The main window as the tests drive it: no service client (the tests bring
// their own services), message boxes answered and recorded instead of shown,
// and the skin archive of the build handed to the toolkit.
#pragma once

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "DiviruWords.h"
#include "platform/win32.h"

struct ShownBox {
  std::wstring title, text, okCaption, cancelCaption;
};

class TestWindow : public CDiviruWords {
 public:
  TestWindow() : CDiviruWords(L"") {}
  std::vector<ShownBox> boxes;
  int answer = 1;

  using CDiviruWords::RunOnUiThread;

  void Click(const wchar_t* name) {
    DuiLib::CControlUI* control = Find(name);
    if (control) m_pm.SendNotify(control, L"click");
    WaitForPicture();
  }
  // A chosen picture is made ready on a worker: the window shows it a little later.
  bool WaitForPicture() {
    return PumpUntil([&] { return !PicturePending(); });
  }
  void SelectOptionControl(const wchar_t* name) {
    if (auto* option = static_cast<DuiLib::COptionUI*>(Find(name))) option->Selected(true);
  }
  std::wstring TextOf(const wchar_t* name) {
    DuiLib::CControlUI* control = Find(name);
    return control ? std::wstring(control->GetText().GetData()) : L"<missing>";
  }
  bool Visible(const wchar_t* name) {
    DuiLib::CControlUI* control = Find(name);
    return control && control->IsVisible();
  }
  // A control of a list's row; null when the row or the control is missing.
  DuiLib::CControlUI* RowControl(const wchar_t* list, int row, const wchar_t* name) {
    auto* rows = static_cast<DuiLib::CListUI*>(Find(list));
    DuiLib::CControlUI* item = rows ? rows->GetItemAt(row) : nullptr;
    return item ? m_pm.FindSubControlByName(item, name) : nullptr;
  }
  std::wstring RowText(const wchar_t* list, int row, const wchar_t* name) {
    DuiLib::CControlUI* control = RowControl(list, row, name);
    return control ? std::wstring(control->GetText().GetData()) : L"<missing>";
  }
  void ClickRow(const wchar_t* list, int row, const wchar_t* name) {
    if (DuiLib::CControlUI* control = RowControl(list, row, name)) m_pm.SendNotify(control, L"click");
  }
  // Handles messages until the condition holds or about 20 s have passed.
  template <typename Condition>
  bool PumpUntil(Condition done, int rounds = 2000) {
    for (int i = 0; i < rounds && !done(); ++i) {
      MSG message;
      while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
      }
      Sleep(10);
    }
    return done();
  }

 protected:
  int ShowMessageBoxWnd(const std::wstring& title, const std::wstring& text, const std::wstring&,
                        const std::wstring& okCaption, const std::wstring& cancelCaption) override {
    boxes.push_back({title, text, okCaption, cancelCaption});
    return answer;
  }
  void CreateServiceClient() override {}
  UINT ShowModalWnd(DuiLib::WindowImplBase* window, DWORD, DWORD, int, int) override {
    modalWindows.push_back(window->GetWindowClassName());
    return 1;
  }

 public:
  std::vector<std::wstring> modalWindows;
};

// Hands the build's skin archive to the toolkit, once per process.
inline bool LoadSkinArchive() {
  static std::vector<char> bytes;
  if (bytes.empty()) {
    std::ifstream file(ZROCR_MAIN_SKIN_ARCHIVE, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(file), {});
    DuiLib::CPaintManagerUI::SetInstance(GetModuleHandleW(nullptr));
  }
  return !bytes.empty() && DuiLib::CPaintManagerUI::SetResourceZip(bytes.data(), static_cast<unsigned>(bytes.size()));
}
