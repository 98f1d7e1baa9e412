// The OCR calls the recognition workers make, behind one seam: the program
// uses CPubDataRecognizer, which asks the OCR service through a CPubData made
// for each call; tests may answer with canned blocks.
#pragma once

#include <string>
#include <vector>

#include "ocrclient/PubData.h"
#include "recognition/CardKinds.h"
#include "recognition/FailureMessages.h"

class IPictureRecognizer {
 public:
  virtual ~IPictureRecognizer() = default;
  // The kind's own call; 0 on success with one block per label.
  virtual int RecogniseCard(const CardKind& kind, std::wstring& picture, std::vector<tagScShape>& blocks) = 0;
  // The general text; 0 on success.
  virtual int GetText_BD(std::wstring& picture, std::vector<tagScShape>& blocks) = 0;
  // False when the picture's size cannot be read.
  virtual bool GetPic_Width_Height(std::wstring& picture, int& width, int& height) = 0;
};

class CPubDataRecognizer : public IPictureRecognizer {
 public:
  int RecogniseCard(const CardKind& kind, std::wstring& picture, std::vector<tagScShape>& blocks) override;
  int GetText_BD(std::wstring& picture, std::vector<tagScShape>& blocks) override;
  bool GetPic_Width_Height(std::wstring& picture, int& width, int& height) override;
};

// The cause of a failed recognition call's code for this picture: whether the
// picture can be read and the temp folder has room decide between the picture,
// the disk and the service.
FailureCause CauseOfRecognition(IPictureRecognizer& recognizer, int code, const std::wstring& picture);
