// CPubData's object basics, its transport member and its text routines.
#include "CommonUtilities.h"
#include "OcrService.h"
#include "RequestEncoding.h"
#include "ocrclient/PubData.h"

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

int CPubData::UrlPostData(std::string url, std::string body, int, std::string& reply) {
  std::string utf8;
  int code = scribon::PostAndWait(url, body, utf8);
  if (code == 0) reply = Utf8ToAcp(utf8);
  return code;
}

std::wstring CPubData::UTF82Unicode(const std::string& utf8) { return ::UTF82Unicode(utf8); }

std::string CPubData::base_wstring2string(std::wstring wide) { return ::base_wstring2string(wide); }

std::string CPubData::pdf2wordMd5(std::string text) { return scribon::LowerMd5(text); }

}  // namespace PubData
