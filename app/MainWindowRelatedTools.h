// The related tools' view of the main window: the progress row under each
// tool's button, changed on the UI thread whichever thread reports.
#pragma once

#include "workflow/RelatedTools.h"

class CDiviruWords;

class CMainWindowRelatedTools : public IRelatedToolHost {
 public:
  explicit CMainWindowRelatedTools(CDiviruWords& window) : window_(window) {}
  void ShowDownloadRow(RelatedToolId tool, bool downloading) override;
  void ShowDownloadProgress(RelatedToolId tool, int percent) override;
  void ShowInstallFailure(RelatedToolId tool, InstallOutcome outcome) override;

 private:
  CDiviruWords& window_;
};

// The skin names of one tool's button and progress row.
struct RelatedToolControls {
  const wchar_t* button;
  const wchar_t* row;
  const wchar_t* bar;
  const wchar_t* percent;
};
const RelatedToolControls& RelatedToolControlNames(RelatedToolId tool);
