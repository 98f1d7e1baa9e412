// CPubData's object basics, its transport member and its text routines.
#include "CommonUtilities.h"
#include "OcrService.h"
#include "RequestEncoding.h"
#include "ocrclient/PubData.h"

// Gives the block type and CPubData their compiler-generated copying and destruction, and forwards
// CPubData's calls to the free functions that post, convert text and hash.
tagScShape::tagScShape() = default;
tagScShape::tagScShape(const tagScShape& other) = default;
tagScShape::tagScShape(tagScShape&& other) noexcept = default;
tagScShape& tagScShape::operator=(const tagScShape& other) = default;
tagScShape& tagScShape::operator=(tagScShape&& other) noexcept = default;
tagScShape::~tagScShape() = default;

namespace PubData {

CPubData::CPubData() = default;
CPubData::CPubData(const CPubData& other) = default;
CPubData& CPubData::operator=(const CPubData& other) = default;
CPubData::~CPubData() = default;

// The unnamed int has no effect. The caller's reply is written only when the code is 0, and the
// HTTP status in the answer is not passed on.
int CPubData::UrlPostData(std::string url, std::string body, int, std::string& reply) {
  scribon::ServiceAnswer answer;
  int code = scribon::PostAndWait(url, body, answer);
  if (code == 0) reply = Utf8ToAcp(answer.body);
  return code;
}

// The leading :: is needed: without it the name would find this member, which would call itself
// without end.
std::wstring CPubData::UTF82Unicode(const std::string& utf8) { return ::UTF82Unicode(utf8); }

std::string CPubData::base_wstring2string(std::wstring wide) { return ::base_wstring2string(wide); }

std::string CPubData::pdf2wordMd5(std::string text) { return scribon::LowerMd5(text); }

}  // namespace PubData
