/*
 * Turns failure codes from recognition and file writing into one cause, and that cause into the
 * sentence and short row note the user sees. Both texts come from a single table, so they cannot
 * drift apart. Separate helpers word the partial results: PDF pages that failed, and pictures
 * missing from a merged document.
 */
#include "recognition/FailureMessages.h"

#include "ocrclient/PubData.h"
#include "workflow/FileLists.h"

namespace {

// A tool tip lists this many page numbers at most.
constexpr size_t kDetailPages = 30;

struct CauseTexts {
  FailureCause cause;
  const wchar_t* message;  // %s: the folder, for the output folder only
  const wchar_t* rowNote;
};

const CauseTexts kCauseTexts[] = {
    {FailureCause::Picture, L"图片无法读取，请重新选择图片!", L"图片无法读取"},
    {FailureCause::Service, L"无法连接识别服务，请检查网络后重试!", L"服务无法连接"},
    {FailureCause::Refused, L"识别服务拒绝了这次请求，请稍后重试!", L"服务拒绝"},
    {FailureCause::ReplyUnusable, L"识别服务的回复无法读取，请稍后重试!", L"回复无法读取"},
    {FailureCause::OutputFolder, L"文件夹“%s”不存在或无法写入，请换一个保存位置!", L"无法写入"},
    {FailureCause::DiskFull, L"磁盘空间不足，请清理磁盘后重试!", L"磁盘已满"},
    {FailureCause::NoText, L"图片上没有识别到文字，请重新选择图片!", L"没有文字"},
    {FailureCause::UnsupportedName, kUnsupportedPicture, L"格式不支持"},
    {FailureCause::UnsafeOutputPath, L"图片的路径中含有引号或控制字符，无法生成Word文档。请重命名图片或改存为TXT。",
     L"路径含引号"},
    {FailureCause::Document, L"PDF文件已损坏或无法读取，请重新选择文件!", L"文件无法读取"},
    {FailureCause::PasswordRefused, L"PDF文件的密码不正确，请重新输入密码!", L"密码错误"},
    {FailureCause::PasswordMissing, L"PDF文件已加密，没有输入密码。", L"未输入密码"},
    {FailureCause::DocumentWriter, L"文档生成程序无法启动，请重新安装本软件后重试!", L"文档程序无法启动"},
};

const CauseTexts& TextsOf(FailureCause cause) {
  for (const CauseTexts& texts : kCauseTexts)
    if (texts.cause == cause) return texts;
  // A cause without a table row gets the texts of the first entry, so the Picture row has to stay
  // first and a new cause needs its own row.
  return kCauseTexts[0];
}

std::wstring NumberList(const std::vector<int>& pages, size_t most) {
  std::wstring list;
  for (size_t i = 0; i < pages.size() && i < most; ++i) list += (i ? L"、" : L"") + std::to_wstring(pages[i]);
  if (pages.size() > most) list += L"…";
  return list;
}

}  // namespace

// The order decides: a refusal or unusable reply proves the service answered, so the picture is
// not considered. kNoAnswer with an unreadable picture falls through to Picture, even when the
// temp folder is full, because DiskFull also requires a readable picture.
FailureCause CauseOfRecognitionCode(int code, bool pictureReadable, bool tempFolderFull) {
  if (code == PubData::kRefused) return FailureCause::Refused;
  if (code == PubData::kReplyUnusable) return FailureCause::ReplyUnusable;
  if (code == PubData::kNoAnswer && pictureReadable) return FailureCause::Service;
  return tempFolderFull && pictureReadable ? FailureCause::DiskFull : FailureCause::Picture;
}

FailureCause CauseOfOutputFailure(OutputFailure failure) {
  return failure == OutputFailure::DiskFull ? FailureCause::DiskFull : FailureCause::OutputFolder;
}

// Only the OutputFolder sentence has a slot, so the folder is ignored for other causes. Plain
// replacement keeps a percent sign in a folder name as it is.
std::wstring FailureMessage(FailureCause cause, const std::wstring& folder) {
  std::wstring message = TextsOf(cause).message;
  const size_t slot = message.find(L"%s");
  if (slot != std::wstring::npos) message.replace(slot, 2, folder);
  return message;
}

std::wstring FailureRowNote(FailureCause cause) { return TextsOf(cause).rowNote; }

// Names the first element as given, so pages should arrive in ascending order; 3, 5, 6 and 9 give
// "第3页等4页失败".
std::wstring FailedPagesNote(const std::vector<int>& pages) {
  if (pages.empty()) return {};
  if (pages.size() <= 2) return L"第" + NumberList(pages, 2) + L"页失败";
  return L"第" + std::to_wstring(pages.front()) + L"页等" + std::to_wstring(pages.size()) + L"页失败";
}

MergedWithoutNotice MergedWithoutPictures(const std::vector<std::wstring>& missingPictures) {
  MergedWithoutNotice notice;
  if (missingPictures.empty()) return notice;
  notice.text = L"以下" + std::to_wstring(missingPictures.size()) + L"张图片识别失败，合并的文档中没有它们：";
  for (const std::wstring& picture : missingPictures)
    notice.names += (notice.names.empty() ? L"" : L"、") + GetPathOrName(picture, false);
  return notice;
}

std::wstring FailedPagesDetail(const std::vector<int>& pages) {
  if (pages.empty()) return {};
  return L"第" + NumberList(pages, kDetailPages) + L"页识别失败，其余页已写入文件";
}
