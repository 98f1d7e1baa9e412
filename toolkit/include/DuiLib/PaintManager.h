// One per skin window: owns the control tree, the window's images, fonts,
// default attributes and DPI, turns window messages into control events and
// control actions into notifications. The static part holds what the process
// shares: the program instance and the skin archive.
#pragma once

#include <deque>
#include <map>
#include <memory>
#include <vector>

#include "DuiLib/Control.h"
#include "DuiLib/DPI.h"
#include "DuiLib/Render.h"
#include "DuiLib/Shadow.h"

namespace DuiLib {

class CPaintManagerUI {
 public:
  CPaintManagerUI();
  ~CPaintManagerUI();

  // Process-wide.
  static void SetInstance(HINSTANCE instance);
  static HINSTANCE GetInstance();
  // The program folder with a trailing "/".
  static CDuiString GetInstancePath();
  static void SetResourcePath(const wchar_t* path);
  static CDuiString GetResourcePath();
  // Hands over a skin archive held in memory; the bytes are copied. Archives
  // with a password are not supported (none is used): a password fails.
  static bool SetResourceZip(const void* data, unsigned int size, const wchar_t* password = nullptr);
  // Reads a skin file: from the archive when one is set, else from the
  // resource folder; absolute paths always from disk. False when it is missing.
  static bool GetResourceFile(const wchar_t* name, std::vector<unsigned char>& out);
  // Whether every item of the archive handed over reads; false without an archive.
  static bool ResourceZipReadsWhole();
  static void MessageLoop();
  static void Term();

  // The window.
  void Init(HWND hWnd, const wchar_t* name = nullptr);
  HWND GetPaintWindow() const { return m_hWndPaint; }
  CDuiString GetName() const { return m_sName; }
  POINT GetMousePos() const { return m_ptLastMousePos; }
  SIZE GetClientSize() const;

  // Window attributes of the skin.
  SIZE GetInitSize();
  void SetInitSize(int cx, int cy);
  RECT GetSizeBox();
  void SetSizeBox(RECT rc);
  RECT GetCaptionRect();
  void SetCaptionRect(RECT rc);
  SIZE GetRoundCorner();
  void SetRoundCorner(int cx, int cy);
  SIZE GetMinInfo();
  void SetMinInfo(int cx, int cy);
  SIZE GetMaxInfo();
  void SetMaxInfo(int cx, int cy);
  DWORD GetDefaultBkColor() const { return m_dwWindowBkColor; }
  void SetDefaultBkColor(DWORD color) { m_dwWindowBkColor = color; }
  DWORD GetDefaultDisabledColor() const { return m_dwDefaultDisabledColor; }
  DWORD GetDefaultFontColor() const { return m_dwDefaultFontColor; }
  void SetDefaultFontColor(DWORD color) { m_dwDefaultFontColor = color; }

  // DPI.
  CDPI* GetDPIObj() { return &m_dpi; }
  const CDPI* GetDPIObj() const { return &m_dpi; }
  // Takes the display's DPI. The window's skin size grows with it, but never past
  // the work area: where the scaled size would not fit, the window takes the
  // largest scale at which it does. A window owned by another takes no larger
  // scale than its owners take by the same rule.
  void SetDPI(int dpi);
  // Takes a scale in percent as it is: a window that lies over another follows
  // that one's scale.
  void SetScale(int percent);
  // Drops images loaded for the old scale and lays the window out again.
  void ResetDPIAssets();

  // Images: registered ones first (the first registration of a name wins),
  // then the @-variant of the current scale, then the plain file.
  const TImageInfo* GetImage(const wchar_t* name);
  const TImageInfo* GetImageEx(const wchar_t* name, DWORD mask = 0);
  // Registers a bitmap of the platform layer; the pixels are copied.
  const TImageInfo* AddImage(const wchar_t* name, HBITMAP bitmap, int width, int height, bool alpha,
                             bool shared = false);
  // Registers a decoded image; the manager takes ownership.
  const TImageInfo* AddImage(const wchar_t* name, TImageInfo* image, bool shared = false);
  // Drops a registered image of that name and the pictures decoded from a file of that name.
  bool RemoveImage(const wchar_t* name);
  void RemoveAllImages();
  // True when the file behind an image string exists for this window.
  bool ImageExists(const wchar_t* name);
  // The file name the image string's name resolves to at the current scale.
  CDuiString ResolveImageName(const wchar_t* name);

  // Fonts.
  int AddFont(int id, const wchar_t* name, int size, bool bold, bool underline, bool italic,
              bool isDefault = false);
  HFONT GetFont(int id);
  const TFontInfo* GetFontInfo(int id);
  void SetDefaultFont(const wchar_t* name, int size, bool bold, bool underline, bool italic);

  // Default attribute lists by control class name (lower case compare).
  void AddDefaultAttributeList(const wchar_t* controlName, const wchar_t* list);
  const wchar_t* GetDefaultAttributeList(const wchar_t* controlName) const;

  // The tree.
  bool AttachDialog(CControlUI* root);
  bool InitControls(CControlUI* control, CControlUI* parent = nullptr);
  void ReapObjects(CControlUI* control);
  CControlUI* GetRoot() const { return m_pRoot; }
  CControlUI* FindControl(POINT pt) const;
  CControlUI* FindControl(const wchar_t* name) const;
  CControlUI* FindSubControlByPoint(CControlUI* parent, POINT pt) const;
  CControlUI* FindSubControlByName(CControlUI* parent, const wchar_t* name) const;
  CControlUI* FindSubControlByClass(CControlUI* parent, const wchar_t* className, int index = 0);
  // Controls register their names here as they join the tree.
  void NameControl(CControlUI* control);
  void UnnameControl(CControlUI* control);
  // Lays the root out in the client rectangle now (also used without a window).
  void LayoutRoot(RECT client);
  bool IsUpdateNeeded() const { return m_bUpdateNeeded; }
  // Lays the window out now if something changed since the last layout, so
  // hit tests before the first paint see where controls are.
  void EnsureLayout();
  void NeedUpdate();
  void Invalidate();
  void Invalidate(const RECT& rc);
  // Paints the tree into a device context (also used without a window).
  void Paint(HDC hDC, const RECT& rcPaint);
  // Removing a control while one of its events runs: it is deleted when the
  // outermost event has finished.
  void AddDelayedCleanup(CControlUI* control);

  // Focus, capture, timers.
  CControlUI* GetFocus() const { return m_pFocus; }
  void SetFocus(CControlUI* control);
  // Moves the focus to the next (or previous) visible, enabled control that
  // takes the Tab key, in layout order, wrapping at the ends.
  bool SetNextTabControl(bool forward = true);
  void SetCapture();
  void ReleaseCapture();
  bool IsCaptured() const { return m_bMouseCapture; }
  // The input method composes into the edit with the focus: that edit tells where its
  // caret stands (window coordinates), and null once it no longer takes text.
  void SetInputMethodCaret(const RECT* caret);
  bool SetTimer(CControlUI* control, UINT timerId, UINT elapse);
  bool KillTimer(CControlUI* control, UINT timerId);
  void KillTimer(CControlUI* control);
  // Changes the mouse pointer (IDC_ value; 0 is the arrow).
  void SetCursorShape(int cursorId);

  // Notifications and message filters.
  bool AddNotifier(INotifyUI* notifier);
  bool RemoveNotifier(INotifyUI* notifier);
  void SendNotify(TNotifyUI& msg, bool async = false);
  void SendNotify(CControlUI* control, const wchar_t* type, WPARAM wParam = 0, LPARAM lParam = 0,
                  bool async = false);
  bool AddPreMessageFilter(IMessageFilterUI* filter);
  bool RemovePreMessageFilter(IMessageFilterUI* filter);
  bool AddMessageFilter(IMessageFilterUI* filter);
  bool RemoveMessageFilter(IMessageFilterUI* filter);
  bool AddPostPaint(CControlUI* control);
  bool RemovePostPaint(CControlUI* control);

  // Window messages to control events; true when the message was consumed.
  bool PreMessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes);
  bool MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes);
  // Delivers a mouse or key event the way a window message would (tests and
  // the window layer share this road).
  void DispatchMouse(int type, POINT pt, WPARAM wParam = 0, LPARAM lParam = 0);
  void DispatchKey(int type, wchar_t key, WPARAM wParam = 0, LPARAM lParam = 0);

  CShadowUI* GetShadow() { return &m_shadow; }
  // The tool tip shown now, empty when none.
  CDuiString GetShownToolTip() const { return m_sToolTip; }

  // Layout-editing mode switches read by the extension that implements it.
  bool GetShowLine() const { return m_bShowLine; }
  void SetShowLine(bool show) { m_bShowLine = show; }
  CDuiString GetXmlPath() const { return m_sXmlPath; }
  void SetXmlPath(const CDuiString& path) { m_sXmlPath = path; }
  void SetControlExtension(IControlExtensionUI* extension) { m_pExtension = extension; }
  // The extension of this window, or else the process-wide one.
  IControlExtensionUI* GetControlExtension() const;
  // An extension every window uses unless it has its own (a build of the toolkit that adds a mode).
  static void SetDefaultControlExtension(IControlExtensionUI* extension);

 private:
  void ApplyDPI(const CDPI& dpi);
  struct TimerEntry {
    CControlUI* control;
    UINT localId;
    UINT windowId;
    UINT elapse;
  };
  struct EventDepth {
    explicit EventDepth(CPaintManagerUI* m) : manager(m) { ++manager->m_nEventDepth; }
    ~EventDepth();
    CPaintManagerUI* manager;
  };
  void FlushDelayedCleanup();
  void ShowToolTip(CControlUI* control, POINT pt);
  void HideToolTip();
  void PaintToolTip(HDC hDC);
  void HideToolTipOfMovedControl();
  void FireMouse(CControlUI* control, int type, POINT pt, WPARAM wParam, LPARAM lParam);
  void UpdateHover(POINT pt);
  bool HandleKey(UINT uMsg, WPARAM wParam, LPARAM lParam);
  void ClearImageCache();
  const TImageInfo* LoadImageFile(const wchar_t* fileName, DWORD mask);

  HWND m_hWndPaint = nullptr;
  HIMC m_hInputContext = nullptr;  // made when an edit first takes the focus
  CDuiString m_sName;
  CControlUI* m_pRoot = nullptr;
  CControlUI* m_pFocus = nullptr;
  CControlUI* m_pEventHover = nullptr;
  CControlUI* m_pEventClick = nullptr;
  CControlUI* m_pEventKey = nullptr;
  bool m_bMouseCapture = false;
  bool m_bMouseTracking = false;
  bool m_bUpdateNeeded = true;
  bool m_bFirstLayout = true;
  POINT m_ptLastMousePos{-1, -1};
  RECT m_rcLayout;
  SIZE m_szInitWindowSize;
  SIZE m_szMinWindow;
  SIZE m_szMaxWindow;
  SIZE m_szRoundCorner;
  RECT m_rcSizeBox;
  RECT m_rcCaption;
  DWORD m_dwWindowBkColor = 0;
  DWORD m_dwDefaultDisabledColor = 0xFFA7A6AA;
  DWORD m_dwDefaultFontColor = 0xFF000000;
  CDPI m_dpi;
  CShadowUI m_shadow;
  std::map<CDuiString, CControlUI*> m_names;
  std::vector<INotifyUI*> m_notifiers;
  std::vector<IMessageFilterUI*> m_preFilters;
  std::vector<IMessageFilterUI*> m_filters;
  std::vector<CControlUI*> m_postPaint;
  std::vector<CControlUI*> m_delayedCleanup;
  std::deque<TNotifyUI> m_asyncNotify;
  std::vector<TimerEntry> m_timers;
  UINT m_nextTimerId = 0x1000;
  int m_nEventDepth = 0;
  std::map<CDuiString, std::unique_ptr<TImageInfo>> m_registeredImages;
  std::map<CDuiString, std::unique_ptr<TImageInfo>> m_loadedImages;
  // Image names resolved for the current scale, so painting does not search again.
  std::map<CDuiString, CDuiString> m_resolvedNames;
  std::map<int, TFontInfo> m_fonts;
  TFontInfo m_defaultFont;
  std::map<CDuiString, CDuiString> m_defaultAttributes;
  CDuiString m_sToolTip;
  POINT m_ptToolTip;
  RECT m_rcToolTip;
  // The control the tip speaks of and where it was when the tip came up.
  CControlUI* m_pToolTipControl = nullptr;
  RECT m_rcToolTipControl;
  bool m_bShowLine = false;
  CDuiString m_sXmlPath;
  IControlExtensionUI* m_pExtension = nullptr;
};

}  // namespace DuiLib
