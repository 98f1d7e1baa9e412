// The card worker's host for the main window. A class of its own because the
// PDF workers' host, which the main window is itself, has members of the same
// names that act on the PDF list.
#pragma once

#include <string>

#include "recognition/CardRecognition.h"

class CDiviruWords;

class CMainWindowCardHost : public ICardRecognitionHost {
 public:
  explicit CMainWindowCardHost(CDiviruWords& window);
  std::wstring GetSave_To_FilePathName(const std::wstring& path, int outputType) override;
  void SetShowEditText(const std::wstring& path, const std::wstring& text) override;
  void SetRowProgress(int row, int value) override;
  void SetRowOutput(int row, const std::wstring& outputPath) override;
  void SetRowText(int row, const std::wstring& text) override;
  void SetRunBusy(bool busy) override;

 private:
  CDiviruWords& window_;
};
