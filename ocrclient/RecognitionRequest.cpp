#include "RecognitionRequest.h"

#include "OcrService.h"
#include "PicturePreparation.h"
#include "RequestEncoding.h"

namespace scribon {

int RunRecognition(const std::wstring& picturePath, const RecognitionRequest& request, std::vector<tagScShape>& blocks) {
  std::string reply;
  {
    UploadFile upload = PrepareUploadImage(picturePath.c_str());
    if (upload.empty()) return 1;
    // One read serves both the Base64 text and the digest, so the signature is always
    // made over the bytes that are sent.
    EncodedPicture picture;
    picture.base64 = FileToBase64(upload.path().c_str(), &picture.bytes);
    if (picture.base64.empty()) return 3;
    UrlEncode(picture.base64, picture.encoded);
    if (picture.encoded.empty()) return 4;
    int code = PostAndWait(OcrServiceUrl() + request.endpoint, request.body(picture), reply);
    if (code != 0) return code;
  }  // a temporary upload file is deleted here, once it has been sent
  auto read = ReadReply(reply, request.read);
  if (!read) return FailedReplyCode(reply);
  blocks.insert(blocks.end(), read->begin(), read->end());
  return 0;
}

}  // namespace scribon
