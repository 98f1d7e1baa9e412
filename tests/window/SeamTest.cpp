// Clipboard, drops, dialogs, menus and the shell, headless and through their seams.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "TestWindows.h"
#include "platform/clipboard.h"
#include "platform/codepage.h"
#include "platform/dialogs.h"
#include "platform/dropfiles.h"
#include "platform/shell.h"

using namespace test_windows;

namespace {

// Drives the Win32-style clipboard, drop, dialog, menu and shell calls with no display and no
// user. Where a call would wait for a person or start a program, a test installs a hook: a dialog
// responder that supplies the answer, or a shell launcher that records the launch and runs
// nothing. Each hook is set through a global function and holds references to test state, so it is
// reset to null before that state goes away. Clipboard and drop tests need no hook and check the
// returned data directly.
const HeadlessGuard headless;

// Clipboard data has to be movable global memory, so the block is locked to get a pointer and
// unlocked again before it is handed over. The size is in bytes and must cover the terminating
// null, which sizeof on an array does. A successful SetClipboardData takes ownership, so callers
// do not free the block.
HGLOBAL BlockOf(const void* bytes, size_t size) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
  std::memcpy(GlobalLock(block), bytes, size);
  GlobalUnlock(block);
  return block;
}

TEST(Clipboard, TextSetInOneFormIsReadInTheOther) {
  ASSERT_TRUE(OpenClipboard(nullptr));
  ASSERT_TRUE(EmptyClipboard());
  const wchar_t text[] = L"识别 ok";
  ASSERT_TRUE(SetClipboardData(CF_UNICODETEXT, BlockOf(text, sizeof text)));
  auto* ansi = static_cast<const char*>(GlobalLock(GetClipboardData(CF_TEXT)));
  ASSERT_TRUE(ansi);
  EXPECT_STREQ(ansi, "\xCA\xB6\xB1\xF0 ok");  // GBK
  ASSERT_TRUE(CloseClipboard());

  // Another thread cannot open it while this one has it open.
  ASSERT_TRUE(OpenClipboard(nullptr));
  // Starts as TRUE so that only the call in the other thread can make it FALSE; the join makes the
  // write visible before the check.
  BOOL other = TRUE;
  std::thread([&] { other = OpenClipboard(nullptr); }).join();
  EXPECT_FALSE(other);
  // Drops the wide text of the first half, so the wide form read below can only come from the GBK
  // bytes.
  EmptyClipboard();
  const char gbk[] = "\xCA\xB6\xB1\xF0";
  SetClipboardData(CF_TEXT, BlockOf(gbk, sizeof gbk));
  CloseClipboard();
  OpenClipboard(nullptr);
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_UNICODETEXT));
  auto* wide = static_cast<const wchar_t*>(GlobalLock(GetClipboardData(CF_UNICODETEXT)));
  EXPECT_EQ(std::wstring(wide), L"识别");
  CloseClipboard();
  EXPECT_EQ(GetClipboardData(CF_TEXT), nullptr);  // closed
}

TEST(DropFiles, QueriesCountLengthsAndTruncateIntoSmallBuffers) {
  HDROP drop = CreateDropFiles({"/tmp/一.png", "/tmp/b.pdf"}, POINT{5, 6});
  ASSERT_TRUE(drop);
  // The index 0xFFFFFFFF asks for the number of files instead of a name.
  EXPECT_EQ(DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0), 2u);
  // A null buffer asks for the length without the terminator: 5 for "/tmp/", 1 for the Chinese
  // character and 4 for ".png".
  EXPECT_EQ(DragQueryFileW(drop, 0, nullptr, 0), 10u);
  wchar_t small[6];
  small[5] = L'#';
  // The size includes the terminator, so 5 leaves room for the 4 characters of "/tmp". The sixth
  // element lies beyond the size passed and must keep its mark.
  EXPECT_EQ(DragQueryFileW(drop, 1, small, 5), 4u);
  EXPECT_EQ(std::wstring(small), L"/tmp");
  EXPECT_EQ(small[5], L'#');
  wchar_t full[MAX_PATH];
  DragQueryFileW(drop, 0, full, MAX_PATH);
  EXPECT_EQ(std::wstring(full), L"/tmp/一.png");
  EXPECT_EQ(DragQueryFileW(drop, 2, full, MAX_PATH), 0u);
  POINT at;
  EXPECT_TRUE(DragQueryPoint(drop, &at));
  EXPECT_EQ(at.x, 5);
  DragFinish(drop);
}

// Clears the responder even when a failed ASSERT leaves the test early. Declare it after the
// variables its lambda captures by reference, so that it is destroyed before them.
struct ResponderScope {
  explicit ResponderScope(DialogResponder responder) { SetDialogResponder(std::move(responder)); }
  ~ResponderScope() { SetDialogResponder(nullptr); }
};

TEST(Dialogs, OpenFileFillsTheWindowsLayoutForOneAndSeveralFiles) {
  DialogRequest seen;
  // Captured by reference: changing it later changes the next answer without installing a new
  // responder.
  std::vector<std::wstring> chosen{L"/data/a.png", L"/data/b.jpg"};
  ResponderScope scope([&](const DialogRequest& request) {
    seen = request;
    DialogAnswer answer;
    answer.paths = chosen;
    return answer;
  });
  wchar_t buffer[MAX_PATH] = {};
  OPENFILENAMEW ofn;
  // Label and pattern are each ended by a null, and the literal's own terminator adds the second
  // null that closes the list. This is one pair, hence one filter.
  ofn.lpstrFilter = L"所有文件\0*.bmp;*.png;*.jpg\0";
  ofn.lpstrTitle = L"请选择一个文件";
  ofn.lpstrFile = buffer;
  ofn.nMaxFile = MAX_PATH;
  ofn.Flags = OFN_EXPLORER | OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST;
  ASSERT_TRUE(GetOpenFileNameW(&ofn));
  EXPECT_EQ(seen.title, L"请选择一个文件");
  ASSERT_EQ(seen.filters.size(), 1u);
  EXPECT_EQ(seen.filters[0].second, L"*.bmp;*.png;*.jpg");
  EXPECT_TRUE(seen.multiSelect);
  // Several files come back as folder, names and an empty string, each ended by a null. "/data"
  // fills 0 to 4, so "a.png" starts at 6, "b.jpg" at 12, and the closing null is at 18.
  EXPECT_EQ(std::wstring(buffer), L"/data");
  EXPECT_EQ(ofn.nFileOffset, 6);
  EXPECT_EQ(std::wstring(buffer + 6), L"a.png");
  EXPECT_EQ(std::wstring(buffer + 12), L"b.jpg");
  EXPECT_EQ(buffer[18], 0);

  chosen = {L"/data/one.pdf"};
  ASSERT_TRUE(GetOpenFileNameW(&ofn));
  // A single file comes back as one full path, with offsets pointing into it: the name starts
  // after "/data/" at 6, the extension after "one." at 10.
  EXPECT_EQ(std::wstring(buffer), L"/data/one.pdf");
  EXPECT_EQ(ofn.nFileOffset, 6);
  EXPECT_EQ(ofn.nFileExtension, 10);

  // The path needs 13 characters and a terminator, so 8 is too small and the call fails with an
  // error code.
  ofn.nMaxFile = 8;
  EXPECT_FALSE(GetOpenFileNameW(&ofn));
  EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(FNERR_BUFFERTOOSMALL));
  // No paths means the user cancelled. That also returns FALSE, and only the extended error of 0
  // tells it from a failure.
  chosen.clear();
  ofn.nMaxFile = MAX_PATH;
  EXPECT_FALSE(GetOpenFileNameW(&ofn));
  EXPECT_EQ(CommDlgExtendedError(), 0u);
}

TEST(Dialogs, FolderAndMessageBoxAnswersComeBackAsWindowsValues) {
  ResponderScope scope([](const DialogRequest& request) {
    DialogAnswer answer;
    if (request.kind == DialogRequest::Kind::Folder) answer.paths = {L"/out/结果"};
    if (request.kind == DialogRequest::Kind::MessageBox) answer.result = IDYES;
    return answer;
  });
  wchar_t name[MAX_PATH];
  BROWSEINFOW info;
  info.pszDisplayName = name;
  info.lpszTitle = L"请选择要保存的文件夹";
  PIDLIST_ABSOLUTE list = SHBrowseForFolderW(&info);
  ASSERT_TRUE(list);
  wchar_t path[MAX_PATH];
  ASSERT_TRUE(SHGetPathFromIDListW(list, path));
  EXPECT_EQ(std::wstring(path), L"/out/结果");
  EXPECT_EQ(std::wstring(name), L"结果");
  ILFree(list);
  EXPECT_EQ(MessageBoxW(nullptr, L"text", L"caption", MB_YESNO), IDYES);
}

TEST(Menus, TrackPopupMenuPostsTheChosenEnabledCommandToTheOwner) {
  int answer = 201;
  std::vector<DialogRequest::MenuItem> offered;
  ResponderScope scope([&](const DialogRequest& request) {
    offered = request.menuItems;
    DialogAnswer result;
    result.result = answer;
    return result;
  });
  std::vector<WPARAM> commands;
  Handler handler = [&](HWND, UINT m, WPARAM w, LPARAM) -> std::optional<LRESULT> {
    if (m == WM_COMMAND) commands.push_back(w);
    return std::nullopt;
  };
  HWND owner = CreateTestWindow(&handler);
  HMENU menu = CreatePopupMenu();
  AppendMenuW(menu, MF_STRING, 200, L"全选");
  AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(menu, MF_STRING | MF_GRAYED, 201, L"复制");
  // Inserting at position 0 moves the others down by one, which is why the checks below find the
  // first appended item at 1 and the separator at 2.
  InsertMenuW(menu, 0, MF_BYPOSITION | MF_STRING, 199, L"first");
  EXPECT_EQ(GetMenuItemCount(menu), 4);
  EXPECT_EQ(GetMenuItemID(menu, 0), 199u);

  EXPECT_FALSE(TrackPopupMenu(menu, 0, 10, 10, 0, owner, nullptr));  // 201 is greyed
  ASSERT_EQ(offered.size(), 4u);
  EXPECT_EQ(offered[1].text, L"全选");
  EXPECT_TRUE(offered[2].separator);
  EnableMenuItem(menu, 201, MF_BYCOMMAND | MF_ENABLED);
  EXPECT_TRUE(TrackPopupMenu(menu, 0, 10, 10, 0, owner, nullptr));
  answer = 200;
  // With TPM_RETURNCMD the choice is the return value and is not posted, so 200 must be absent
  // from the commands below.
  EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, 10, 10, 0, owner, nullptr), 200);
  // Posted commands wait in the queue until messages are pumped. The condition never holds, so
  // this pumps for the full 30 ms and gives an unwanted command time to show up too.
  PumpUntil([] { return false; }, 30);
  EXPECT_EQ(commands, std::vector<WPARAM>{201});
  EXPECT_TRUE(DestroyMenu(menu));
  EXPECT_FALSE(IsMenu(menu));
  DestroyWindow(owner);
}

// Gives each test a fresh temporary folder with an executable script and a text document, and a
// launcher that records requests and reports success.
class ShellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X characters in place, so it needs a writable string.
    std::string pattern = (std::filesystem::temp_directory_path() / "zrshellXXXXXX").string();
    folder_ = mkdtemp(pattern.data());
    program_ = folder_ + "/zrupdate";
    std::ofstream(program_) << "#!/bin/sh\nexit 0\n";
    chmod(program_.c_str(), 0755);
    document_ = folder_ + "/结果 1.txt";
    std::ofstream(document_) << "text";
    SetShellLauncher([this](const ShellLaunch& launch) {
      launches_.push_back(launch);
      return true;
    });
  }
  void TearDown() override {
    // The launcher captures this fixture, so it must be gone before the fixture is.
    SetShellLauncher(nullptr);
    std::filesystem::remove_all(folder_);
  }
  static std::wstring Wide(const std::string& utf8) { return Utf8ToWide(utf8); }
  std::string folder_, program_, document_;
  std::vector<ShellLaunch> launches_;
};

TEST_F(ShellTest, RequestsBecomeArgumentVectorsOrXdgOpen) {
  struct Case {
    const wchar_t* verb;
    std::wstring file;
    std::wstring parameters;
    ShellLaunch::Kind kind;
    std::vector<std::string> argv;
  };
  // Each row pairs a call with the exact argument vector expected. With /select the folder holding
  // the file is opened, not the file, and the address with a space stays one argument.
  std::vector<Case> cases{
      // The ".exe" name of a program runs the Linux program; quoted words stay one.
      {L"open", Wide(program_) + L".exe", L"-o=zrocr -e=ZROCR.exe \"a b\"", ShellLaunch::Kind::Program,
       {program_, "-o=zrocr", "-e=ZROCR.exe", "a b"}},
      {L"runas", Wide(program_), L"", ShellLaunch::Kind::Program, {program_}},
      // Parameters hold no program name: the first word follows the argument rules too.
      {L"open", Wide(program_), L"\"a\\\"b\" c", ShellLaunch::Kind::Program, {program_, "a\"b", "c"}},
      {L"open", L"Explorer.exe", L"/select," + Wide(document_), ShellLaunch::Kind::RevealInFolder,
       {"xdg-open", folder_}},
      {L"open", L"Explorer.exe", Wide(document_), ShellLaunch::Kind::Document, {"xdg-open", document_}},
      {L"open", Wide(document_), L"", ShellLaunch::Kind::Document, {"xdg-open", document_}},
      {nullptr, L"https://example.com/a?b=c d", L"", ShellLaunch::Kind::Document,
       {"xdg-open", "https://example.com/a?b=c d"}},
  };
  for (auto& c : cases) {
    launches_.clear();
    HINSTANCE result = ShellExecuteW(nullptr, c.verb, c.file.c_str(), c.parameters.c_str(), nullptr, SW_SHOWNORMAL);
    // ShellExecuteW reports success as a value above 32; lower values are error codes.
    EXPECT_GT(reinterpret_cast<ULONG_PTR>(result), 32u) << WideToUtf8(c.file);
    ASSERT_EQ(launches_.size(), 1u);
    EXPECT_EQ(launches_[0].kind, c.kind);
    EXPECT_EQ(launches_[0].argv, c.argv);
    EXPECT_EQ(launches_[0].verb, c.verb && std::wstring(c.verb) == L"runas" ? "runas" : "open");
  }
}

TEST_F(ShellTest, MissingFilesAndOtherSchemesStartNothing) {
  struct Case {
    std::wstring file;
    std::wstring parameters;
    ULONG_PTR error;
  };
  // The launcher accepts everything, so these errors must arise before it is called. Both a
  // missing program and a missing /select target count as file not found.
  std::vector<Case> cases{{Wide(folder_ + "/missing.exe"), L"", SE_ERR_FNF},
                          {L"Explorer.exe", L"/select," + Wide(folder_ + "/gone.txt"), SE_ERR_FNF},
                          {L"javascript:alert(1)", L"", SE_ERR_NOASSOC},
                          {L"file:///etc/passwd", L"", SE_ERR_NOASSOC}};
  for (auto& c : cases) {
    HINSTANCE result = ShellExecuteW(nullptr, L"open", c.file.c_str(), c.parameters.c_str(), nullptr, SW_SHOW);
    EXPECT_EQ(reinterpret_cast<ULONG_PTR>(result), c.error);
  }
  EXPECT_TRUE(launches_.empty());
}

}  // namespace
