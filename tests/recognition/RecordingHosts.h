// Hosts that stand in for the main window: they record what the workers show
// and answer the questions a window would (output paths, row texts, passwords).
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "recognition/CardRecognition.h"
#include "recognition/PageRange.h"
#include "recognition/PdfRecognition.h"
#include "workflow/WordWriter.h"

// The output path the main window makes for type 1001: beside the source, .txt.
std::wstring TextOutputBeside(const std::wstring& path, int outputType);

class RecordingCardHost : public ICardRecognitionHost {
 public:
  std::wstring GetSave_To_FilePathName(const std::wstring& path, int outputType) override {
    return noOutput ? L"" : TextOutputBeside(path, outputType);
  }
  void SetShowEditText(const std::wstring&, const std::wstring& text) override { shown.push_back(text); }
  void SetRowProgress(int row, int value) override { progress[row].push_back(value); }
  void SetRowNote(int row, const std::wstring& note, const std::wstring& detail) override {
    notes[row] = note;
    details[row] = detail;
  }
  void SetRowOutput(int row, const std::wstring& outputPath) override { outputs[row] = outputPath; }
  void SetRowText(int row, const std::wstring& text) override { texts[row] = text; }
  void SetRunBusy(bool busy) override { busyChanges.push_back(busy); }

  bool noOutput = false;
  std::vector<std::wstring> shown;
  std::map<int, std::vector<int>> progress;
  std::map<int, std::wstring> notes, details;
  std::map<int, std::wstring> outputs;
  std::map<int, std::wstring> texts;
  std::vector<bool> busyChanges;
};

class RecordingPdfHost : public IPdfRecognitionHost, private IWordPageHost {
 public:
  explicit RecordingPdfHost(IPictureRecognizer& recognizer) : recognizer_(recognizer) {}

  std::wstring GetSave_To_FilePathName(const std::wstring& path, int outputType) override;
  int GetFileSave_To_Type() override { return outputType; }
  bool KeepLayout() override { return keepLayout; }
  void PostProgress(int row, int value) override;
  void SetRowNote(int row, const std::wstring& note, const std::wstring& detail) override {
    notes[row] = note;
    details[row] = detail;
  }
  HWND ProgressWindow() override { return nullptr; }
  bool GetRowTexts(int row, std::wstring& pageRange, std::wstring& pageCount) override;
  void SetPageCountText(int row, const std::wstring& text) override;
  std::wstring AskPassword(int row, const std::wstring& path) override;
  // Writes the page's output beside it, as the main window's page mode does:
  // the text itself, the documents through the writer when one is given.
  bool SaveRangePage(const std::wstring& pagePicture, int outputType, RecognitionFailure& failure) override;
  void SetRowOutput(int row, const std::wstring& outputPath) override { outputs[row] = outputPath; }
  void SetRunBusy(bool busy) override { busyChanges.push_back(busy); }

  int outputType = 1001;
  bool keepLayout = false;
  CWordWriter* writer = nullptr;
  std::wstring outputFolder;              // outputs go here, named after the source
  std::map<int, std::wstring> ranges;     // rows without an entry show "全部"
  std::map<int, std::wstring> pageCounts;
  std::wstring password;                  // what the password window leaves
  std::vector<std::wstring> passwordAsked;
  std::map<int, std::vector<int>> progress;
  std::map<int, std::wstring> notes, details;
  std::map<int, std::wstring> outputs;
  std::vector<bool> busyChanges;

 private:
  int GetText_BD(std::wstring& picture, std::vector<tagScShape>& blocks) override {
    return recognizer_.GetText_BD(picture, blocks);
  }
  bool GetPic_Width_Height(std::wstring& picture, int& width, int& height) override {
    return recognizer_.GetPic_Width_Height(picture, width, height);
  }
  void OnBlocksRecognised(int, bool, const std::vector<tagScShape>&) override {}

  IPictureRecognizer& recognizer_;
  std::mutex lock_;
};
