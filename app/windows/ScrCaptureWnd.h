// ZROCR's full-screen capture window. It freezes the screen in a snapshot, dims
// it, lets the user pick a region (the window under the cursor, found on a short
// worker thread, or a rectangle dragged with the left button), writes the region
// to a file in the private temp folder and hands the file's path to the main
// window with WM_CAPTURE_DONE. Esc or a right click parks it until the next
// capture; the main window closes it after a capture, and the object deletes
// itself with its window.
#pragma once

#include <atomic>
#include <map>
#include <string>

#include "CaptureSelection.h"
#include "ZrocrWindow.h"
#include "platform/window.h"

class CScrCaptureWnd : public CZrocrWindow {
 public:
  CScrCaptureWnd() = default;
  ~CScrCaptureWnd() override;

  const wchar_t* GetWindowClassName() const override { return L"UIScrCaptureFrame"; }
  UINT GetClassStyle() const override { return CS_SAVEBITS | CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW; }
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
  void OnFinalMessage(HWND hWnd) override;
  DuiLib::CControlUI* CreateControl(const wchar_t* pstrClass) override;

  // The window that is shown again on cancel and receives WM_CAPTURE_DONE.
  void SetMainWindow(HWND mainWindow) { m_mainWindow = mainWindow; }
  SelectionInsets GetSelectionInsets() const { return m_insets; }
  // The selection in window coordinates (the window's origin is the desktop's).
  RECT GetSelectionRect() const;
  // The path of the last captured file.
  const std::wstring& GetCapturePath() const { return m_capturePath; }

 protected:
  DuiLib::CDuiString GetSkinFile() override { return L"ScrCapture.xml"; }
  void InitWindow() override;

 private:
  using Handler = LRESULT (CScrCaptureWnd::*)(WPARAM, LPARAM, bool& handled);
  static const std::map<UINT, Handler>& Handlers();

  LRESULT OnMouseMove(WPARAM, LPARAM lParam, bool& handled);
  LRESULT OnLeftButtonDown(WPARAM, LPARAM, bool& handled);
  LRESULT OnLeftButtonUp(WPARAM, LPARAM, bool& handled);
  LRESULT OnRightButtonUp(WPARAM, LPARAM, bool& handled);
  LRESULT OnKeyPressed(WPARAM wParam, LPARAM, bool& handled);
  LRESULT OnStartCapture(WPARAM, LPARAM, bool& handled);
  LRESULT OnWindowDetected(WPARAM wParam, LPARAM lParam, bool& handled);

  void PlaceOverDesktop();
  // Takes a new snapshot and shows it; the old one is dropped.
  void TakeSnapshot();
  void RegisterMask();
  void StartWindowDetection();
  void SetSelectionRect(const SelectionInsets& insets);
  void ShowDraggedSelection();
  void TakeCapture();
  void Cancel();
  void ResetCapture();
  void ClearSelection();

  HWND m_mainWindow = nullptr;
  RECT m_desktop{0, 0, 0, 0};
  SelectionInsets m_insets;
  POINT m_press{-1, -1};
  // A detection thread runs; a mouse move starts no other.
  std::atomic<bool> m_detectionRunning{false};
  // A drag or a selection has started: detection stays off and late results are dropped.
  bool m_detectionStopped = false;
  bool m_selectionTaken = false;
  // Cancelled and moved out of sight until the next WM_START_CAPTURE.
  bool m_parked = false;
  // Counts parkings and re-armings: a search finds what was under the pointer for
  // the showing it began in, and is out of date in any other.
  unsigned m_showing = 0;
  unsigned m_detectionShowing = 0;  // the showing the running search began in
  bool m_leftButtonDown = false;
  HBITMAP m_snapshot = nullptr;
  DuiLib::CDuiString m_desktopImagePath = L"desktopimage.bmp";
  DuiLib::CDuiString m_maskImageName = L"desktopimagemask.bmp";
  std::wstring m_capturePath;
  HANDLE m_selectionMutex = nullptr;

  DuiLib::CControlUI* m_desktopImage = nullptr;
  DuiLib::CControlUI* m_desktopMask = nullptr;
  DuiLib::CControlUI* m_maskBorder = nullptr;
  DuiLib::CContainerUI* m_canvasContainer = nullptr;
  DuiLib::CControlUI* m_magnifier = nullptr;
};

// The one capture window object, allocated on first use; cleared when its window ends.
CScrCaptureWnd* GetScrCaptureWnd();
// What the main window does for a capture: creates the capture window over the
// desktop the first time, else re-arms the parked one with WM_START_CAPTURE (1225).
// The capture arrives at the main window as WM_CAPTURE_DONE (3024).
void OpenScrCapture(HWND mainWindow);
