// The update window: shows the installed and the new version with the release notes,
// downloads the update when the user asks, copies a package over the program folder,
// and then restarts the product or runs the verified installer.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "DuiLib/ClickTable.h"
#include "DuiLib/UIlib.h"
#include "DuiLib/DpiChange.h"
#include "GetCloudInfo.h"

// What the start-up hands the window before it is created.
struct TipWndSetup {
  std::string downloadUrl;  // ANSI
  std::string expectedSha256;
  std::wstring downloadPath;
  std::wstring downloadFolder;
  std::wstring installFolder;
  std::wstring extension;  // lower case
  std::wstring productProgramPath;
  std::map<int, std::string> notes;  // ANSI lines by index
  std::wstring productKey;
  std::wstring currentVersion;
  std::wstring newVersion;
  TransferSettings transfer;
};

// Logo and display name of a product in the update window.
struct ProductRow {
  const wchar_t* key;
  const wchar_t* logoImage;
  const wchar_t* displayName;
};
const ProductRow* FindProductRow(const std::wstring& productKey);

class TipWnd : public DuiLib::WindowImplBase {
 public:
  static constexpr wchar_t kClassName[] = L"01A869E2-5AF2-4F47-9DFB-753EA062261A";
  static constexpr wchar_t kTitle[] = L"Velmora升级";
  static constexpr wchar_t kSkinFile[] = L"main.xml";

  explicit TipWnd(TipWndSetup setup) : setup_(std::move(setup)) {}
  ~TipWnd() override;

  const wchar_t* GetWindowClassName() const override { return kClassName; }
  void OnFinalMessage(HWND hwnd) override;
  void InitWindow() override;
  void OnClick(DuiLib::TNotifyUI& msg) override;
  static const DuiLib::ClickTable<TipWnd>& ClickHandlers();
  LRESULT HandleCustomMessage(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) override;

 protected:
  DuiLib::CDuiString GetSkinFile() override { return kSkinFile; }
  LRESULT ResponseDefaultKeyEvent(WPARAM wParam) override;
  // The window has no sizing border: its caption band drags it, the rest is client area.
  LRESULT OnNcHitTest(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) override;

 private:
  // Message and click handlers, dispatched through the tables in TipWnd.cpp.
  void OnProgress(WPARAM percent);
  void OnUpdateDone(WPARAM done);
  void OnTimer(WPARAM timer);
  void OnDpiChanged(WPARAM wParam, LPARAM lParam);
  void OnUpdateClicked(DuiLib::TNotifyUI&);
  void OnRebootClicked(DuiLib::TNotifyUI&);
  void OnCloseClicked(DuiLib::TNotifyUI&);

  void StartUnpack();
  void ShowOnly(DuiLib::CControlUI* visible);
  void EnableClose(bool enable);
  void SetText(DuiLib::CControlUI* control, const std::wstring& text);

  TipWndSetup setup_;
  std::unique_ptr<GetCloudInfo> worker_;
  bool timerStarted_ = false;
  DuiLib::CDpiChangeTracker dpiChange_;
  DuiLib::CControlUI* closeButton_ = nullptr;
  DuiLib::CControlUI* updateButton_ = nullptr;
  DuiLib::CControlUI* rebootButton_ = nullptr;
  DuiLib::CControlUI* content_ = nullptr;
  DuiLib::CControlUI* currentVersion_ = nullptr;
  DuiLib::CControlUI* newVersion_ = nullptr;
  DuiLib::CControlUI* logo_ = nullptr;
  DuiLib::CControlUI* productName_ = nullptr;
  DuiLib::CControlUI* progressBox_ = nullptr;
  DuiLib::CProgressUI* progress_ = nullptr;
  DuiLib::CControlUI* failure_ = nullptr;  // the red line that says an update failed
};

// What the window says after a failed update: the download found no answer or broke off.
inline constexpr const wchar_t* kUpdateFailedText = L"更新失败，请检查网络后重试";
// What it says when the package came whole but could not be put in place.
inline constexpr const wchar_t* kPackageFailedText = L"更新包无法安装，程序未改动";
// What it says when the package is not the published one: it failed its check and was removed.
inline constexpr const wchar_t* kPackageCheckFailedText = L"更新包校验失败，已删除，程序未改动";
// An item of the package names a place outside the program folder.
inline constexpr const wchar_t* kPackageUnsafeText = L"更新包含有程序文件夹以外的路径，已拒绝，程序未改动";
// The server announced, sent or the package unpacks to more than the updater takes.
inline constexpr const wchar_t* kPackageTooLargeText = L"更新包超出大小限制，已拒绝，程序未改动";
// The package is no archive, or its directory or an item is damaged or cut short.
inline constexpr const wchar_t* kPackageDamagedText = L"更新包已损坏或不完整，程序未改动";

// The line the window shows for a WM_UPDATE_DONE result other than kUpdateInstalled.
const wchar_t* UpdateFailureText(WPARAM done);

// Verifies and unpacks a package over the install folder (an installer is only
// verified), then posts WM_UPDATE_DONE to hwnd with its result. The package is removed
// once it has been installed or refused. Runs detached on a copy of
// what it needs, so a window that closes meanwhile leaves it nothing dangling.
void UnpackAndCopyThread(HWND hwnd, TipWndSetup setup);
