#include "OcrService.h"

#include "CommonUtilities.h"
#include "ocrclient/PubData.h"

namespace scribon {

std::string OcrServiceUrl() { return ReadSetting("ocr", "url", kDefaultOcrUrl); }

std::string OcrSignKey() { return ReadSetting("ocr", "sign_key", kDefaultOcrSignKey); }

int PostAndWait(const std::string& url, const std::string& body, ServiceAnswer& answer) {
  WebreqApi api;
  api.LoadWebreq();
  if (!api.create_post_request) return PubData::kNoAnswer;
  api.create_post_request(url.c_str(), OnPostDone, body.c_str(), &api, 1);
  // No time-out of our own: webreq bounds every transfer and always calls back.
  api.WaitUntilDone();
  answer.body = api.GetResponse();
  answer.status = api.status;
  return 0;
}

}  // namespace scribon
