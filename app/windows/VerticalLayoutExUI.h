// A vertical layout whose child bar `xxx` grows from the middle into an underline
// while the mouse is over it, shrinks away when the mouse leaves, and spans the
// whole layout while the layout's option is selected (the main window's mode
// tabs; skin tag VerticalLayoutEx).
//
// Like CButtonExtUI, it animates on timers of the window's thread, 30 ms a frame.
#pragma once

#include "DuiLib/UIlib.h"

// The underline's widths at a DPI scale (percent): the full width 142 and the start
// width 22, scaled and truncated, the step by which each side moves per frame, and
// the bar's height (3, scaled like the skin's heights).
struct UnderlineMetrics {
  int fullWidth = 0;
  int startWidth = 0;
  int step = 0;
  int barHeight = 0;
};
UnderlineMetrics UnderlineMetricsForScale(int scalePercent);

class CVerticalLayoutExUI : public DuiLib::CVerticalLayoutUI {
 public:
  static constexpr int kBarHeight = 3;
  static constexpr UINT kFrameMilliseconds = 30;

  ~CVerticalLayoutExUI() override;
  const wchar_t* GetClass() const override { return L"VerticalLayoutEx"; }
  void* GetInterface(const wchar_t* name) override;
  void DoEvent(DuiLib::TEventUI& event) override;
  void PaintStatusImage(HDC hDC) override;

  bool IsGrowing() const { return m_growing; }
  bool IsShrinking() const { return m_shrinking; }
  const UnderlineMetrics& GetMetrics() const { return m_metrics; }

 private:
  enum : UINT { kGrowTimer = 0x5203, kShrinkTimer = 0x5204 };

  DuiLib::CControlUI* Bar() const;
  void UpdateMetrics();
  void StartGrow();
  void StartShrink();
  void StopGrow();
  void StopShrink();
  void GrowFrame();
  void ShrinkFrame();

  UnderlineMetrics m_metrics = UnderlineMetricsForScale(100);
  bool m_growing = false;
  bool m_shrinking = false;
};
