// Where the OCR service is and how scribon talks to it: the settings, and the post through
// webreq that waits for the reply.
#pragma once

#include <cstdint>
#include <string>

namespace scribon {

// What came back for a request.
struct ServiceAnswer {
  // The HTTP status of a whole answer, or webreq's negated transport error.
  std::int32_t status = 0;
  std::string body;  // as the service sent it (UTF-8); "" when no answer came
};

// [ocr] url: scheme, host and port of the service; the endpoint paths are appended.
std::string OcrServiceUrl();
// [ocr] sign_key: the key mixed into the signatures of the text endpoints.
std::string OcrSignKey();

// Posts the body through webreq and waits for its callback, which webreq makes on every
// road. 0 with what came back, or 6 when webreq cannot post.
int PostAndWait(const std::string& url, const std::string& body, ServiceAnswer& answer);

}  // namespace scribon
