// The base of ZROCR's skin windows. It follows DPI changes by the shared rule and
// gives the base click handling that DuiLib programs expect of WindowImplBase
// ("closebtn" closes), which our toolkit leaves to the windows; the windows answer
// their own clicks through a DuiLib::ClickTable.
#pragma once

#include "DuiLib/ClickTable.h"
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

  DuiLib::CDpiChangeTracker m_dpiChange;
};
