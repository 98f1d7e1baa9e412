// The road every recognition call takes: prepare the picture, encode it, post it to one
// endpoint of the OCR service, read the reply into blocks.
#pragma once

#include "ReplyReading.h"

#include <string>

namespace scribon {

// The picture as it goes out, in the forms the request bodies are made of.
struct EncodedPicture {
  std::string bytes;    // the file that is uploaded
  std::string base64;   // its Base64 text
  std::string encoded;  // the Base64 text form-encoded
};

struct RecognitionRequest {
  const char* endpoint;  // appended to the service's base address
  std::function<std::string(const EncodedPicture& picture)> body;
  ReplyReader read;
};

// 0 with the blocks appended, or the code of the failure with the blocks as they were;
// what was wrong with a reply that was refused or could not be used is logged.
int RunRecognition(const std::wstring& picturePath, const RecognitionRequest& request, std::vector<tagScShape>& blocks);

}  // namespace scribon
