// The update window as a person sees it, at 100% and 150% and at the 97% and 144% that
// windows are fitted to on small screens, on a private X server:
// the offer, a download under way from the stand-in server, a finished update and a
// failed one; its controls are checked (none outside its parent, overlapping a
// sibling, squeezed or cutting its text) and a screenshot of each state is kept
// under build/tests/gallery/.
#include <gtest/gtest.h>

#include <string>

#include "GalleryOnScreen.h"
#include "TestSupport.h"
#include "TipWnd.h"
#include "UpdateMessages.h"
#include "XvfbSession.h"
#include "platform/codepage.h"
#include "platform/win32.h"

namespace {

using namespace updater_test;

const std::string& SkinArchive() {
  static const std::string bytes = ReadText(ZRUPDATE_SKIN_ARCHIVE);
  return bytes;
}

using testx::PumpUntil;

class UpdateWindowGallery : public testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(testx::GalleryServer().Ok()) << "Xvfb did not start";
    InjectDpiChange(static_cast<UINT>(GetParam() * 96 / 100));
    ASSERT_FALSE(SkinArchive().empty());
    DuiLib::CPaintManagerUI::SetResourceZip(SkinArchive().data(), static_cast<unsigned>(SkinArchive().size()));
    SetProcessStartRecorderForTesting([](const ProcessStartRequest&) { return true; });
  }
  void TearDown() override {
    SetProcessStartRecorderForTesting({});
    InjectDpiChange(96);
  }

  TipWndSetup Offer() {
    TipWndSetup setup;
    setup.downloadPath = Utf8ToWide((folder_.path() / "u.zip").string());
    setup.downloadFolder = Utf8ToWide(folder_.path().string()) + L"/";
    setup.installFolder = Utf8ToWide((folder_.path() / "program").string());
    setup.extension = L"zip";
    setup.productProgramPath = Utf8ToWide((folder_.path() / "program" / "zrprod-gallery").string());
    setup.productKey = L"zrocr";
    setup.currentVersion = L"1.0.0.5";
    setup.newVersion = L"1.0.1.0";
    setup.notes = {{0, WideToAnsi(L"1. 识别速度提升，大图也能很快出结果")},
                   {1, WideToAnsi(L"2. 修正表格导出时列宽不对的问题")},
                   {2, WideToAnsi(L"3. 新增英文界面")}};
    return setup;
  }

  void Visit(TipWnd& window, const std::string& state) {
    testx::VisitShownWindow(window.GetHWND(), *window.GetPaintManager(), GetParam(), state,
                            std::string(UPDATER_GALLERY_DIR) + "/update-" + state + "-" + std::to_string(GetParam()) +
                                ".png");
  }

  TipWnd* Open(TipWndSetup setup) {
    auto* window = new TipWnd(std::move(setup));  // deletes itself with its window
    if (!window->Create(nullptr, TipWnd::kTitle, WS_POPUP | WS_VISIBLE, WS_EX_TOOLWINDOW, 0, 0, 400, 446)) return nullptr;
    window->CenterWindow();
    window->ShowWindow(true, false);
    return window;
  }

  TempFolder folder_;
};

TEST_P(UpdateWindowGallery, OfferFinishedAndFailedUpdateFit) {
  struct State {
    const char* name;
    int done;  // -1: none yet
  };
  // The refusal of an item outside the program folder has the longest line to tell.
  for (const State& state : {State{"offer", -1}, State{"finished", 1}, State{"failed", 0},
                             State{"refused", static_cast<int>(kUpdateUnsafeItem)}}) {
    TipWnd* window = Open(Offer());
    ASSERT_NE(window, nullptr);
    if (state.done >= 0) SendMessageW(window->GetHWND(), WM_UPDATE_DONE, state.done, 0);
    Visit(*window, state.name);
    DestroyWindow(window->GetHWND());
  }
}

TEST_P(UpdateWindowGallery, DownloadUnderWayFits) {
  UpdateServer server;
  WriteZip(server.dataDir() / "packages" / "u.zip", {});
  server.SetMode("slow");
  TipWndSetup setup = Offer();
  setup.downloadUrl = server.base() + "/packages/u.zip";
  setup.expectedSha256 = Sha256Hex(server.dataDir() / "packages" / "u.zip");
  setup.transfer.caFile = server.caFile().string();
  TipWnd* window = Open(setup);
  ASSERT_NE(window, nullptr);
  DuiLib::CPaintManagerUI& manager = *window->GetPaintManager();
  manager.SendNotify(manager.FindControl(L"update"), DUI_MSGTYPE_CLICK);
  // The server sends one byte of the empty archive's 22 and stalls: the worker reports 4%.
  auto* bar = static_cast<DuiLib::CProgressUI*>(manager.FindControl(L"jindu"));
  EXPECT_TRUE(PumpUntil([&] { return bar->GetValue() > 0; }));
  EXPECT_TRUE(manager.FindControl(L"v_process")->IsVisible());
  EXPECT_FALSE(manager.FindControl(L"update")->IsVisible());
  Visit(*window, "downloading");
  DestroyWindow(window->GetHWND());
}

INSTANTIATE_TEST_SUITE_P(Scales, UpdateWindowGallery, testing::Values(100, 150, 97, 144),
                         [](const testing::TestParamInfo<int>& info) { return "At" + std::to_string(info.param); });

}  // namespace
