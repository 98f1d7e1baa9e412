/*
 * Answers the PDF worker's questions from fields a test sets beforehand, and keeps what the worker
 * reports for checking afterwards. The maps for progress, ranges and page counts are reached here
 * under one lock. Saving a page either hands the picture to the writer or recognises it and writes
 * its blocks as text beside it.
 */
#include "RecordingHosts.h"

#include <fstream>

#include "workflow/FolderFiles.h"

std::wstring TextOutputBeside(const std::wstring& path, int outputType) {
  const size_t dot = path.rfind(L'.');
  // Types other than 1001 and 1002 all give .docx. If the path has no dot, rfind returns npos and
  // substr keeps it whole.
  const std::wstring extension = outputType == 1001 ? L".txt" : outputType == 1002 ? L".doc" : L".docx";
  return path.substr(0, dot) + extension;
}

std::wstring RecordingPdfHost::GetSave_To_FilePathName(const std::wstring& path, int type) {
  const std::wstring name = path.substr(path.rfind(L'/') + 1);
  return TextOutputBeside(outputFolder + L"/" + name, type);
}

void RecordingPdfHost::PostProgress(int row, int value) {
  std::lock_guard<std::mutex> lock(lock_);
  progress[row].push_back(value);
}

bool RecordingPdfHost::GetRowTexts(int row, std::wstring& pageRange, std::wstring& pageCount) {
  std::lock_guard<std::mutex> lock(lock_);
  // count is asked first because operator[] would add an empty entry for a row without one.
  pageRange = ranges.count(row) ? ranges[row] : std::wstring(kAllPages);
  pageCount = pageCounts.count(row) ? pageCounts[row] : std::wstring(kAllPages);
  return true;
}

void RecordingPdfHost::SetPageCountText(int row, const std::wstring& text) {
  std::lock_guard<std::mutex> lock(lock_);
  pageCounts[row] = text;
}

std::wstring RecordingPdfHost::AskPassword(int, const std::wstring& path) {
  passwordAsked.push_back(path);
  return password;
}

bool RecordingPdfHost::SaveRangePage(const std::wstring& pagePicture, int type, RecognitionFailure& failure) {
  const std::wstring stem = pagePicture.substr(0, pagePicture.size() - 4);
  // Without a writer, the document types also go on to the text branch and leave a .txt.
  if (type != 1001 && writer)
    return writer->CreatWord_SendText({pagePicture, stem + (type == 1002 ? L".doc" : L".docx"), true, 4, keepLayout},
                                      *this);
  std::vector<tagScShape> blocks;
  std::wstring picture = pagePicture;
  const int code = recognizer_.GetText_BD(picture, blocks);
  if (code != 0) {
    failure.cause = CauseOfRecognition(recognizer_, code, pagePicture);
    return false;
  }
  std::ofstream text(FileSystemPath(pagePicture.substr(0, pagePicture.size() - 4) + L".txt"), std::ios::binary);
  for (const auto& block : blocks) text << block.text << "\r\n";
  return static_cast<bool>(text);
}
