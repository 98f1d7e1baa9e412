// The feedback window: a problem description, up to five pictures and a phone number
// or e-mail address, uploaded to the feedback service.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "DuiLib/ClickTable.h"
#include "DuiLib/UIlib.h"

namespace Talk2Svr {

class CTalk2Svr;

// What a submission sends, or why it is refused (message not empty).
struct FeedbackSubmission {
  std::wstring message;  // "您未提交信息", "您的手机号填写有误", or empty
  std::wstring email;
  std::wstring phone;
};

// contact and content as typed; pictures: how many are attached.
FeedbackSubmission CheckFeedbackSubmission(const std::wstring& contact, const std::wstring& content, int pictures);

class ShowFeedBack : public DuiLib::WindowImplBase {
 public:
  explicit ShowFeedBack(CTalk2Svr* owner) : owner_(owner) {}

  const wchar_t* GetWindowClassName() const override { return L"mainwnd"; }
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
  void OnFinalMessage(HWND hWnd) override;
  ~ShowFeedBack() override = default;
  void InitWindow() override;
  DuiLib::CDuiString GetSkinFile() override { return L"feedback.xml"; }
  void Notify(DuiLib::TNotifyUI& msg) override;
  void OnClick(DuiLib::TNotifyUI& msg) override;

  DuiLib::CPaintManagerUI& PaintManager() { return m_pm; }
  // Adds a picture as the file dialog would; false past five or for a path too long to send.
  bool AddPicture(const std::wstring& path);

 private:
  static constexpr UINT_PTR kMessageTimer = 1189;
  static constexpr UINT_PTR kClosingTimer = 1190;

  static const DuiLib::ClickTable<ShowFeedBack>& ClickHandlers();
  void OnAddPicture(DuiLib::TNotifyUI&);
  void OnDeletePicture(DuiLib::TNotifyUI& msg);
  void OnSubmit(DuiLib::TNotifyUI&);
  void OnClearContact(DuiLib::TNotifyUI&);
  void OnCloseButton(DuiLib::TNotifyUI&);
  void ShowInfo(const wchar_t* text, UINT_PTR timer);
  std::vector<std::string> PicturePaths() const;

  CTalk2Svr* owner_ = nullptr;
  DuiLib::CContainerUI* pictures_ = nullptr;
  DuiLib::CControlUI* feedInfo_ = nullptr;
  DuiLib::CControlUI* phone_ = nullptr;
  DuiLib::CControlUI* counter_ = nullptr;
  DuiLib::CControlUI* info_ = nullptr;
};

}  // namespace Talk2Svr
