// Files dropped on the main window (WM_DROPFILES): a picture for the single
// image, pictures for the batch and card lists, PDFs for the PDF list, and the
// question whether to go to the PDF mode when a PDF lands elsewhere.
#include "DiviruWords.h"
#include "recognition/FailureMessages.h"
#include "platform/win32.h"
#include "workflow/FileKinds.h"

using namespace DuiLib;

namespace {

// The drop's memory is released on every road out of the handler.
class DropRelease {
 public:
  explicit DropRelease(HDROP drop) : drop_(drop) {}
  ~DropRelease() {
    if (drop_) DragFinish(drop_);
  }
  // Two owners of one handle would each call DragFinish on it, so the owner cannot be copied.
  DropRelease(const DropRelease&) = delete;
  DropRelease& operator=(const DropRelease&) = delete;

 private:
  HDROP drop_;
};

std::vector<std::wstring> DroppedFiles(HDROP drop) {
  // Index 0xFFFFFFFF asks for the number of files instead of a name.
  const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
  std::vector<std::wstring> files;
  for (UINT i = 0; i < count; ++i) {
    wchar_t name[300] = {};
    DragQueryFileW(drop, i, name, 300);
    files.emplace_back(name);
  }
  return files;
}

}  // namespace

LRESULT CDiviruWords::OnDropFiles(WPARAM wParam, LPARAM, bool& stop) {
  // Built before the first test, so that the early returns below also release the drop; the names
  // used later are copies.
  const DropRelease release(reinterpret_cast<HDROP>(wParam));
  if (m_ocrMode < 0 || m_ocrMode == kCaptureOcr || !m_mainwnd || m_mainwnd->IsVisible() ||
      m_leftLayout->GetCurSel() == 3)
    return 0;
  if (!TipsWnd()) {
    stop = true;
    return 0;
  }
  if (IsIconic(m_hWnd)) ::ShowWindow(m_hWnd, SW_RESTORE);
  SetForegroundWindow(m_hWnd);
  const std::vector<std::wstring> files = DroppedFiles(reinterpret_cast<HDROP>(wParam));
  if (m_ocrMode == kSolaOcr) DropIntoSingleImage(files);
  else if (m_ocrMode == kBatchOcr || m_ocrMode == kInvoiceOcr) DropIntoPictureList(files);
  else if (m_ocrMode == kPdfOcr) DropIntoPdfList(files);
  return 0;
}

// Just the first file counts here; one without an extension is passed over in silence.
void CDiviruWords::DropIntoSingleImage(const std::vector<std::wstring>& files) {
  if (files.empty()) return;
  const std::wstring extension = LowerExtension(files[0]);
  if (IsPictureExtension(extension) || extension == L".nef") {
    AddChosenFile(files[0]);
  } else if (extension == L".pdf") {
    if (SwitchToPdfWith(files[0])) StartPdfPageCountReader();
  } else if (!extension.empty()) {
    ShowMessageBoxWnd(L"温馨提示!", kUnsupportedPicture, L"", L"知道了", L"");
  }
}

void CDiviruWords::DropIntoPictureList(const std::vector<std::wstring>& files) {
  const int mode = m_ocrMode;
  // At most the first kPictureListLimit files are looked at, and a drop that reaches the limit by
  // itself counts as full from the start.
  bool full = files.size() >= kPictureListLimit;
  for (std::size_t i = 0; i < std::min(files.size(), kPictureListLimit); ++i) {
    const std::wstring extension = LowerExtension(files[i]);
    if (extension.empty()) continue;
    if (IsPictureExtension(extension)) {
      // Asked before the file is added: AddFileNameToVec would otherwise send WM_LIST_FULL itself
      // for each further picture, where the break leads to a single message.
      if (m_fileLists.ListSize(mode) >= kPictureListLimit) {
        full = true;
        break;
      }
      // A refusal ends the whole drop; rows added before it stay.
      if (RefusedForItsSize(files[i])) return;
      AddFileNameToVec(files[i]);
    } else if (extension == L".pdf") {
      // Going to the PDF mode ends the loop, because AddFileNameToVec files by m_ocrMode and later
      // pictures would land in the PDF list. A declined PDF is skipped and the next file is tried.
      if (SwitchToPdfWith(files[i])) {
        StartPdfPageCountReader();
        return;
      }
    } else {
      ShowMessageBoxWnd(L"温馨提示!", kUnsupportedPicture, L"", L"知道了", L"");
      return;
    }
  }
  if (full) ::SendMessageW(m_hWnd, WM_LIST_FULL, 0, 0);
}

void CDiviruWords::DropIntoPdfList(const std::vector<std::wstring>& files) {
  for (const std::wstring& file : files) {
    if (LowerExtension(file) == L".pdf") AddFileNameToVec(file);
  }
  StartPdfPageCountReader();
}

bool CDiviruWords::SwitchToPdfWith(const std::wstring& file) {
  if (ShowMessageBoxWnd(L"温馨提示!", L"检测到该格式为PDF，请选择是否跳转到该模块？", L"", L"前往跳转", L"取消") == 2)
    return false;
  SelectOption(kPdfOcr);
  ShowGifPic(!m_idle[kPdfOcr]);
  // The size is read before the file is added: an empty list opens the start page 4, one with rows
  // the list page 9.
  if (m_leftLayout->GetCurSel() != 9) m_leftLayout->SelectItem(m_fileLists.ListSize(kPdfOcr) == 0 ? 4 : 9);
  AddFileNameToVec(file);
  return true;
}
