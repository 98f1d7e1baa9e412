// Helmclient carries its own build of the window toolkit. A host that gave the
// shared toolkit its skin archive keeps it, whatever Helmclient opens in between,
// and windows of the same class name keep each build's own window procedure.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "DuiLib/UIlib.h"
#include "WindowTestSupport.h"
#include "platform/win32.h"
#include "serviceclient/Talk2Svr.h"

namespace {

// A window of the host's own, from the host's archive, under the class name
// Helmclient's message windows use too.
class HostMessageBox : public DuiLib::WindowImplBase {
 public:
  const wchar_t* GetWindowClassName() const override { return L"message_wnd"; }
  DuiLib::CDuiString GetSkinFile() override { return L"messagebox.xml"; }
  DuiLib::CPaintManagerUI& Manager() { return m_pm; }
  static WNDPROC OwnProcedure() { return &WindowProcedure; }
};

std::vector<char> ReadArchive(const char* path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

TEST(ToolkitIsolation, HostArchiveSurvivesHelmclientWindows) {
  unsetenv("DISPLAY");  // these windows live in memory
  const std::vector<char> hostArchive = ReadArchive(ZROCR_SKIN_ARCHIVE);
  ASSERT_FALSE(hostArchive.empty());
  ASSERT_TRUE(DuiLib::CPaintManagerUI::SetResourceZip(hostArchive.data(), static_cast<unsigned>(hostArchive.size())));

  HWND host = helmtest::CreateHostWindow();
  ASSERT_NE(host, nullptr);
  WNDPROC helmclientProcedure = nullptr;
  {
    Talk2Svr::CTalk2Svr talk(host, false);
    helmtest::WhenWindowOpens(L"message_wnd", L"ExitProgram", [&](HWND window) {
      helmclientProcedure = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(window, GWLP_WNDPROC));
      PostMessageW(window, WM_KEYDOWN, VK_ESCAPE, 0);
    });
    talk.MessageWndUI(Talk2Svr::ExitProgram, false, nullptr, false);
  }
  ASSERT_NE(helmclientProcedure, nullptr) << "Helmclient's window never opened";

  HostMessageBox box;
  ASSERT_NE(box.Create(host, L"message", WS_POPUP, 0), nullptr);
  EXPECT_NE(box.Manager().GetRoot(), nullptr);
  EXPECT_NE(box.Manager().FindControl(L"closebtn"), nullptr);
  // One class name, two builds: each window runs its own build's procedure.
  EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtrW(box.GetHWND(), GWLP_WNDPROC)), HostMessageBox::OwnProcedure());
  EXPECT_NE(helmclientProcedure, HostMessageBox::OwnProcedure());
  DestroyWindow(box.GetHWND());
  DestroyWindow(host);
}

}  // namespace
