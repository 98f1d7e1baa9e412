/*
 * Links the buttons of the related tools with their downloads. A click starts the install through
 * m_relatedTools; its reports come back through ShowDownloadRow and ShowDownloadProgress, which
 * change the controls on the UI thread, while a failure is posted as a message and told by
 * OnRelatedToolFailed. The skin names of a tool's controls come from one table,
 * RelatedToolControlNames.
 */
#include "MainWindowRelatedTools.h"

#include <string>

#include "DiviruWords.h"

using namespace DuiLib;

void CDiviruWords::OnRelatedTool(TNotifyUI& msg) {
  m_relatedTools->OnInstallRelated(msg.pSender->GetName() == L"btnrelate" ? kPdfConverter : kPictureConverter);
}

const RelatedToolControls& RelatedToolControlNames(RelatedToolId tool) {
  static const RelatedToolControls kControls[] = {
      {L"btnrelate", L"horprogress", L"downprogress", L"downProgressValue"},
      {L"btnrelate_pic", L"horprogress_pic", L"downprogress_pic", L"downProgressValue_pic"},
  };
  // The tool's number is the index, so the entries above must keep the order of RelatedToolId.
  return kControls[tool];
}

void CMainWindowRelatedTools::ShowDownloadRow(RelatedToolId tool, bool downloading) {
  const RelatedToolControls& names = RelatedToolControlNames(tool);
  window_.RunOnUiThread([&] {
    // The button moves up to make room for its progress row, and back.
    if (CControlUI* button = window_.Find(names.button))
      button->SetAttribute(L"padding", downloading ? L"2,0,0,0" : L"2,10,0,0");
    if (CControlUI* row = window_.Find(names.row)) row->SetVisible(downloading);
  });
  // Sets the row back to 0%, so that a second download does not open with the last percentage.
  if (downloading) ShowDownloadProgress(tool, 0);
}

void CMainWindowRelatedTools::ShowDownloadProgress(RelatedToolId tool, int percent) {
  const RelatedToolControls& names = RelatedToolControlNames(tool);
  window_.RunOnUiThread([&] {
    if (auto* bar = static_cast<CProgressUI*>(window_.Find(names.bar))) bar->SetValue(percent);
    if (CControlUI* label = window_.Find(names.percent)) label->SetText((std::to_wstring(percent) + L"%").c_str());
  });
}

void CMainWindowRelatedTools::ShowInstallFailure(RelatedToolId tool, InstallOutcome outcome) {
  ::PostMessageW(window_.m_hWnd, WM_RELATED_TOOL_FAILED, static_cast<WPARAM>(tool), static_cast<LPARAM>(outcome));
}

LRESULT CDiviruWords::OnRelatedToolFailed(WPARAM wParam, LPARAM lParam, bool&) {
  // WPARAM is unsigned, so this single test keeps the index within the two entries.
  if (wParam > kPictureConverter) return 0;
  const auto tool = static_cast<RelatedToolId>(wParam);
  // The tool is named as its button names it (the skin's text has a leading space).
  std::wstring name;
  if (CControlUI* button = Find(RelatedToolControlNames(tool).button)) name = button->GetText().GetData();
  // An empty or all-blank name gives npos here, and erase then clears it.
  name.erase(0, name.find_first_not_of(L' '));
  const std::wstring message = InstallFailureMessage(static_cast<InstallOutcome>(lParam), name);
  if (!message.empty()) ShowMessageBoxWnd(L"温馨提示!", message, L"", L"知道了", L"");
  return 0;
}
