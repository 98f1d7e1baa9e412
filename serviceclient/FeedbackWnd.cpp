/*
 * Runs the feedback window from typing to upload. InitWindow looks up the controls once, and later
 * handlers use the stored pointers, checking them for null because a lookup may find nothing. Each
 * picture is a label and a remove button side by side in one container, and adding, removing and
 * collecting pictures all depend on that pairing. Submitting checks the input first, then either
 * shows a refusal or hands the upload to webreq and starts the timer that closes the window.
 */
#include "FeedbackWnd.h"

#include <algorithm>
#include <cwctype>

#include "DuiLib/DpiChange.h"
#include "ModuleFolders.h"
#include "ServiceSettings.h"
#include "TextConversion.h"
#include "Webreq.h"
#include "platform/win32.h"
#include "serviceclient/Talk2Svr.h"

using namespace DuiLib;

namespace Talk2Svr {
namespace {

// Sizes the upload table and caps PicturePaths; the limit of 9 items in AddPicture and
// OnAddPicture follows from it and must change with it.
constexpr int kMostPictures = 5;
// Removing a picture happens after the click that asked for it has been handled.
constexpr UINT WM_REMOVE_PICTURE = WM_APP + 61;

std::wstring WithoutSpaces(std::wstring text) {
  std::erase(text, L' ');
  return text;
}

}  // namespace

// The order of the tests matters. Nothing at all is refused first; then a contact without @ must
// have 11 characters once spaces are removed. An empty contact passes if there is content or a
// picture, leaving email and phone empty. A contact with @ goes to email, whatever its length.
FeedbackSubmission CheckFeedbackSubmission(const std::wstring& contact, const std::wstring& content, int pictures) {
  FeedbackSubmission submission;
  const std::wstring compactContact = WithoutSpaces(contact);
  const std::wstring compactContent = WithoutSpaces(content);
  if (pictures == 0 && compactContact.empty() && compactContent.empty()) {
    submission.message = L"您未提交信息";
  } else if (!compactContact.empty() && compactContact.find(L'@') == std::wstring::npos &&
             compactContact.size() != 11) {
    submission.message = L"您的手机号填写有误";
  } else if (contact.find(L'@') != std::wstring::npos) {
    submission.email = compactContact;
  } else if (compactContact.size() == 11) {
    submission.phone = compactContact;
  }
  return submission;
}

void ShowFeedBack::InitWindow() {
  CenterWindow();
  m_pm.SetDPI(CDPI::GetMainMonitorDPI());
  pictures_ = static_cast<CContainerUI*>(m_pm.FindControl(L"AddHor"));
  feedInfo_ = m_pm.FindControl(L"feedInfo");
  phone_ = m_pm.FindControl(L"phone");
  counter_ = m_pm.FindControl(L"showText");
  info_ = m_pm.FindControl(L"showinfo");
  if (auto* edit = feedInfo_ ? static_cast<CRichEditUI*>(feedInfo_->GetInterface(L"RichEdit")) : nullptr) {
    // A rich edit reports text changes only if ENM_CHANGE is in its event mask; without it Notify
    // would not update the counter. The OR keeps the events already asked for.
    edit->SetEventMask(edit->GetEventMask() | ENM_CHANGE);
  }
}

// The window owns itself: it must be created with new, and nothing may touch the object after this
// call.
void ShowFeedBack::OnFinalMessage(HWND hWnd) {
  WindowImplBase::OnFinalMessage(hWnd);
  delete this;
}

LRESULT ShowFeedBack::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  // The change continues to the default handling whether it was applied or not.
  if (uMsg == WM_DPICHANGED) FollowDpiChange(m_pm, m_hWnd, wParam, lParam, ClassDpiTracker<ShowFeedBack>());
  // Both timers are stopped on their first tick, so each acts once. Both clear the message, but
  // only the closing timer also closes the window.
  if (uMsg == WM_TIMER && (wParam == kMessageTimer || wParam == kClosingTimer)) {
    if (info_) info_->SetText(L"");
    ::KillTimer(m_hWnd, wParam);
    if (wParam == kClosingTimer) Close(1);
    return 0;
  }
  if (uMsg == WM_REMOVE_PICTURE && pictures_) {
    // The button and the label before it.
    auto* button = reinterpret_cast<CControlUI*>(wParam);
    // Starts at 1 because a button has its label just before it. The button goes first so that the
    // label's index stays valid: for a button at 3, items 3 and then 2 are removed. The pointer
    // from the message is only compared, not dereferenced.
    for (int i = 1; i < pictures_->GetCount(); ++i) {
      if (pictures_->GetItemAt(i) != button) continue;
      pictures_->RemoveAt(i);
      pictures_->RemoveAt(i - 1);
      break;
    }
    return 0;
  }
  return WindowImplBase::HandleMessage(uMsg, wParam, lParam);
}

void ShowFeedBack::Notify(TNotifyUI& msg) {
  // The sender is compared so that changes in other controls do not alter the counter.
  if (msg.sType == DUI_MSGTYPE_TEXTCHANGED && msg.pSender == feedInfo_ && counter_)
    counter_->SetText(FormatWString(L"%d/300", static_cast<int>(feedInfo_->GetText().GetLength())).c_str());
  WindowImplBase::Notify(msg);
}

const ClickTable<ShowFeedBack>& ShowFeedBack::ClickHandlers() {
  // Built on the first call and then shared by all windows of this class. The entry "delete" must
  // match the name AddPicture gives its buttons.
  static const ClickTable<ShowFeedBack> handlers = {
      {L"addpic", &ShowFeedBack::OnAddPicture},  {L"delete", &ShowFeedBack::OnDeletePicture},
      {L"submit", &ShowFeedBack::OnSubmit},      {L"clear", &ShowFeedBack::OnClearContact},
      {L"closebtn", &ShowFeedBack::OnCloseButton},
  };
  return handlers;
}

void ShowFeedBack::OnClick(TNotifyUI& msg) { DispatchClick(ClickHandlers(), *this, msg); }

// Sends the clicked button itself along, since the remove buttons all share one name and could not
// be told apart by it.
void ShowFeedBack::OnDeletePicture(TNotifyUI& msg) {
  ::PostMessageW(m_hWnd, WM_REMOVE_PICTURE, reinterpret_cast<WPARAM>(msg.pSender), 0);
}

void ShowFeedBack::OnClearContact(TNotifyUI&) {
  if (phone_) phone_->SetText(L"");
}

void ShowFeedBack::OnCloseButton(TNotifyUI&) { Close(0); }

bool ShowFeedBack::AddPicture(const std::wstring& path) {
  // Two items per picture: with 8 items a fifth picture still fits, with 10 the container is full.
  if (!pictures_ || pictures_->GetCount() > 9) return false;
  // The upload's file table holds at most 126 bytes of path.
  if (WideToAnsiString(path).size() >= sizeof(WebreqUploadFile{}.path)) return false;
  const size_t separator = path.find_last_of(L"/\\");
  const std::wstring fileName = separator == std::wstring::npos ? path : path.substr(separator + 1);
  auto* label = new CLabelUI;
  label->SetFixedHeight(20);
  label->SetAttribute(L"textcolor", L"#FFA4A4A4");
  label->SetPadding(RECT{10, 10, 0, 0});
  label->SetAttribute(L"endellipsis", L"true");
  label->SetText(fileName.c_str());
  label->SetToolTip(fileName.c_str());
  // The label shows only the file name; the full path travels in its user data, where PicturePaths
  // reads it back.
  label->SetUserData(path.c_str());
  HDC dc = ::GetDC(m_hWnd);
  const SIZE size = CRenderEngine::GetTextSize(dc, &m_pm, fileName.c_str(), label->GetFont(), DT_SINGLELINE);
  ::ReleaseDC(m_hWnd, dc);
  // Measured in the window's pixels; fixed sizes are 96-DPI units that the toolkit scales.
  const CDPI* dpi = m_pm.GetDPIObj();
  const int measured = dpi ? dpi->ScaleBackUp(static_cast<int>(size.cx)) : static_cast<int>(size.cx);
  // A name 60 units wide gets a width of 70; one of 100 units is held to 80 and cut with an
  // ellipsis.
  label->SetFixedWidth(std::min(measured + 10, 80));
  auto* remove = new CButtonUI;
  remove->SetName(L"delete");
  remove->SetFixedWidth(12);
  remove->SetFixedHeight(12);
  remove->SetBkImage(L"5665.png");
  remove->SetPadding(RECT{0, 14, 0, 0});
  remove->SetAttribute(L"cursor", L"hand");
  // Label first, then button: labels must sit at even positions for PicturePaths and directly
  // before their button for removal.
  pictures_->Add(label);
  pictures_->Add(remove);
  return true;
}

void ShowFeedBack::OnAddPicture(TNotifyUI&) {
  if (!pictures_ || pictures_->GetCount() > 9) return;
  // The zero fill matters, because the dialog takes text already in the buffer as the initial file
  // name.
  std::wstring file(52000, L'\0');
  OPENFILENAMEW dialog;
  dialog.hwndOwner = m_hWnd;
  dialog.lpstrTitle = L"请选择要添加的文件:";
  // Description and pattern each end in a null; the literal's own terminator supplies the second
  // null that closes the list.
  dialog.lpstrFilter = L"*.png;*.jpg;*.jpeg;*.bmp;\0*.png;*.jpg;*.jpeg;*.bmp;\0";
  dialog.lpstrFile = file.data();
  dialog.nMaxFile = static_cast<DWORD>(file.size());
  // OFN_NOCHANGEDIR keeps the dialog from moving the process's current folder to the one the user
  // browses.
  dialog.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR;
  const BOOL chosen = ::GetOpenFileNameW(&dialog);
  if (chosen) AddPicture(file.c_str());
}

std::vector<std::string> ShowFeedBack::PicturePaths() const {
  std::vector<std::string> paths;
  // Steps over the buttons to visit labels only. The cap keeps OnSubmit from writing past its
  // fixed table.
  for (int i = 0; pictures_ && i < pictures_->GetCount() && paths.size() < kMostPictures; i += 2) {
    paths.push_back(WideToAnsiString(pictures_->GetItemAt(i)->GetUserData().GetData()));
  }
  return paths;
}

// Shows the text for one second. The timer id decides what follows in HandleMessage: just clearing
// the text, or closing as well. Setting a timer that is still running restarts it.
void ShowFeedBack::ShowInfo(const wchar_t* text, UINT_PTR timer) {
  if (info_) info_->SetText(text);
  ::SetTimer(m_hWnd, timer, 1000, nullptr);
}

void ShowFeedBack::OnSubmit(TNotifyUI&) {
  // GetText returns a temporary that lasts until the end of the statement, so the text is copied
  // into a string of its own here.
  const std::wstring contact = phone_ ? phone_->GetText().GetData() : L"";
  const std::wstring content = feedInfo_ ? feedInfo_->GetText().GetData() : L"";
  const std::vector<std::string> paths = PicturePaths();
  const FeedbackSubmission submission = CheckFeedbackSubmission(contact, content, static_cast<int>(paths.size()));
  if (!submission.message.empty()) {
    ShowInfo(submission.message.c_str(), kMessageTimer);
    return;
  }
  const auto upload = WebreqEntry<create_post_upload_request_t>("create_post_upload_request");
  if (!upload || !owner_) return;

  // Every value is encoded, so that the typed texts cannot add parameters.
  const auto value = [](const std::wstring& text) { return UrlEncodeWithWebreq(WideToUtf8(text)); };
  CTalk2Svr& owner = *owner_;
  const std::string url = FeedbackServiceAddressSetting() + "/api/soft/feedback?soft=" +
                          UrlEncodeWithWebreq(owner.ProductCode()) + "&content=" + value(content) +
                          "&email=" + value(submission.email) + "&phoneNo=" + value(submission.phone) +
                          "&mn=" + UrlEncodeWithWebreq(owner.GetMacCode()) + "&channel=" +
                          UrlEncodeWithWebreq(owner.GetPos());
  // Zero-filled because the whole table is passed on: entries without a picture keep send at 0.
  WebreqUploadFile files[kMostPictures] = {};
  for (size_t i = 0; i < paths.size(); ++i) {
    // Field names count from 1, so the first picture is image1 and the fifth image5.
    const std::string field = FormatString("image%d", static_cast<int>(i) + 1);
    std::snprintf(files[i].field_name, sizeof(files[i].field_name), "%s", field.c_str());
    // AddPicture has already refused paths that do not fit with their terminator, so nothing is
    // cut off here.
    std::snprintf(files[i].path, sizeof(files[i].path), "%s", paths[i].c_str());
    files[i].send = 1;
  }
  upload(url.c_str(), IgnoreWebreqReply, files, kMostPictures, nullptr, 1);
  ShowInfo(L"提交成功", kClosingTimer);
}

}  // namespace Talk2Svr
