// The two folder dialogs of the main window: the folder scan that adds every
// picture (or PDF) of a folder to the current list, on a thread of its own,
// and the custom output folder of the current mode.
#include <chrono>

#include "DiviruWords.h"
#include "platform/dialogs.h"
#include "platform/win32.h"
#include "workflow/FolderScan.h"

using namespace DuiLib;

// The scan's view of the main window: each question and each file goes to the
// UI thread, and the scan waits for the answer.
class CMainWindowFolderScanHost : public IFolderScanHost {
 public:
  explicit CMainWindowFolderScanHost(CDiviruWords& window) : window_(window) {}
  int CurrentOcrMode() override {
    int mode = -1;
    window_.RunOnUiThread([&] { mode = window_.m_ocrMode; });
    return mode;
  }
  size_t ListSize(int mode) override {
    size_t size = 0;
    window_.RunOnUiThread([&] { size = window_.m_fileLists.ListSize(mode); });
    return size;
  }
  void AddFile(const std::wstring& path) override {
    ::SendMessageW(window_.m_hWnd, WM_ADD_FILE, reinterpret_cast<WPARAM>(path.c_str()), 0);
  }
  void ReadPdfPages() override { ::SendMessageW(window_.m_hWnd, WM_READ_PDF_PAGES, 0, 0); }
  void ListFull() override { ::SendMessageW(window_.m_hWnd, WM_LIST_FULL, 0, 0); }

 private:
  CDiviruWords& window_;
};

std::wstring CDiviruWords::ChooseFolder(const wchar_t* title) {
  BROWSEINFOW info{};
  info.hwndOwner = m_hWnd;
  info.lpszTitle = title;
  info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_DONTGOBELOWDOMAIN | BIF_EDITBOX | BIF_NEWDIALOGSTYLE;
  // The dialog opens on the output folder shown (the dialog's own default else), so a
  // person starts from where results go and can confirm it as it is.
  const std::wstring outputFolder = m_editOutpath ? m_editOutpath->GetText().GetData() : L"";
  if (!outputFolder.empty() && PathIsDirectoryW(outputFolder.c_str())) {
    info.lParam = reinterpret_cast<LPARAM>(outputFolder.c_str());
    info.lpfn = [](HWND dialog, UINT message, LPARAM, LPARAM folder) {
      if (message == BFFM_INITIALIZED) ::SendMessageW(dialog, BFFM_SETSELECTIONW, TRUE, folder);
      return 0;
    };
  }
  PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(&info);
  if (!chosen) return {};
  wchar_t path[MAX_PATH] = {};
  const BOOL found = SHGetPathFromIDListW(chosen, path);
  ILFree(chosen);
  return found ? std::wstring(path) : std::wstring();
}

void CDiviruWords::OnAddFolder(TNotifyUI&) {
  if (!TipsWnd()) return;
  const std::wstring folder = ChooseFolder(L"请选择要识别文件夹");
  if (folder.empty()) return;
  m_scanFolder = folder;
  // A scan still running after five seconds goes on by itself; the window
  // still waits for it when it goes.
  if (m_scanDone.valid()) m_scanDone.wait_for(std::chrono::milliseconds(5000));
  auto done = std::make_shared<std::promise<void>>();
  m_scanDone = done->get_future().share();
  m_workers.Start([this, done] {
    ThreadProc_Find_AllPicName(this);
    done->set_value();
  });
}

unsigned CDiviruWords::ThreadProc_Find_AllPicName(void* window) {
  auto* self = static_cast<CDiviruWords*>(window);
  std::wstring folder;
  self->RunOnUiThread([&] { folder = self->m_scanFolder; });
  CMainWindowFolderScanHost host(*self);
  ScanFolder(folder, host);
  return 0;
}

void CDiviruWords::OnOutputFolder(TNotifyUI&) {
  const std::wstring folder = ChooseFolder(L"请选择要保存的文件夹");
  if (folder.empty()) return;
  m_editOutpath->SetText(folder.c_str());
  if (m_ocrMode >= 0 && m_ocrMode <= 4) m_outputFolders[m_ocrMode] = folder;
}

bool CDiviruWords::CustomFolderMissing() {
  if (m_outputPlace != SAVE_TO_CUSTOM_DIR || !m_editOutpath->GetText().IsEmpty()) return false;
  // Outputs used to go to the temporary folder here, where nobody looks for them.
  ShowMessageBoxWnd(L"温馨提示!", L"请先选择要保存的文件夹", L"", L"知道了", L"");
  return true;
}
