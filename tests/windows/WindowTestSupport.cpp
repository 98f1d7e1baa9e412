/*
 * Gives the window tests their surroundings and their input. The skin archive has to be handed
 * over before a window that loads its layout from it is created. RecordingOwner turns the messages
 * it receives into entries that tests compare afterwards, while ClickControl drives a window
 * through its paint manager without a real pointer. QuitWasPosted looks at the calling thread's
 * queue only.
 */
#include "WindowTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "PdfDialogMessages.h"

namespace windows_test {

void UseZrocrSkin() {
  // Read once and kept until the process ends, so the pointer handed over stays valid for every
  // later window. A missing archive gives an empty vector, caught below.
  static const std::vector<char> bytes = [] {
    std::ifstream in(ZROCR_SKIN_ARCHIVE, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), {});
  }();
  ASSERT_FALSE(bytes.empty()) << "no skin archive at " << ZROCR_SKIN_ARCHIVE;
  ASSERT_TRUE(DuiLib::CPaintManagerUI::SetResourceZip(bytes.data(), static_cast<unsigned>(bytes.size())));
}

TempFolder::TempFolder() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/zrocr-windows-XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  // mkdtemp writes the final name over the six X's, hence the writable, terminated buffer. On
  // failure the path stays empty and the destructor removes nothing.
  if (mkdtemp(buffer.data())) m_path = buffer.data();
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  if (!m_path.empty()) std::filesystem::remove_all(m_path, ignored);
}

std::wstring TempFolder::WidePath(const std::string& name) const {
  return Utf8ToWide(m_path + "/" + name);
}

RecordingOwner::RecordingOwner() { Create(nullptr, L"owner", WS_POPUP, 0); }

RecordingOwner::~RecordingOwner() {
  if (::IsWindow(m_hWnd)) ::DestroyWindow(m_hWnd);
}

// The parameters of the PDF messages are read as pointers to the sender's text and copied into the
// record at once, so it outlives the dialog.
LRESULT RecordingOwner::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  if (uMsg == WM_PDF_PASSWORD) {
    sent.push_back({uMsg, reinterpret_cast<const wchar_t*>(wParam), reinterpret_cast<const wchar_t*>(lParam), 0});
    return 0;
  }
  if (uMsg == WM_PDF_PAGERANGE) {
    sent.push_back({uMsg, reinterpret_cast<const wchar_t*>(wParam), L"", lParam});
    return 0;
  }
  // Here wParam may be any number, so it is not read as text.
  if (uMsg >= WM_USER) {
    sent.push_back({uMsg, L"", L"", lParam});
    return 0;
  }
  return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
}

tagScShape Block(int left, int top, int right, int bottom, const wchar_t* text) {
  tagScShape block;
  block.left = left;
  block.top = top;
  block.right = right;
  block.bottom = bottom;
  block.text = WideToAnsi(text);
  return block;
}

void ClickControl(DuiLib::WindowImplBase& window, const wchar_t* name) {
  DuiLib::CPaintManagerUI* manager = window.GetPaintManager();
  // Positions are valid only after layout, and the click point is computed from them: edges 10 and
  // 50 give 30.
  manager->EnsureLayout();
  DuiLib::CControlUI* control = manager->FindControl(name);
  ASSERT_NE(control, nullptr) << "no control named " << testing::PrintToString(std::wstring(name));
  const RECT& rc = control->GetPos();
  POINT centre{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
  manager->DispatchMouse(DuiLib::UIEVENT_MOUSEMOVE, centre);
  manager->DispatchMouse(DuiLib::UIEVENT_BUTTONDOWN, centre);
  manager->DispatchMouse(DuiLib::UIEVENT_BUTTONUP, centre);
}

bool QuitWasPosted() {
  bool quit = false;
  MSG msg;
  while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) quit = quit || msg.message == WM_QUIT;
  return quit;
}

}  // namespace windows_test
