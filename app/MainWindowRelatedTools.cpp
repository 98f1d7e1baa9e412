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
  if (downloading) ShowDownloadProgress(tool, 0);
}

void CMainWindowRelatedTools::ShowDownloadProgress(RelatedToolId tool, int percent) {
  const RelatedToolControls& names = RelatedToolControlNames(tool);
  window_.RunOnUiThread([&] {
    if (auto* bar = static_cast<CProgressUI*>(window_.Find(names.bar))) bar->SetValue(percent);
    if (CControlUI* label = window_.Find(names.percent)) label->SetText((std::to_wstring(percent) + L"%").c_str());
  });
}
