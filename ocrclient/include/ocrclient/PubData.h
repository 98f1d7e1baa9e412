// scribon's whole interface: the recognition calls that turn a picture file into text
// blocks through the OCR service, and the picture routines that prepare pictures for it.
// Recognition calls return one of the codes below; on every code but 0 the caller's
// vector is left as it was.
#pragma once

#include <string>
#include <vector>

#define SCRIBON_API __attribute__((visibility("default")))

namespace PubData {

inline constexpr int kRecognised = 0;          // blocks appended
inline constexpr int kPictureNotPrepared = 1;  // the picture could not be prepared for upload
// The picture file is unreadable or empty, or the service could not decode the picture.
inline constexpr int kPictureUnreadable = 3;
inline constexpr int kPictureNotEncoded = 4;  // the encoded picture is empty
// No answer: no HTTP library, a connection refused or cut, a time-out.
inline constexpr int kNoAnswer = 6;
// The service answered and refused the request: an error reply, an HTTP error status.
inline constexpr int kRefused = 7;
// The service answered with a reply that cannot be used: too large, not JSON, or
// without a result of the expected shape.
inline constexpr int kReplyUnusable = 8;

}  // namespace PubData

// One recognised text block.
struct SCRIBON_API tagScShape {
  tagScShape();
  tagScShape(const tagScShape& other);
  tagScShape(tagScShape&& other) noexcept;
  tagScShape& operator=(const tagScShape& other);
  tagScShape& operator=(tagScShape&& other) noexcept;
  ~tagScShape();

  // The box in pixels of the uploaded picture.
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  std::string text;  // in the ANSI code page (GBK)
  int groupId = 0;   // group number of the second text endpoint; 0 from every other call
};

namespace PubData {

class SCRIBON_API CPubData {
 public:
  CPubData();
  CPubData(const CPubData& other);
  CPubData& operator=(const CPubData& other);
  ~CPubData();

  // General text; the second text endpoint.
  int GetText_BD(std::wstring& picturePath, std::vector<tagScShape>& blocks);
  int GetText_JK(std::wstring& picturePath, std::vector<tagScShape>& blocks);

  // Cards, tickets and invoices: one block per field of the kind, in a fixed order.
  int GetText_BD_IDCard_Front(std::wstring& picturePath, std::vector<tagScShape>& blocks);
  int GetText_BD_IDCard_Back(std::wstring& picturePath, std::vector<tagScShape>& blocks);
  int GetText_BD_BankCard(std::wstring& picturePath, std::vector<tagScShape>& blocks);
  int GetText_BD_Business_Bicense(std::wstring& picturePath, std::vector<tagScShape>& blocks);
  int GetText_BD_Vehicle_License(std::wstring& picturePath, std::vector<tagScShape>& blocks);
  int GetText_BD_Driving_License(std::wstring& picturePath, std::vector<tagScShape>& blocks);
  int GetText_BD_Train_Ticket(std::wstring& picturePath, std::vector<tagScShape>& blocks);
  int GetText_BD_Taxi_Receipt(std::wstring& picturePath, std::vector<tagScShape>& blocks);
  int GetText_BD_Vat_Invoice(std::wstring& picturePath, std::vector<tagScShape>& blocks);
  int GetText_BD_Quota_Invoice(std::wstring& picturePath, std::vector<tagScShape>& blocks);

  // Posts the body and waits for the reply; 0 with the reply in the ANSI code page, or 6
  // when the HTTP library cannot post. bodyLength is not used.
  int UrlPostData(std::string url, std::string body, int bodyLength, std::string& reply);

  std::wstring UTF82Unicode(const std::string& utf8);
  std::string base_wstring2string(std::wstring wide);
  // Lower-case MD5 of the text's bytes.
  std::string pdf2wordMd5(std::string text);

  // A JPEG copy of the same size, or "" on failure. The caller owns the file.
  std::wstring Bmp2Jpg(std::wstring& path);
  // The path itself when the picture fits 1500 x 1500, else a scaled JPEG copy the caller
  // owns, or "" on failure.
  std::wstring LargePicToMin(std::wstring& path);
  // The pixel size of the picture; false (outputs untouched) when it cannot be loaded.
  bool GetPic_Width_Height(std::wstring& path, int& width, int& height);
  // The pixel size of the picture as it would be uploaded.
  bool GetOcrPic_Width_Height(std::wstring& path, int& width, int& height);

 private:
  std::vector<tagScShape> m_shapes;  // kept for the class's layout; no call uses it
};

}  // namespace PubData
