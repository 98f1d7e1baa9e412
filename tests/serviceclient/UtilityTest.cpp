// The service client's small routines: text conversion, formatting and folders.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "HostNotifications.h"
#include "ModuleFolders.h"
#include "ServiceRequests.h"
#include "TempFolder.h"
#include "TestFiles.h"
#include "TextConversion.h"
#include "Webreq.h"
#include "platform/message.h"
#include "platform/shell.h"
#include "platform/window.h"
#include "serviceclient/Talk2Svr.h"

namespace {

TEST(UtilityTest, ConvertsChineseBetweenAnsiUtf8AndWide) {
  // The same two characters take two bytes each in GBK and three each in UTF-8, so a conversion
  // that mixes up its lengths shows at once.
  const std::string ansi = "\xD6\xD0\xCE\xC4";  // 中文 in GBK
  const std::string utf8 = "\xE4\xB8\xAD\xE6\x96\x87";
  EXPECT_EQ(Talk2Svr::AnsiToWideString(ansi.c_str(), 0), L"中文");
  // The length counts bytes of the input: 2 covers D6 D0, the first character. A length of 0, as
  // in the line above, converts the whole string.
  EXPECT_EQ(Talk2Svr::AnsiToWideString(ansi.c_str(), 2), L"中");
  EXPECT_EQ(Talk2Svr::CTalk2Svr::Utf8toANSI(utf8), ansi);
  EXPECT_EQ(Talk2Svr::CTalk2Svr::Utf8toUnicode(utf8), L"中文");
  // Here the length counts wide characters instead, so 1 gives the two GBK bytes of the first
  // character.
  EXPECT_EQ(Talk2Svr::base_wstring2string(L"中文", 1), "\xD6\xD0");
  EXPECT_EQ(Talk2Svr::AnsiToWideString(nullptr, 0), L"");
}

TEST(UtilityTest, FormatsTimeOfDayWithoutLeadingZeros) {
  SYSTEMTIME time;
  time.wHour = 9;
  time.wMinute = 5;
  time.wSecond = 7;
  EXPECT_EQ(Talk2Svr::TimeOfDayText(time), "9:5:7");
  time.wHour = 23;
  time.wMinute = 59;
  time.wSecond = 30;
  EXPECT_EQ(Talk2Svr::TimeOfDayText(time), "23:59:30");
}

TEST(UtilityTest, FormatsIntoStringsOfAnyLength) {
  EXPECT_EQ(Talk2Svr::FormatString("%s+%d", "a", 5), "a+5");
  // A null format gives an empty string. The empty template list stands for a call without values.
  EXPECT_EQ(Talk2Svr::FormatString<>(nullptr), "");
  // The result must come back whole however long it is; a buffer of fixed size would cut the 5000
  // characters short.
  EXPECT_EQ(Talk2Svr::FormatString("%s", std::string(5000, 'x').c_str()).size(), 5000u);
  EXPECT_EQ(Talk2Svr::FormatWString(L"%ls/%d", L"中", 3), L"中/3");
  EXPECT_EQ(Talk2Svr::FormatWString(L"%ls", std::wstring(3000, L'y').c_str()).size(), 3000u);
}

TEST(UtilityTest, FolderOfAPath) {
  struct Case {
    const wchar_t* path;
    const wchar_t* keepingSeparator;
    const wchar_t* withoutSeparator;
  };
  // Both separators are recognised. The two functions part ways on a bare file name: the first
  // gives an empty folder, the second returns the name unchanged. A separator at the very start,
  // as in "/lib.so", leaves both empty.
  const Case cases[] = {
      {L"/opt/zrocr/libHelmclient.so", L"/opt/zrocr/", L"/opt/zrocr"},
      {L"C:\\Programs\\X\\lib.dll", L"C:\\Programs\\X\\", L"C:\\Programs\\X"},
      {L"/lib.so", L"", L""},
      {L"lib.so", L"", L"lib.so"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Talk2Svr::FolderKeepingSeparator(c.path), c.keepingSeparator);
    EXPECT_EQ(Talk2Svr::FolderWithoutSeparator(c.path), c.withoutSeparator);
  }
}

TEST(UtilityTest, OwnFolderIsWhereTheLibraryLies) {
  const std::wstring folder = Talk2Svr::GetOwnModuleFolder();
  ASSERT_FALSE(folder.empty());
  // The folder ends with its separator, so callers append a file name directly, as the next check
  // does.
  EXPECT_EQ(folder.back(), L'/');
  EXPECT_TRUE(Talk2Svr::FileExists((folder + L"libHelmclient.so").c_str()));
  // FileExists answers true for a folder too, so it can't be used to tell a file from a folder.
  EXPECT_TRUE(Talk2Svr::FileExists(folder.c_str()));
  EXPECT_FALSE(Talk2Svr::FileExists((folder + L"no-such-file").c_str()));
  EXPECT_FALSE(Talk2Svr::FileExists(nullptr));
}

TEST(UtilityTest, OnlyWebAddressesAreOpened) {
  const std::pair<const char*, bool> cases[] = {
      {"https://service.example/contact", true},
      {"HTTP://service.example/", true},
      {"http://", false},
      {"file:///etc/passwd", false},
      {"/usr/bin/xterm", false},
      {"tencent://message/?uin=1", false},
      {"", false},
  };
  for (const auto& [address, web] : cases) EXPECT_EQ(Talk2Svr::IsWebAddress(address), web) << address;
  EXPECT_FALSE(Talk2Svr::OpenWebAddress("/usr/bin/xterm"));
}

TEST(UtilityTest, ElevatedStartRunsOnlyAnExistingProgram) {
  std::vector<ShellLaunch> launches;
  // The launcher only records the request and reports success, so no program is started by this
  // test.
  SetShellLauncher([&launches](const ShellLaunch& launch) {
    launches.push_back(launch);
    return true;
  });
  TempFolder temp;
  const std::string installer = temp.path() + "/setup.run";
  // The temporary stream is closed at the end of the statement, so the file is complete before
  // anything looks at it.
  std::ofstream(installer) << "#!/bin/sh\n";
  std::filesystem::permissions(installer, std::filesystem::perms::owner_exec, std::filesystem::perm_options::add);
  EXPECT_FALSE(Talk2Svr::RunProgramElevated(Wide(temp.path() + "/missing.run").c_str(), L"/S"));
  EXPECT_FALSE(Talk2Svr::RunProgramElevated(nullptr, L"/S"));
  EXPECT_TRUE(launches.empty());
  EXPECT_TRUE(Talk2Svr::RunProgramElevated(Wide(installer).c_str(), L"/S /D=x"));
  // The launcher holds a reference to the local launches vector, so it must be removed before the
  // test returns. No ASSERT may come before this line, since it could leave the test early.
  SetShellLauncher({});
  ASSERT_EQ(launches.size(), 1u);
  EXPECT_EQ(launches[0].verb, "runas");
  // The parameter text is split at its space into separate arguments, with the program's path put
  // first.
  EXPECT_EQ(launches[0].argv, (std::vector<std::string>{installer, "/S", "/D=x"}));
}

TEST(UtilityTest, AnOpenWindowIsShownRestoredInsteadOfOpenedTwice) {
  unsetenv("DISPLAY");  // headless windows: the test never uses the caller's display
  WNDCLASSW windowClass;
  windowClass.lpfnWndProc = DefWindowProcW;
  windowClass.lpszClassName = L"HelmclientMessageWindow";
  RegisterClassW(&windowClass);
  // Created minimised and without WS_VISIBLE, the window is both hidden and iconic, so the later
  // checks can see it being shown and restored.
  const HWND window = CreateWindowExW(0, L"HelmclientMessageWindow", L"about", WS_OVERLAPPEDWINDOW | WS_MINIMIZE, 0, 0,
                                      100, 100, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  // The class matches but the title doesn't, so the answer is false and the hidden window is left
  // alone.
  EXPECT_FALSE(Talk2Svr::IsWindowOpen(L"HelmclientMessageWindow", L"exit"));
  EXPECT_FALSE(IsWindowVisible(window));
  EXPECT_TRUE(Talk2Svr::IsWindowOpen(L"HelmclientMessageWindow", L"about"));
  EXPECT_TRUE(IsWindowVisible(window));
  EXPECT_FALSE(IsIconic(window));
  DestroyWindow(window);
}

TEST(UtilityTest, DiagnosticsFileStartsAnewAtTwoMebibytes) {
  TempFolder temp;
  const std::string path = temp.path() + "/log.ini";
  // The file holds 2,097,151 bytes, one short of the limit, and must be kept. The single byte
  // appended below brings it to 2,097,152, at which it is removed.
  std::ofstream(path) << std::string(2 * 1024 * 1024 - 1, ';');
  Talk2Svr::PrepareDiagnosticsFile(path);
  EXPECT_TRUE(std::filesystem::exists(path));

  std::ofstream(path, std::ios::app) << ";";
  Talk2Svr::PrepareDiagnosticsFile(path);
  EXPECT_FALSE(std::filesystem::exists(path));

  // The call names no file: the record goes to the path last given to PrepareDiagnosticsFile,
  // which creates the file again with its section heading at the start.
  Talk2Svr::WriteDiagnosticsRecord("Some::Caller");
  const std::string text = ReadFile(path);
  EXPECT_EQ(text.find("[g_strPayPlanList]"), 0u) << text;
  EXPECT_NE(text.find("=Some::Caller"), std::string::npos) << text;
  EXPECT_NE(text.find("--"), std::string::npos) << text;
}

}  // namespace

// A request that gives up before webreq answers keeps nothing alive: the process may end
// before the answer, which then never comes.
TEST(UtilityTest, ARequestThatGivesUpKeepsNoReplySlot) {
  ASSERT_TRUE(Talk2Svr::LoadWebreqLibrary(ZROCR_PROGRAM_DIR "/webreq.so"));
  // Connections complete in the kernel's backlog; nothing ever answers them.
  const int listener = socket(AF_INET, SOCK_STREAM, 0);
  // The port stays 0, so the kernel picks a free one; getsockname reads it back for the URL.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(listener, 8), 0);
  socklen_t length = sizeof address;
  getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
  const std::string url = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/silent";
  EXPECT_EQ(Talk2Svr::GetWithBoundedWait(url, "test", std::chrono::milliseconds(200)), "");
  EXPECT_EQ(Talk2Svr::LiveReplySlots(), 0);
  // The listener stays open until the request has given up. Closed earlier, it would have the
  // connection refused, which is an answer and not the silence tested here.
  close(listener);
}
