// The busy animation: plays its background GIF while it runs, or, without
// one, a ring of dots that turns.
#pragma once

#include <memory>
#include <vector>

#include "DuiLib/Label.h"

namespace DuiLib {

class CCountdownUI : public CLabelUI {
 public:
  ~CCountdownUI() override;
  const wchar_t* GetClass() const override { return L"CountdownUI"; }
  void* GetInterface(const wchar_t* name) override;

  void Start();
  void Stop();
  bool IsRunning() const { return m_bRunning; }
  int GetFrame() const { return m_nFrame; }

  void DoInit() override;
  void DoEvent(TEventUI& event) override;
  void SetAttribute(const wchar_t* name, const wchar_t* value) override;
  void PaintBkImage(HDC hDC) override;
  void PaintStatusImage(HDC hDC) override;

 private:
  // Loads the background's frames once; true when it is an animation.
  bool LoadFrames();
  std::vector<std::unique_ptr<TImageInfo>> m_frames;
  std::vector<int> m_frameTimes;
  CDuiString m_sFramesOf;
  enum { kTimerId = 0x434E };
  bool m_bRunning = false;
  bool m_bAutoStart = false;
  int m_nFrame = 0;
  UINT m_nInterval = 80;
  DWORD m_dwDotColor = 0xFF347AEA;
};

}  // namespace DuiLib
