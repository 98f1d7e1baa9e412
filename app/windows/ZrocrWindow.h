// The base of ZROCR's skin windows. It follows DPI changes by the shared rule,
// dispatches clicks through a table of control names, and gives the base click
// handling that DuiLib programs expect of WindowImplBase ("closebtn" closes),
// which our toolkit leaves to the windows.
#pragma once

#include <map>
#include <string>

#include "DuiLib/DpiChange.h"
#include "DuiLib/UIlib.h"

class CZrocrWindow : public DuiLib::WindowImplBase {
 public:
  LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;
  const DuiLib::CDpiChangeTracker& GetDpiChangeTracker() const { return m_dpiChange; }

 protected:
  // Every ZROCR window starts at the main display's DPI.
  void InitWindow() override { ApplyMainMonitorDpi(m_pm); }
  // The base click handling: "closebtn" closes the window (result IDOK).
  void OnClick(DuiLib::TNotifyUI& msg) override;

  // A click handler table: control name to member function of the window.
  template <class Window>
  using ClickTable = std::map<std::wstring, void (Window::*)(DuiLib::TNotifyUI&)>;
  // Runs the handler the table holds for the clicked control; false when it holds none.
  template <class Window>
  static bool DispatchClick(const ClickTable<Window>& table, Window& window, DuiLib::TNotifyUI& msg) {
    if (!msg.pSender) return false;
    auto handler = table.find(msg.pSender->GetName().str());
    if (handler == table.end()) return false;
    (window.*handler->second)(msg);
    return true;
  }

  DuiLib::CDpiChangeTracker m_dpiChange;
};
