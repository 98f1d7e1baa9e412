#include "ScrCaptureWnd.h"

#include <cstdint>
#include <filesystem>
#include <vector>

#include "CanvasContainerUI.h"
#include "CanvasUI.h"
#include "CaptureMessages.h"
#include "CaptureBitmap.h"
#include "MagnifierUI.h"
#include "platform/win32.h"

namespace {

CScrCaptureWnd* g_scrCaptureWnd = nullptr;

// A private message from the detection thread: wParam TRUE when a window was
// found, lParam its rectangle (valid for the call).
constexpr UINT WM_WINDOW_DETECTED = WM_USER + 2001;

constexpr DWORD kMaskColour = 0x4F000000;
constexpr const wchar_t* kMaskImage = L"zrocryy.png";

// A picture registered under its name and under each scaled name the toolkit
// looks up at 125 to 350 percent, so it is drawn unscaled at every DPI.
std::vector<std::wstring> NamesAtEveryScale(const std::wstring& stem, const std::wstring& extension) {
  std::vector<std::wstring> names{stem + extension};
  for (int scale = 125; scale <= 350; scale += 25) names.push_back(stem + L"@" + std::to_wstring(scale) + extension);
  return names;
}

void RegisterAtEveryScale(DuiLib::CPaintManagerUI& manager, const std::wstring& stem, const std::wstring& extension,
                          HBITMAP bitmap, const RECT& size, bool alpha, bool shared) {
  for (const std::wstring& name : NamesAtEveryScale(stem, extension)) {
    if (!shared) manager.RemoveImage(name.c_str());
    manager.AddImage(name.c_str(), bitmap, size.right - size.left, size.bottom - size.top, alpha, shared);
  }
}

// The search runs off the UI thread and hands its answer back with a sent
// message; it knows only the window handle, so a window that has gone by then
// costs nothing but a failed send. The search looks through the capture window
// (WS_EX_TRANSPARENT) rather than disabling it for the while: input to a disabled
// window is dropped, and a press made during a search would be lost, the drag
// that follows it taken for plain moves.
unsigned AutoSelectWindowThread(void* argument) {
  HWND window = static_cast<HWND>(argument);
  RECT found{0, 0, 0, 0};
  const bool ok = GetWindowRectUnderCursor(found);
  ::SendMessageW(window, WM_WINDOW_DETECTED, ok ? TRUE : FALSE, reinterpret_cast<LPARAM>(&found));
  return 0;
}

}  // namespace

CScrCaptureWnd::~CScrCaptureWnd() {
  if (m_snapshot) ::DeleteObject(m_snapshot);
  if (m_selectionMutex) ::CloseHandle(m_selectionMutex);
}

const std::map<UINT, CScrCaptureWnd::Handler>& CScrCaptureWnd::Handlers() {
  static const std::map<UINT, Handler> handlers{
      {WM_MOUSEMOVE, &CScrCaptureWnd::OnMouseMove},
      {WM_LBUTTONDOWN, &CScrCaptureWnd::OnLeftButtonDown},
      {WM_LBUTTONUP, &CScrCaptureWnd::OnLeftButtonUp},
      {WM_RBUTTONUP, &CScrCaptureWnd::OnRightButtonUp},
      {WM_KEYDOWN, &CScrCaptureWnd::OnKeyPressed},
      {WM_START_CAPTURE, &CScrCaptureWnd::OnStartCapture},
      {WM_WINDOW_DETECTED, &CScrCaptureWnd::OnWindowDetected},
  };
  return handlers;
}

LRESULT CScrCaptureWnd::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  auto handler = Handlers().find(uMsg);
  if (handler != Handlers().end() && m_desktopMask) {
    bool handled = false;
    LRESULT result = (this->*handler->second)(wParam, lParam, handled);
    if (handled) return result;
  }
  return CZrocrWindow::HandleMessage(uMsg, wParam, lParam);
}

void CScrCaptureWnd::OnFinalMessage(HWND hWnd) {
  CZrocrWindow::OnFinalMessage(hWnd);
  if (g_scrCaptureWnd == this) g_scrCaptureWnd = nullptr;
  delete this;
}

DuiLib::CControlUI* CScrCaptureWnd::CreateControl(const wchar_t* pstrClass) {
  const std::wstring tag = pstrClass ? pstrClass : L"";
  if (tag == L"Canvas") return new CCanvasUI;
  if (tag == L"CanvasContainer") return new CCanvasContainerUI;
  if (tag == L"Magnifier") return new CMagnifierUI;
  return nullptr;
}

void CScrCaptureWnd::InitWindow() {
  CZrocrWindow::InitWindow();
  m_desktopImage = m_pm.FindControl(L"desktopimage");
  m_desktopMask = m_pm.FindControl(L"desktopmask");
  m_maskBorder = m_pm.FindControl(L"desktopmaskborder");
  m_canvasContainer = dynamic_cast<DuiLib::CContainerUI*>(m_pm.FindControl(L"desktopcanvascontainer"));
  m_magnifier = m_pm.FindControl(L"magnifier");
  if (!m_desktopImage || !m_desktopMask || !m_maskBorder || !m_canvasContainer || !m_magnifier) {
    // Handlers stay off: they run only once the mask was found.
    m_desktopMask = nullptr;
    ::PostQuitMessage(0);
    return;
  }
  ::SetWindowLongW(m_hWnd, GWL_EXSTYLE, ::GetWindowLongW(m_hWnd, GWL_EXSTYLE) | WS_EX_TRANSPARENT);
  ::GetWindowRect(::GetDesktopWindow(), &m_desktop);
  PlaceOverDesktop();
  TakeSnapshot();
  RegisterMask();
  m_magnifier->SetPos(RECT{0, 0, m_desktop.right - m_desktop.left, m_desktop.bottom - m_desktop.top});
  m_selectionMutex = ::CreateMutexW(nullptr, FALSE, L"SetClipPadding");
}

void CScrCaptureWnd::PlaceOverDesktop() {
  ::SetWindowPos(m_hWnd, HWND_TOPMOST, m_desktop.left, m_desktop.top, m_desktop.right - m_desktop.left,
                 m_desktop.bottom - m_desktop.top, SWP_NOCOPYBITS);
}

void CScrCaptureWnd::TakeSnapshot() {
  HBITMAP snapshot = CaptureSettledDesktopBitmap(m_desktop);
  if (!snapshot) return;
  if (m_snapshot) ::DeleteObject(m_snapshot);
  m_snapshot = snapshot;
  // The snapshot stays in memory, registered under the picture's name: a file of
  // the whole screen in the temp folder would outlive the capture.
  const std::wstring name = m_desktopImagePath.str();
  const auto dot = name.rfind(L'.');
  RegisterAtEveryScale(m_pm, name.substr(0, dot), name.substr(dot), m_snapshot, m_desktop, false, false);
  m_desktopImage->SetBkImage(L"");
  m_desktopImage->SetBkImage(m_desktopImagePath);
  m_desktopImage->Invalidate();
}

void CScrCaptureWnd::RegisterMask() {
  const int width = m_desktop.right - m_desktop.left, height = m_desktop.bottom - m_desktop.top;
  HDC windowDc = ::GetDC(m_hWnd);
  HDC memory = ::CreateCompatibleDC(windowDc);
  HBITMAP mask = ::CreateCompatibleBitmap(windowDc, width, height);
  if (memory && mask) {
    HGDIOBJ old = ::SelectObject(memory, mask);
    DuiLib::CRenderEngine::DrawColor(memory, RECT{0, 0, width, height}, kMaskColour);
    ::SelectObject(memory, old);
    m_maskImageName = kMaskImage;
    // Shared, and the first registration of a name wins: a later capture window
    // of the same run draws the mask the first one made.
    RegisterAtEveryScale(m_pm, L"zrocryy", L".png", mask, m_desktop, true, true);
  }
  if (mask) ::DeleteObject(mask);
  if (memory) ::DeleteDC(memory);
  ::ReleaseDC(m_hWnd, windowDc);
  m_desktopMask->SetBkImage(m_maskImageName);
}

RECT CScrCaptureWnd::GetSelectionRect() const {
  return SelectionRect(m_insets, RECT{0, 0, m_desktop.right - m_desktop.left, m_desktop.bottom - m_desktop.top});
}

void CScrCaptureWnd::SetSelectionRect(const SelectionInsets& insets) {
  ::WaitForSingleObject(m_selectionMutex, INFINITE);
  m_insets = insets;
  DuiLib::CDuiString image;
  image.Format(L"file='%ls' corner='%d,%d,%d,%d' hole='true'", m_maskImageName.GetData(), insets.left, insets.top,
               insets.right, insets.bottom);
  m_desktopMask->SetBkImage(image);
  const RECT selection = GetSelectionRect();
  m_maskBorder->SetPos(selection);
  const int grow = m_canvasContainer->GetInset().left;
  m_canvasContainer->SetPos(
      RECT{selection.left - grow, selection.top - grow, selection.right + grow, selection.bottom + grow});
  ::ReleaseMutex(m_selectionMutex);
}

void CScrCaptureWnd::ShowDraggedSelection() {
  m_maskBorder->SetVisible(false);
  m_canvasContainer->SetVisible(true);
  m_canvasContainer->SetEnabled(true);
}

void CScrCaptureWnd::StartWindowDetection() {
  if (m_detectionStopped || m_detectionRunning.exchange(true)) return;
  m_detectionShowing = m_showing;
  std::uintptr_t thread = _beginthreadex(nullptr, 0, AutoSelectWindowThread, m_hWnd, 0, nullptr);
  if (thread)
    ::CloseHandle(reinterpret_cast<HANDLE>(thread));
  else
    m_detectionRunning = false;
}

LRESULT CScrCaptureWnd::OnWindowDetected(WPARAM wParam, LPARAM lParam, bool& handled) {
  handled = true;
  m_detectionRunning = false;
  // A drag or a click may have come while the search ran: its selection stands.
  if (m_detectionStopped) return 0;
  // A parked window leaves the keyboard to the main window, where Alt+F starts
  // the next capture; what a search begun while parked, or before the window was
  // parked, found is out of date once the window is armed again (the main window
  // was still on the screen, or the pointer was elsewhere).
  if (m_parked || m_detectionShowing != m_showing) return 0;
  ::SetFocus(m_hWnd);
  const auto* found = reinterpret_cast<const RECT*>(lParam);
  if (wParam && found) {
    const SelectionInsets insets = InsetsOfRect(*found, m_desktop);
    if (!(insets == m_insets)) {
      SetSelectionRect(insets);
      m_maskBorder->SetVisible(true);
      m_canvasContainer->SetVisible(false);
    }
  }
  m_magnifier->Invalidate();
  return 0;
}

LRESULT CScrCaptureWnd::OnMouseMove(WPARAM, LPARAM lParam, bool&) {
  if (m_selectionTaken) return 0;
  if (!m_leftButtonDown) {
    if (::GetKeyState(VK_LBUTTON) >= 0) StartWindowDetection();
    return 0;
  }
  const POINT cursor{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  if (m_press.x < 0 || m_press.y < 0 || (cursor.x == m_press.x && cursor.y == m_press.y)) return 0;
  ShowDraggedSelection();
  SetSelectionRect(InsetsOfDrag(m_press, cursor, m_desktop));
  m_detectionStopped = true;
  return 0;
}

LRESULT CScrCaptureWnd::OnLeftButtonDown(WPARAM, LPARAM lParam, bool& handled) {
  if (m_selectionTaken) return 0;
  m_leftButtonDown = true;
  // The press's own position: by the time the message is handled the pointer
  // may have moved on, and the drag would start where it is now.
  m_press = POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  ::ClientToScreen(m_hWnd, &m_press);
  m_canvasContainer->SetEnabled(false);
  handled = true;
  return 0;
}

LRESULT CScrCaptureWnd::OnLeftButtonUp(WPARAM, LPARAM, bool& handled) {
  if (m_selectionTaken) return 0;
  handled = true;
  TakeCapture();
  return 0;
}

LRESULT CScrCaptureWnd::OnRightButtonUp(WPARAM, LPARAM, bool& handled) {
  if (m_selectionTaken) return 0;
  handled = true;
  Cancel();
  return 0;
}

LRESULT CScrCaptureWnd::OnKeyPressed(WPARAM wParam, LPARAM, bool& handled) {
  if (wParam != VK_ESCAPE) return 0;
  handled = true;
  Cancel();
  return 0;
}

LRESULT CScrCaptureWnd::OnStartCapture(WPARAM, LPARAM, bool& handled) {
  handled = true;
  ::GetWindowRect(::GetDesktopWindow(), &m_desktop);
  // The snapshot comes first, with the parked window hidden, so that it shows the
  // desktop as the user sees it; the new snapshot is what is both shown and cut.
  ::ShowWindow(m_hWnd, SW_HIDE);
  TakeSnapshot();
  m_magnifier->SetPos(RECT{0, 0, m_desktop.right - m_desktop.left, m_desktop.bottom - m_desktop.top});
  // A selection left from the cancelled capture would frame the new snapshot;
  // the re-armed window starts dimmed all over, as the first one did.
  m_insets = SelectionInsets{};
  m_desktopMask->SetBkImage(m_maskImageName);
  m_maskBorder->SetVisible(false);
  m_canvasContainer->SetVisible(false);
  m_parked = false;
  ++m_showing;
  PlaceOverDesktop();
  ShowWindow(true, true);
  ::SetFocus(m_hWnd);
  return 0;
}

void CScrCaptureWnd::TakeCapture() {
  m_selectionTaken = true;
  m_detectionStopped = true;
  ShowDraggedSelection();
  SetSelectionRect(m_insets);
  m_press = POINT{-1, -1};
  m_leftButtonDown = false;

  const std::wstring path = MakeTempImageName(L".jpg");
  HBITMAP cropped = CropSelectionBitmap(m_snapshot, GetSelectionRect());
  const bool saved = !path.empty() && cropped && SaveBitmapToFile(cropped, path);
  if (cropped) ::DeleteObject(cropped);
  if (!saved) {
    // Nothing usable was captured (an empty selection or a file that could not
    // be written): the user gets the main window back instead of a broken picture.
    std::error_code ignored;
    if (!path.empty()) std::filesystem::remove(WideToUtf8(path), ignored);
    Cancel();
    return;
  }
  m_capturePath = path;
  // Last: the main window may end this window, and with it this object, in answer.
  ::SendMessageW(m_mainWindow, WM_CAPTURE_DONE, 0, reinterpret_cast<LPARAM>(m_capturePath.c_str()));
}

void CScrCaptureWnd::Cancel() {
  // Shown as it was hidden: a maximised main window comes back maximised.
  if (m_mainWindow) ::ShowWindow(m_mainWindow, SW_SHOW);
  ResetCapture();
}

void CScrCaptureWnd::ResetCapture() {
  m_parked = true;
  ++m_showing;
  ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, 0);
  ::SetWindowLongW(m_hWnd, GWL_EXSTYLE, WS_EX_TOOLWINDOW | WS_EX_TRANSPARENT);
  ClearSelection();
}

void CScrCaptureWnd::ClearSelection() {
  m_canvasContainer->SetEnabled(false);
  m_detectionStopped = false;
  m_selectionTaken = false;
  // A cancel in the middle of a drag must not leave a press behind for the next capture.
  m_leftButtonDown = false;
  m_press = POINT{-1, -1};
  POINT cursor;
  ::GetCursorPos(&cursor);
  ::ScreenToClient(m_hWnd, &cursor);
  ::SendMessageW(m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(cursor.x, cursor.y));
}

CScrCaptureWnd* GetScrCaptureWnd() {
  if (!g_scrCaptureWnd) g_scrCaptureWnd = new CScrCaptureWnd();
  return g_scrCaptureWnd;
}

void OpenScrCapture(HWND mainWindow) {
  CScrCaptureWnd* window = GetScrCaptureWnd();
  if (!window->GetHWND()) {
    window->Create(mainWindow, L"", WS_POPUP | WS_VISIBLE, 0);
    window->SetMainWindow(mainWindow);
    window->ShowWindow(true, true);
  } else {
    ::SendMessageW(window->GetHWND(), WM_START_CAPTURE, 0, 0);
  }
}
