/*
 * Shows a running indicator: the frames of the background image if it has more than one, otherwise
 * a ring of twelve dots drawn with cairo. LoadFrames makes that choice for the timer and for both
 * paint steps, so they agree. Start arms the timer, a tick advances m_nFrame and repaints, and
 * painting only reads m_nFrame.
 */
#include "DuiLib/Countdown.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cmath>
#include <cwchar>

#include "AttributeSink.h"
#include "DuiLib/PaintManager.h"
#include "platform/cairo_dc.h"

namespace DuiLib {

constexpr double kPi = 3.14159265358979323846;

CCountdownUI::~CCountdownUI() {
  if (m_pManager) m_pManager->KillTimer(this, kTimerId);
}

void* CCountdownUI::GetInterface(const wchar_t* name) {
  if (wcscasecmp(name, L"Countdown") == 0) return this;
  return CLabelUI::GetInterface(name);
}

// Remembers which image string was loaded, before trying it, so a failed load is not repeated on
// each paint. A still image yields false and is painted by the label.
bool CCountdownUI::LoadFrames() {
  if (m_sFramesOf != m_sBkImage) {
    m_sFramesOf = m_sBkImage;
    m_frames.clear();
    TDrawInfo info;
    info.Parse(m_sBkImage);
    std::vector<unsigned char> bytes;
    if (info.bValid && CPaintManagerUI::GetResourceFile(info.sImageName, bytes))
      m_frames = CRenderEngine::LoadGifFrames(bytes.data(), bytes.size(), m_frameTimes);
  }
  return m_frames.size() > 1;
}

void CCountdownUI::Start() {
  m_bRunning = true;
  UINT interval = LoadFrames() ? static_cast<UINT>(m_frameTimes[0]) : m_nInterval;
  if (m_pManager) m_pManager->SetTimer(this, kTimerId, interval);
  Invalidate();
}

void CCountdownUI::Stop() {
  m_bRunning = false;
  if (m_pManager) m_pManager->KillTimer(this, kTimerId);
  Invalidate();
}

// Runs from Init, so autostart must be set before then; setting it later does not start the timer.
void CCountdownUI::DoInit() {
  if (m_bAutoStart) Start();
}

void CCountdownUI::DoEvent(TEventUI& event) {
  if (event.Type == UIEVENT_TIMER && event.wParam == kTimerId) {
    if (LoadFrames()) {
      m_nFrame = (m_nFrame + 1) % static_cast<int>(m_frames.size());
      // Frames have their own durations, so the timer is set anew on each tick; the dots keep the
      // interval given by Start.
      if (m_pManager) m_pManager->SetTimer(this, kTimerId, static_cast<UINT>(m_frameTimes[static_cast<size_t>(m_nFrame)]));
    } else {
      m_nFrame = (m_nFrame + 1) % 12;
    }
    Invalidate();
    return;
  }
  CLabelUI::DoEvent(event);
}

void CCountdownUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
  std::wstring n = name;
  if (n == L"autostart") m_bAutoStart = IsTrue(value);
  else if (n == L"interval") m_nInterval = static_cast<UINT>(std::max(10, ToInt(value)));
  else if (n == L"dotcolor") {
    DWORD color = 0;
    if (ParseColor(value, color)) m_dwDotColor = color;
    else ReportAttributeProblem(L"bad colour \"" + std::wstring(value) + L"\"");
  } else CLabelUI::SetAttribute(name, value);
}

void CCountdownUI::PaintBkImage(HDC hDC) {
  if (!LoadFrames()) {
    CLabelUI::PaintBkImage(hDC);
    return;
  }
  cairo_t* cr = hDC ? GetDcCairoContext(hDC) : nullptr;
  // The number may stem from a longer animation: 15 with 4 frames shows frame 3.
  const TImageInfo* frame = m_frames[static_cast<size_t>(m_nFrame) % m_frames.size()].get();
  CRenderEngine::DrawImage(cr, frame, m_rcItem, m_rcPaint, RECT{0, 0, frame->nX, frame->nY}, RECT{}, 255, false, false,
                           false);
}

void CCountdownUI::PaintStatusImage(HDC hDC) {
  if (LoadFrames()) return;
  cairo_t* cr = hDC ? GetDcCairoContext(hDC) : nullptr;
  if (!cr) return;
  double width = m_rcItem.right - m_rcItem.left, height = m_rcItem.bottom - m_rcItem.top;
  double radius = std::min(width, height) / 2.0 * 0.7;
  if (radius < 2) return;
  double cx = m_rcItem.left + width / 2.0, cy = m_rcItem.top + height / 2.0;
  double dot = std::max(1.5, radius / 5.0);
  cairo_save(cr);
  cairo_rectangle(cr, m_rcPaint.left, m_rcPaint.top, m_rcPaint.right - m_rcPaint.left, m_rcPaint.bottom - m_rcPaint.top);
  cairo_clip(cr);
  // Twelve dots; the one at the current frame is solid and the others fade behind it.
  for (int i = 0; i < 12; ++i) {
    // Counts how many steps ago a dot was current. At frame 2, dot 2 has age 0 and alpha 1, dot 1
    // has alpha 11/12, and dot 3 has age 11 and alpha 1/12.
    int age = (m_nFrame - i + 12) % 12;
    double alpha = m_bRunning ? 1.0 - age / 12.0 : 0.35;
    // Steps of 30 degrees, starting at the top.
    double angle = i * kPi / 6.0 - kPi / 2.0;
    cairo_set_source_rgba(cr, ((m_dwDotColor >> 16) & 0xFF) / 255.0, ((m_dwDotColor >> 8) & 0xFF) / 255.0,
                          (m_dwDotColor & 0xFF) / 255.0, alpha);
    cairo_arc(cr, cx + radius * std::cos(angle), cy + radius * std::sin(angle), dot, 0, 2 * kPi);
    cairo_fill(cr);
  }
  cairo_restore(cr);
}

}  // namespace DuiLib
