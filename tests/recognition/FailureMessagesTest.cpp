// What a failed recognition tells the user, by cause, and the note of a PDF
// row whose pages partly failed.
#include <gtest/gtest.h>

#include "recognition/FailureMessages.h"

namespace {

// Maps recognition codes and output failures to a cause and compares the sentence and the short
// row note built from it. The code alone does not settle the cause: 6 means an unreachable service
// when the first flag is true and an unreadable picture when it is false, and 1 becomes a full
// disk once the second flag is true.
TEST(FailureMessages, EachCauseHasItsOwnSentence) {
  struct Case {
    const char* name;
    FailureCause cause;
    const wchar_t* message;
  };
  const Case cases[] = {
      {"picture not preparable", CauseOfRecognitionCode(1, true, false), L"图片无法读取，请重新选择图片!"},
      {"picture file unreadable", CauseOfRecognitionCode(3, false, false), L"图片无法读取，请重新选择图片!"},
      {"temp folder full", CauseOfRecognitionCode(1, true, true), L"磁盘空间不足，请清理磁盘后重试!"},
      {"no answer from the service", CauseOfRecognitionCode(6, true, false), L"无法连接识别服务，请检查网络后重试!"},
      {"the service refused what is no picture", CauseOfRecognitionCode(6, false, false),
       L"图片无法读取，请重新选择图片!"},
      {"the service could not decode the picture", CauseOfRecognitionCode(3, true, false),
       L"图片无法读取，请重新选择图片!"},
      {"the service refused the request", CauseOfRecognitionCode(7, true, false), L"识别服务拒绝了这次请求，请稍后重试!"},
      {"a reply that cannot be used", CauseOfRecognitionCode(8, false, true), L"识别服务的回复无法读取，请稍后重试!"},
      {"folder refused", CauseOfOutputFailure(OutputFailure::FolderNotWritable),
       L"文件夹“/out/报告”不存在或无法写入，请换一个保存位置!"},
      {"disk full", CauseOfOutputFailure(OutputFailure::DiskFull), L"磁盘空间不足，请清理磁盘后重试!"},
  };
  // Every cause is given the folder, but only the sentence about a refused folder contains it.
  for (const Case& c : cases) EXPECT_EQ(FailureMessage(c.cause, L"/out/报告"), c.message) << c.name;
  EXPECT_EQ(FailureRowNote(FailureCause::OutputFolder), L"无法写入");
  EXPECT_EQ(FailureRowNote(FailureCause::ReplyUnusable), L"回复无法读取");
}

// Up to two pages are named. From three on, the note gives the first page and the total, so 3, 5
// and 1200 become page 3 and a count of 3.
TEST(FailureMessages, FailedPagesNoteStaysShortAndTheDetailListsThem) {
  EXPECT_EQ(FailedPagesNote({}), L"");
  EXPECT_EQ(FailedPagesNote({3}), L"第3页失败");
  EXPECT_EQ(FailedPagesNote({3, 5}), L"第3、5页失败");
  EXPECT_EQ(FailedPagesNote({3, 5, 1200}), L"第3页等3页失败");
  EXPECT_EQ(FailedPagesDetail({3, 5}), L"第3、5页识别失败，其余页已写入文件");
  std::vector<int> many;
  // Listing all 500 numbers would take 1392 digits alone, so the detail has to shorten the list to
  // stay below 200 characters.
  for (int page = 1; page <= 500; ++page) many.push_back(page);
  EXPECT_LT(FailedPagesDetail(many).size(), 200u);
}

}  // namespace
