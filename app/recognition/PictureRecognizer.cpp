/*
 * Passes each OCR call to a CPubData that lives for that one call, so the recogniser itself holds
 * no state, and turns a failed call's code into a cause.
 */
#include "recognition/PictureRecognizer.h"

#include "platform/paths.h"
#include "workflow/OutputFile.h"

int CPubDataRecognizer::RecogniseCard(const CardKind& kind, std::wstring& picture, std::vector<tagScShape>& blocks) {
  PubData::CPubData pubData;
  return (pubData.*kind.call)(picture, blocks);
}

int CPubDataRecognizer::GetText_BD(std::wstring& picture, std::vector<tagScShape>& blocks) {
  PubData::CPubData pubData;
  return pubData.GetText_BD(picture, blocks);
}

bool CPubDataRecognizer::GetPic_Width_Height(std::wstring& picture, int& width, int& height) {
  PubData::CPubData pubData;
  return pubData.GetPic_Width_Height(picture, width, height);
}

FailureCause CauseOfRecognition(IPictureRecognizer& recognizer, int code, const std::wstring& picture) {
  // GetPic_Width_Height takes a non-const reference, so it gets a copy; the width and height are
  // dropped, and just the success of reading them counts.
  std::wstring path = picture;
  int width = 0, height = 0;
  return CauseOfRecognitionCode(code, recognizer.GetPic_Width_Height(path, width, height),
                                ProbeOutputFolder(GetPrivateTempFolder()) == OutputFailure::DiskFull);
}
