// A button that rises by 4 pixels while the mouse is over it and sinks back when
// the mouse leaves (the main window's mode tiles; skin tag ButtonEx).
//
// The animation runs on timers of the window's own thread, one pixel per 30 ms
// frame: controls are only changed on their window's thread, and a stopped
// animation is simply a killed timer, so no thread has to be waited for or ended.
//
// The button keeps how far it stands up, not where: the layout may place it anew
// at any moment (a DPI change while the pointer is over it), and it then rises
// above, and sinks back to, its new place.
#pragma once

#include "DuiLib/UIlib.h"

class CButtonExtUI : public DuiLib::CButtonUI {
 public:
  static constexpr int kRise = 4;
  static constexpr UINT kFrameMilliseconds = 30;

  CButtonExtUI();
  ~CButtonExtUI() override;
  const wchar_t* GetClass() const override { return L"ButtonExtUI"; }
  void* GetInterface(const wchar_t* name) override;
  void DoEvent(DuiLib::TEventUI& event) override;
  // The place the layout gives the button at rest; while it is up it stays up above it.
  void SetPos(RECT rc, bool needInvalidate = true) override;

  bool IsRaising() const { return m_raising; }
  bool IsLowering() const { return m_lowering; }
  const RECT& GetRestingRect() const { return m_resting; }

 private:
  enum : UINT { kRaiseTimer = 0x5201, kLowerTimer = 0x5202 };

  void StopRaise();
  void StopLower();
  void RaiseFrame();
  void LowerFrame();
  // Stands the button `risen` pixels above its resting place.
  void StandUp(int risen);

  RECT m_resting{};
  int m_risen = 0;
  bool m_raising = false;
  bool m_lowering = false;
};
