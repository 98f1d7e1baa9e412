// A host program for the service client, run by the tests from a program folder of
// their own (its settings.ini names the stand-in services). It plays one scenario and
// prints its results as "@@name=value" lines; with --hold it then waits until its
// standard input ends, so that a test can watch what its threads still send. With
// --window the client gets a real (headless) host window, and the host reports what
// reached it: WM_CLOSE in its queue and whether it is still visible.
//   helmclient_host getsetting CHANNEL VERSION PREFER(0|1)
//   helmclient_host startup VERSION
//   helmclient_host exitwithupgrade
//   helmclient_host tongji EVENTS VERSION [--keep-visible]
//   helmclient_host machineid
//   helmclient_host emulation [--create-key]
//   helmclient_host gotoqq
//   helmclient_host copyright PERCENT
// Message boxes and shell starts are answered and recorded, never shown or run.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <thread>

#include "FeedbackWnd.h"
#include "MessageWnd.h"
#include "WindowTestSupport.h"
#include "platform/codepage.h"
#include "platform/dialogs.h"
#include "platform/shell.h"
#include "platform/message.h"
#include "platform/profile.h"
#include "platform/registry.h"
#include "platform/window.h"
#include "serviceclient/Talk2Svr.h"

namespace {

void Print(const char* name, const std::string& value) { std::printf("@@%s=%s\n", name, value.c_str()); }
void Print(const char* name, const std::wstring& value) { Print(name, WideToUtf8(value)); }
void Print(const char* name, long long value) { Print(name, std::to_string(value)); }

void PrintInfo(const Talk2Svr::tag_Check_Update_Info& info) {
  Print("code", info.code);
  Print("contact", info.contactAddress);
  Print("website", info.website);
  Print("copyright", info.copyright);
  Print("helpsite", info.helpsite);
  Print("message", info.message);
  Print("hasUpdate", info.hasUpdate ? 1 : 0);
  Print("ver", info.ver);
  Print("md5", info.md5);
  Print("iszip", info.iszip ? 1 : 0);
  Print("isquietly", info.isquietly ? 1 : 0);
  Print("setupname", info.setupname);
}

bool HasFlag(int argc, char** argv, const char* flag) {
  for (int i = 2; i < argc; ++i)
    if (std::strcmp(argv[i], flag) == 0) return true;
  return false;
}

HWND CreateHostWindow() {
  WNDCLASSW windowClass;
  windowClass.lpfnWndProc = DefWindowProcW;
  windowClass.lpszClassName = L"HelmclientTestHost";
  RegisterClassW(&windowClass);
  return CreateWindowExW(0, L"HelmclientTestHost", L"host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100,
                         nullptr, nullptr, nullptr, nullptr);
}

void ReportHostWindow(HWND host) {
  if (host == nullptr) return;
  // Everything but WM_CLOSE is handled as usual (painting must be validated, or it
  // stays queued); the loop is bounded all the same.
  MSG message;
  int closes = 0;
  for (int i = 0; i < 1000 && PeekMessageW(&message, host, 0, 0, PM_REMOVE); ++i) {
    if (message.message == WM_CLOSE) ++closes;
    else DispatchMessageW(&message);
  }
  Print("wm_close", closes);
  Print("host_visible", IsWindowVisible(host) ? 1 : 0);
}

constexpr wchar_t kEmulationKey[] =
    L"SOFTWARE\\Microsoft\\Internet Explorer\\Main\\FeatureControl\\FEATURE_BROWSER_EMULATION";

void CreateEmulationKey() {
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, kEmulationKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) ==
      ERROR_SUCCESS)
    RegCloseKey(key);
}

// "missing key", "missing value" or the value in decimal.
std::string EmulationValue() {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kEmulationKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return "missing key";
  DWORD value = 0, type = 0, size = sizeof(value);
  const LSTATUS status =
      RegQueryValueExW(key, L"helmclient_host", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
  RegCloseKey(key);
  if (status != ERROR_SUCCESS || type != REG_DWORD) return "missing value";
  return std::to_string(value);
}

// Waits for the start-up thread's check, which ends by writing "qq", empty or not. A
// busy machine may take many seconds; a check that never ends is reported, since what
// the scenario then shows lacks the service's answer.
void WaitForStartupCheck(Talk2Svr::CTalk2Svr& client) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
  char qq[16] = {};
  for (;;) {
    GetPrivateProfileStringA("uinfo", "qq", "\x01", qq, sizeof(qq), client.IniPath().c_str());
    if (std::strcmp(qq, "\x01") != 0) return;
    if (std::chrono::steady_clock::now() > deadline) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
  }
  Print("startup_check", "unfinished");
}

void RecordDialogsAndLaunches(HWND host) {
  SetDialogResponder([host](const DialogRequest& request) {
    DialogAnswer answer;
    if (request.kind != DialogRequest::Kind::MessageBox) return answer;
    Print("messagebox", WideToUtf8(request.title) + "|" + WideToUtf8(request.text) + "|" +
                            std::to_string(request.flags) + "|" + (request.owner == host ? "host" : "other"));
    answer.result = IDOK;
    return answer;
  });
  SetShellLauncher([](const ShellLaunch& launch) {
    std::string line = launch.verb;
    for (const std::string& argument : launch.argv) line += "|" + argument;
    Print("launch", line);
    return true;
  });
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  // An offered update opens the upgrade window: never on the caller's display.
  unsetenv("DISPLAY");
  const std::string scenario = argv[1];
  const bool hold = HasFlag(argc, argv, "--hold");
  const HWND host = HasFlag(argc, argv, "--window") ? CreateHostWindow() : nullptr;

  if (scenario == "emulation" && HasFlag(argc, argv, "--create-key")) CreateEmulationKey();
  RecordDialogsAndLaunches(host);

  Talk2Svr::CTalk2Svr client(host, false);
  std::string product = "zrocr";
  client.Init(product);
  // As a host does, the version follows Init at once.
  std::wstring version = Utf8ToWide(scenario == "startup" && argc >= 3  ? argv[2]
                                    : scenario == "tongji" && argc >= 4 ? argv[3]
                                                                        : "1.0.0.5");
  client.SetVersionInfo(version);
  Print("init", "done");
  Print("ini", client.IniPath());
  Print("program", client.GetCurrentPathW());

  if (scenario == "getsetting" && argc >= 5) {
    // Let the start-up thread's own check finish first, so that the measured request
    // does not queue behind it.
    WaitForStartupCheck(client);
    Talk2Svr::tag_Check_Update_Info info;
    const auto start = std::chrono::steady_clock::now();
    const std::string contact =
        Talk2Svr::CTalk2Svr::GetSetting(argv[2], info, argv[3], std::strcmp(argv[4], "1") == 0, nullptr);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    Print("elapsed_ms", std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
    Print("returned", contact);
    PrintInfo(info);
  } else if (scenario == "feedback" && argc >= 5) {
    WaitForStartupCheck(client);
    std::string content = argv[2], email = argv[3], phone = argv[4];
    Print("feedback", Talk2Svr::CTalk2Svr::SendFeedBack(content, email, phone));
    Print("report", Talk2Svr::CTalk2Svr::SendReport(content, "MID-1", email, phone));
    // The requests go out on webreq's threads; the process stays until they are sent.
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
  } else if (scenario == "feedbackwindow" && argc >= 5) {
    WaitForStartupCheck(client);
    helmtest::WhenWindowOpens(L"mainwnd", L"feedBack", [&](HWND window) {
      auto* feedback = helmtest::WindowObject<Talk2Svr::ShowFeedBack>(window);
      feedback->PaintManager().FindControl(L"feedInfo")->SetText(Utf8ToWide(argv[2]).c_str());
      feedback->PaintManager().FindControl(L"phone")->SetText(Utf8ToWide(argv[3]).c_str());
      Print("picture", feedback->AddPicture(Utf8ToWide(argv[4])) ? 1 : 0);
      helmtest::Click(feedback->PaintManager(), L"submit");
      Print("showinfo", WideToUtf8(feedback->PaintManager().FindControl(L"showinfo")->GetText().GetData()));
    });
    const auto start = std::chrono::steady_clock::now();
    client.ShowFeedBackWnd();  // closes by itself a second after the submission
    const auto elapsed = std::chrono::steady_clock::now() - start;
    Print("window_ms", std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
  } else if (scenario == "copyright" && argc >= 3) {
    // The notice at that scale, with the service's text: the height its text was given
    // and the height the text takes wrapped in it, both in the window's pixels.
    const int percent = std::atoi(argv[2]);
    WaitForStartupCheck(client);
    // The notice is the service's text. The client waits three seconds for an answer, which
    // a busy machine may pass: the host then asks again, as the check of a host does.
    for (int i = 0; i < 10 && client.UpdateInfo().copyright.empty(); ++i) client.GetSettingQQ();
    InjectDpiChange(static_cast<UINT>(percent * 96 / 100));
    helmtest::WhenWindowOpens(L"message_wnd", L"zrocrCopyRight", [&](HWND window) {
      auto& manager = helmtest::WindowObject<Talk2Svr::CMessageWnd>(window)->PaintManager();
      DuiLib::CControlUI* text = manager.FindControl(L"CopyRightText");
      Print("scale", manager.GetDPIObj()->GetScale());
      Print("text_chars", static_cast<long long>(text->GetText().GetLength()));
      Print("height", text->GetFixedHeight());
      RECT box{0, 0, text->GetPos().right - text->GetPos().left, 0};
      HDC dc = GetDC(window);
      DuiLib::CRenderEngine::DrawText(dc, &manager, box, text->GetText().GetData(), 0, text->GetFont(),
                                      DT_CALCRECT | DT_WORDBREAK);
      ReleaseDC(window, dc);
      Print("wrapped", box.bottom);
      helmtest::Click(manager, L"closebtn");
    });
    client.MessageWndUI(Talk2Svr::CopyRight, false, nullptr, false);
  } else if (scenario == "quietupdate") {
    // A quiet update is applied by the start-up thread after it keeps the contact address.
    WaitForStartupCheck(client);
    for (int i = 0; i < 100 && client.GetValueByIni("info", "packdt").empty(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    Print("packdt", client.GetValueByIni("info", "packdt"));
  } else if (scenario == "startup" && argc >= 3) {
    WaitForStartupCheck(client);
    Print("ini_qq", client.GetValueByIni("uinfo", "qq"));
    Print("object_contact", client.ContactAddress());
    PrintInfo(client.UpdateInfo());
  } else if (scenario == "exitwithupgrade") {
    // Returns while the start-up thread's upgrade window is open.
    bool open = false;
    for (int i = 0; i < 300 && !open; ++i) {
      open = FindWindowW(L"message_wnd", L"zrocrUpGrade") != nullptr;
      if (!open) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    Print("upgrade_open", open ? 1 : 0);
  } else if (scenario == "tongji" && argc >= 4) {
    std::string events = argv[2];
    Print("returned", client.TongjiFunc(events, HasFlag(argc, argv, "--keep-visible")));
    Print("mid", client.GetMacCode());
  } else if (scenario == "gotoqq") {
    WaitForStartupCheck(client);
    client.GotoQQ();
  } else if (scenario == "emulation") {
    Print("emulation", EmulationValue());
  } else if (scenario == "machineid") {
    Print("mid", client.GetMacCode());
    Print("pos", client.GetPos());
  } else {
    return 2;
  }
  ReportHostWindow(host);
  Print("end", "1");
  std::fflush(stdout);
  if (hold)
    for (std::string line; std::getline(std::cin, line);) {
    }
  return 0;
}
