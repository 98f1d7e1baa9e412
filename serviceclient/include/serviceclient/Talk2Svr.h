// The service client that a host window keeps for its whole life: start-up
// (main.ini, machine id, webreq), the update check with the settings the service
// hands out, and the usage-statistics upload at exit.
#pragma once

#include <memory>
#include <string>

#include "platform/wintypes.h"
#include "serviceclient/CheckUpdateInfo.h"

namespace Talk2Svr {

// Kinds of message window; the values are fixed.
enum MessageBoxUI { ExitProgram = 2, AboutSoftware = 3, CopyRight = 4, UpGrade = 5, NewVersion = 6, MessageWnd = 8 };

// Kinds of title-bar panel.
enum TitleWndUI { ServiceInfo = 1, MenuInfo = 2 };

struct UpdateCheckState;

class CTalk2Svr {
 public:
  CTalk2Svr(HWND host, bool flag);
  ~CTalk2Svr();
  CTalk2Svr(const CTalk2Svr&) = delete;
  CTalk2Svr& operator=(const CTalk2Svr&) = delete;

  // Start-up: branding, main.ini, browser emulation, machine id, webreq, and the
  // start-up thread with the update check. Returns without waiting for that thread.
  void Init(std::string& productCode);
  void SetLogPath(std::wstring& folder);
  std::wstring GetLogPathW();
  void SetVersionInfo(std::wstring& version);

  void WriteValuetoIni(std::string section, std::string key, std::string value);
  std::string GetValueByIni(std::string section, std::string key);
  char* GetMacCode();
  char* GetPos();
  std::wstring GetCurrentPathW();

  static std::wstring Utf8toUnicode(std::string text);
  static std::string Utf8toANSI(std::string text);

  // Kept for callers of the interface; they send and encode nothing.
  static std::string post_message(std::string url, std::string& body, int* errorCode);
  static std::string urlencode_message(std::string& text);

  // The update check request: fills info from the reply and returns the contact address.
  static std::string GetSetting(std::string channel, tag_Check_Update_Info& info, std::string version,
                                bool preferAfterSales, int* errorCode);
  // Asks the service and keeps the contact address it gives, also in main.ini.
  char* GetSettingQQ();
  void GotoQQ();

  // Opens a message window of that kind modally on the calling thread and returns how
  // it closed (ExitProgram and MessageWnd), else 0; 0 too when an equal one is open.
  int MessageWndUI(MessageBoxUI kind, bool ownedByAbout, const wchar_t* text, bool restart);
  // Drops a title-bar panel below the point (client coordinates of the host window);
  // the panel lives in the calling thread's message loop and closes on focus loss.
  void ShowTitleWndUI(TitleWndUI kind, POINT at, int upwardAdjust);

  // The feedback window, modal on the calling thread.
  void ShowFeedBackWnd();
  // Send a feedback or a report to the service without a window; return 0 at once.
  static int SendFeedBack(std::string& content, std::string& email, std::string& phone);
  static int SendReport(std::string& content, std::string machineId, std::string email, std::string phone);

  // Hands the usage counts ("id|value," pairs) to an upload thread; returns 0 at once.
  int TongjiFunc(std::string& events, bool keepVisible);

  // Copies for the host and for tests; the start-up thread writes the originals.
  tag_Check_Update_Info UpdateInfo() const;
  std::string ContactAddress() const;
  std::string IniPath() const;
  std::string ProductCode() const { return productCode_; }
  std::string DisplayName() const { return displayName_; }
  std::string FullProductName() const { return fullProductName_; }
  HWND HostWindow() const { return host_; }
  std::wstring VersionText() const;
  std::string Logo80() const { return logo80_; }

 private:
  static std::string get_message(std::string url, int* errorCode, std::string tag);
  // An update the service offers: applied at once when quiet, else through the upgrade window.
  void ApplyOffer(const tag_Check_Update_Info& offer);

  // The update information, contact address and version text, which the start-up
  // thread fills in while the host reads them. The destructor closes that thread's
  // windows and waits for it to end (at most kWindowThreadsWait).
  std::shared_ptr<UpdateCheckState> updateState_;
  std::string productCode_;
  std::string serviceBaseAddress_;
  std::string displayName_;
  std::string logo40_;
  std::string logo80_;
  std::string fullProductName_;
  std::string contactAddress_;  // the last address GetSettingQQ handed out
  std::string machineId_;
  std::string channelCode_;
  HWND host_ = nullptr;
  std::wstring logFolder_;
  std::string iniFolder_;
  std::string iniPath_;
  HWND lastAboutWindow_ = nullptr;
  bool flag_ = false;
};

}  // namespace Talk2Svr
