// The OCR result window: the recognised picture with a red box around every
// block, the blocks' texts as editable rows beside it, hover and click
// highlighting both ways, zoom by wheel or by the main window's controls, panning
// by drag, and a copy button for all texts.
#pragma once

#include <string>
#include <vector>

#include "ButtonUser.h"
#include "OcrTextMessages.h"
#include "ZrocrWindow.h"

// What the result window needs of the main window that owns it.
class IOcrTextHost {
 public:
  virtual ~IOcrTextHost() = default;
  // The window that receives WM_ZOOM_CHANGED and WM_CHECK_CAPTURE_HOTKEY.
  virtual HWND GetHostWindow() = 0;
  // The shown picture's path (the user data of the main window's `showpic_solaocr`).
  virtual std::wstring GetPicturePath() = 0;
  virtual void SetPicturePath(const std::wstring& path) = 0;
  // The blocks of the current mode: single image or capture; other modes have none here.
  virtual std::vector<tagScShape> GetResultBlocks() = 0;
  // Shows a zoom in percent on the main window's slider `slider_Value` and text `edit_scale`.
  virtual void ShowZoomPercent(int percent) = 0;
};

class COcrTextWnd : public CZrocrWindow {
 public:
  explicit COcrTextWnd(IOcrTextHost* host);
  const wchar_t* GetWindowClassName() const override { return L"OCRWnd"; }
  DuiLib::CControlUI* CreateControl(const wchar_t* className) override;
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
  LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;

  // What loading a picture works out before anything is shown: the working copy (the
  // picture, or a smaller JPEG copy of it, which the recognition reads), its size, and the
  // file the picture control draws. Touches no window: it may run on any thread.
  struct PreparedPicture {
    std::wstring working;
    std::wstring background;
    int width = 0, height = 0;  // of the working copy; 0 when it cannot be read
  };
  static PreparedPicture PreparePicture(const std::wstring& original);

  // ClearPicture, then the prepared main window's picture shown, all on this thread.
  void LoadPicture();
  // No picture and no rows until the next one is shown.
  void ClearPicture();
  // Shows a prepared picture. With an image (taken over), the control draws it for the
  // background file; without, the toolkit decodes that file when it paints.
  void ShowPreparedPicture(const PreparedPicture& picture, DuiLib::TImageInfo* image);
  void ShowResult();
  void CenterPicture();
  // The window lies over the main window and takes its scale, which may be smaller
  // than the display's where the main window would not fit the screen at it.
  void FollowScale(int percent) { m_pm.SetScale(percent); }
  int GetZoomStep() const { return m_zoomStep; }
  // All rows' texts, then the texts of the blocks too many to list, each followed by
  // CR LF: what the copy button puts on the clipboard.
  std::wstring JoinedRowTexts();

 protected:
  DuiLib::CDuiString GetSkinFile() override { return L"ocrwriting.xml"; }
  void InitWindow() override;
  void OnClick(DuiLib::TNotifyUI& msg) override;
  void Notify(DuiLib::TNotifyUI& msg) override;

 private:
  using MessageHandler = LRESULT (COcrTextWnd::*)(WPARAM, LPARAM);
  LRESULT OnSelectBlock(WPARAM wParam, LPARAM lParam);
  LRESULT OnHighlight(WPARAM wParam, LPARAM lParam);
  LRESULT OnPan(WPARAM wParam, LPARAM lParam);
  LRESULT OnZoomStep(WPARAM wParam, LPARAM lParam);
  LRESULT OnSetZoom(WPARAM wParam, LPARAM lParam);
  void OnCopy(DuiLib::TNotifyUI&);

  int AreaWidth();
  int WindowHeight();
  void PlacePicture(bool keepAsHome);
  void ApplyZoomStep(int step);
  void FillList();
  // A block's text as its row shows it: on one line.
  static std::wstring OneLine(const tagScShape& block);
  // Gives every row the height its text takes at the list's width.
  void FitRowHeights();
  // Hovering at a point of the window (client coordinates).
  void OnMouseMove(POINT pt);
  // The pointer left the window: no row, block or button keeps the look of being pointed at.
  void ForgetHover();
  // The copy button's look while the pointer is over it, or not.
  void ShowCopyButtonHot(bool hot);
  void OnWheel(WPARAM wParam, LPARAM lParam);
  DuiLib::CControlUI* RowEdit(int index);
  void Colour(DuiLib::CControlUI* edit, DWORD colour);

  IOcrTextHost* m_host = nullptr;
  CButtonUser* m_picture = nullptr;
  DuiLib::CControlUI* m_copyButton = nullptr;
  DuiLib::CListUI* m_list = nullptr;
  DuiLib::CControlUI* m_placeholder = nullptr;  // VerInit0
  DuiLib::CControlUI* m_listPanel = nullptr;    // VerInit1
  DuiLib::CControlUI* m_copyBar = nullptr;      // HorInit3
  int m_zoomStep = 0;
  int m_pictureWidth = 0;
  int m_pictureHeight = 0;
  DuiLib::CControlUI* m_hoveredEdit = nullptr;
  DuiLib::CControlUI* m_selectedEdit = nullptr;
  int m_selectedNumber = 0;
  int m_rowHeight = 0;
  // Blocks that have a row; the copy takes the rest from the blocks themselves.
  size_t m_listedBlocks = 0;
  bool m_altHeld = false;
};

// Puts wide text on the clipboard as CF_UNICODETEXT; false when the clipboard
// could not be opened or the text not placed.
bool CopyTextToClipboard(const std::wstring& text);
