// The main window's temporary files: the copy of a shown picture and a screen capture
// go when they are replaced and at exit; folders of ended runs go at the next start.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>

#include "TestWindow.h"
#include "workflow/SessionTemp.h"

namespace fs = std::filesystem;

namespace {

// Every file in the private temp folder but the lock files of named mutexes.
std::set<fs::path> PrivateTempFiles() {
  std::set<fs::path> files;
  const fs::path temp = WideToUtf8(GetPrivateTempFolder());
  std::error_code error;
  for (auto it = fs::recursive_directory_iterator(temp, error); !error && it != fs::recursive_directory_iterator();
       it.increment(error)) {
    if (it->path().filename() == "locks") it.disable_recursion_pending();
    else if (it->is_regular_file()) files.insert(it->path());
  }
  return files;
}

class TempFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    unsetenv("DISPLAY");
    ASSERT_TRUE(LoadSkinArchive());
    window = std::make_unique<TestWindow>();
    ASSERT_TRUE(window->Create(nullptr, L"ZROCR", WS_OVERLAPPEDWINDOW, 0));
    char pattern[] = "/tmp/zrocr-pictures-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    pictures = pattern;
    before = PrivateTempFiles();
  }
  void TearDown() override {
    if (IsWindow(window->GetHWND())) DestroyWindow(window->GetHWND());
    std::error_code ignored;
    fs::remove_all(pictures, ignored);
  }
  std::wstring Picture(const char* name) {
    const fs::path path = pictures / name;
    fs::copy_file(ZROCR_SOURCE_DIR "/tests/ocrclient/fixtures/one_pixel.png", path);
    return Utf8ToWide(path.string());
  }
  std::wstring ShownCopy() { return window->GetPaintManager()->FindControl(L"showpic_solaocr")->GetBkImage().GetData(); }
  void Send(UINT message, WPARAM wParam, LPARAM lParam) {
    ::SendMessageW(window->GetHWND(), message, wParam, lParam);
    window->WaitForPicture();
  }

  std::unique_ptr<TestWindow> window;
  fs::path pictures;
  std::set<fs::path> before;  // other tests' files in a shared temp folder
};

}  // namespace

TEST_F(TempFiles, ReplacedPicturesAndCapturesAreRemovedAndTheRestGoesAtExit) {
  window->Click(L"btn_solaocr");
  const std::wstring first = Picture("first.png"), second = Picture("second.png");
  Send(WM_ADD_FILE, reinterpret_cast<WPARAM>(first.c_str()), 0);
  const std::wstring firstCopy = ShownCopy();
  ASSERT_TRUE(fs::exists(WideToUtf8(firstCopy)));
  Send(WM_ADD_FILE, reinterpret_cast<WPARAM>(second.c_str()), 0);
  EXPECT_NE(ShownCopy(), firstCopy);
  EXPECT_FALSE(fs::exists(WideToUtf8(firstCopy)));
  EXPECT_TRUE(fs::exists(WideToUtf8(ShownCopy())));

  // Captures hold screen contents: the one before goes when the next one comes.
  window->Click(L"btn_captureocr");
  const std::wstring captureOne = CreateUniqueTempFile(L"capture", L".jpg");
  const std::wstring captureTwo = CreateUniqueTempFile(L"capture", L".jpg");
  Send(WM_CAPTURE_DONE, 0, reinterpret_cast<LPARAM>(captureOne.c_str()));
  Send(WM_CAPTURE_DONE, 0, reinterpret_cast<LPARAM>(captureTwo.c_str()));
  EXPECT_FALSE(fs::exists(WideToUtf8(captureOne)));
  EXPECT_TRUE(fs::exists(WideToUtf8(captureTwo)));

  RemoveSessionTempFolder();
  EXPECT_EQ(PrivateTempFiles(), before);
  // The user's own pictures are never touched.
  EXPECT_TRUE(fs::exists(pictures / "first.png"));
  EXPECT_TRUE(fs::exists(pictures / "second.png"));
}

TEST_F(TempFiles, StartRemovesOnlyTheFoldersOfEndedRuns) {
  const fs::path ours = WideToUtf8(SessionTempFolder());
  const fs::path stale = fs::path(WideToUtf8(GetPrivateTempFolder())) / "zrocr-session-ended";
  fs::create_directories(stale);
  std::ofstream(stale / "capture.jpg") << "screen";
  std::ofstream(ours / "shown.png") << "picture";
  RemoveStaleSessionFolders();
  EXPECT_FALSE(fs::exists(stale));
  EXPECT_TRUE(fs::exists(ours / "shown.png"));
  RemoveSessionTempFolder();
  EXPECT_FALSE(fs::exists(ours));
}
