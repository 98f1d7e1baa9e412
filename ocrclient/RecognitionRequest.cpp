#include "RecognitionRequest.h"

#include "OcrService.h"
#include "PicturePreparation.h"
#include "RequestEncoding.h"
#include "ServiceLog.h"

#include <iterator>

namespace scribon {

int RunRecognition(const std::wstring& picturePath, const RecognitionRequest& request, std::vector<tagScShape>& blocks) {
  ServiceAnswer answer;
  {
    UploadFile upload = PrepareUploadImage(picturePath.c_str());
    if (upload.empty()) return PubData::kPictureNotPrepared;
    // One read serves both the Base64 text and the digest, so the signature is always
    // made over the bytes that are sent.
    EncodedPicture picture;
    picture.base64 = FileToBase64(upload.path().c_str(), &picture.bytes);
    if (picture.base64.empty()) return PubData::kPictureUnreadable;
    UrlEncode(picture.base64, picture.encoded);
    if (picture.encoded.empty()) return PubData::kPictureNotEncoded;
    int code = PostAndWait(OcrServiceUrl() + request.endpoint, request.body(picture), answer);
    if (code != 0) return code;
  }  // a temporary upload file is deleted here, once it has been sent
  ReplyOutcome outcome = ReadAnswer(answer.status, answer.body, request.read);
  if (!outcome.problem.empty()) {
    const char* verdict = outcome.code == PubData::kReplyUnusable ? "unusable" : "refusal";
    LogReplyProblem(std::string(request.endpoint) + " " + verdict + ": " + outcome.problem);
  }
  if (outcome.code != PubData::kRecognised) return outcome.code;
  blocks.insert(blocks.end(), std::make_move_iterator(outcome.blocks.begin()),
                std::make_move_iterator(outcome.blocks.end()));
  return PubData::kRecognised;
}

}  // namespace scribon
