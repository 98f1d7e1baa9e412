// The card worker with canned replies: each kind's call, labels and output
// file, a run in which one picture fails, and the failures that must not be
// reported as recognised.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "PdfFixtures.h"
#include "RecordingHosts.h"
#include "platform/codepage.h"
#include "platform/profile.h"
#include "recognition/CardKinds.h"

namespace {

using testing_support::ReadFileBytes;
using testing_support::TempFolder;
using testing_support::WideFromUtf8;

// Answers each kind's call with "<call>#<block>" for every block but the last,
// which the reply lacks; pictures whose name holds "fail" are unreadable, "refused"
// ones get an error reply, and "blank" ones a reply whose fields are all empty.
class CannedRecognizer : public IPictureRecognizer {
 public:
  int RecogniseCard(const CardKind& kind, std::wstring& picture, std::vector<tagScShape>& blocks) override {
    // Recorded before the name is examined, so calls that go on to fail are listed as well.
    calls.push_back(kind.callName);
    // These codes separate the causes: 3 ends as an unreadable picture and 7 as a refusal by the
    // service, as the failure notes further down expect.
    if (picture.find(L"fail") != std::wstring::npos) return 3;
    if (picture.find(L"refused") != std::wstring::npos) return 7;
    const bool blank = picture.find(L"blank") != std::wstring::npos;
    // Adding one to i, rather than subtracting one from the size, keeps the unsigned comparison
    // right for an empty label list. Six labels give blocks #0 to #4.
    for (size_t i = 0; i + 1 < kind.labels.size(); ++i) {
      tagScShape block;
      if (!blank) block.text = std::string(kind.callName) + "#" + std::to_string(i);
      // The bank card's type is a word whatever the reply holds.
      if (blank && static_cast<int>(i) == kind.derivedBlock) block.text = "unknown type";
      blocks.push_back(block);
    }
    return 0;
  }
  // These two answer with failure, so a card run that relied on them instead of the kind's own
  // call would not pass.
  int GetText_BD(std::wstring&, std::vector<tagScShape>&) override { return 3; }
  bool GetPic_Width_Height(std::wstring&, int&, int&) override { return false; }
  std::vector<std::string> calls;
};

struct KindCase {
  int code;
  const char* call;
  const char* button;
  // One line for each label, including the label whose field the reply lacks.
  size_t lines;
  const char* firstLabel;
  const char* lastLabel;
};

// The codes run from 6 to 15 without a gap, which is why 5 and 16 serve as the codes just outside
// the table. The labels are UTF-8 here and are converted to ANSI before they are compared with a
// file.
const KindCase kKindCases[] = {
    {6, "GetText_BD_IDCard_Front", "btn_idcardfront", 6, "姓名:", "公民身份证号码:"},
    {7, "GetText_BD_IDCard_Back", "btn_idcardback", 3, "签发日期:", "失效日期:"},
    {8, "GetText_BD_BankCard", "btn_bankcard", 4, "银行卡号:", "有效期至（月/年）:"},
    {9, "GetText_BD_Business_Bicense", "btn_business", 7, "单位名称:", "社会信用代码:"},
    {10, "GetText_BD_Driving_License", "btn_driving", 10, "证号:", "有效期限:"},
    {11, "GetText_BD_Vehicle_License", "btn_vehicle", 10, "号牌号码:", "发证日期:"},
    {12, "GetText_BD_Train_Ticket", "btn_ticket", 8, "车票编号:", "车票金额:"},
    {13, "GetText_BD_Taxi_Receipt", "btn_taxi", 8, "日期:", "叫车服务费:"},
    {14, "GetText_BD_Vat_Invoice", "btn_vatinvoice", 21, "发票种类名称:", "开票人:"},
    {15, "GetText_BD_Quota_Invoice", "btn_invoice", 3, "发票代号:", "金额:"},
};

// Cuts at each CR LF: "a\r\nb\r\n" gives "a" and "b", and the search ends with start at 6, the
// size. Text after the last line end is not returned but makes the check below fail.
std::vector<std::string> SplitLines(const std::string& bytes) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(bytes.substr(start, end - start));
  EXPECT_EQ(start, bytes.size()) << "the last line ends with CR LF too";
  return lines;
}

class CardRecognitionTest : public testing::Test {
 protected:
  std::wstring Picture(const std::string& name) {
    testing_support::WriteFileBytes(folder_ / name, "picture");
    return WideFromUtf8(folder_ / name);
  }
  // The worker is built from the members above it, and the history from the folder, so this order
  // must be kept.
  TempFolder folder_;
  RecordingCardHost host_;
  CannedRecognizer recognizer_;
  CHistoryRecords history_{WideFromUtf8(folder_ / "main.ini")};
  CUsageCounts usage_;
  CCardRecognition worker_{host_, recognizer_, history_, usage_};
};

TEST_F(CardRecognitionTest, EachKindCallsItsOwnRecognitionAndWritesItsLabelledLines) {
  // A kind added to the program without a case here stops the test at once.
  ASSERT_EQ(CardKinds().size(), std::size(kKindCases));
  for (const KindCase& expected : kKindCases) {
    SCOPED_TRACE(expected.call);
    const CardKind* kind = FindCardKind(expected.code);
    ASSERT_NE(kind, nullptr);
    EXPECT_STREQ(kind->button, expected.button);
    // The recogniser is shared by all kinds, so the list is emptied to show exactly one call for
    // this one.
    recognizer_.calls.clear();
    // The picture has the same name for every kind, so each kind's text must replace the previous
    // card.txt. Left-over lines would upset the line count below.
    const CardPictureResult result = worker_.Invoice_FileSaveTo(Picture("card.jpg"), expected.code, 0);
    ASSERT_TRUE(result.recognised);
    EXPECT_EQ(recognizer_.calls, std::vector<std::string>{expected.call});
    EXPECT_EQ(result.outputPath, WideFromUtf8(folder_ / "card.txt"));

    const std::vector<std::string> lines = SplitLines(ReadFileBytes(folder_ / "card.txt"));
    ASSERT_EQ(lines.size(), expected.lines);
    // For code 8 this is "银行卡号:GetText_BD_BankCard#0" in ANSI.
    EXPECT_EQ(lines.front(), Utf8ToAnsi(expected.firstLabel) + expected.call + "#0");
    // The reply lacked the last field: its label stands alone.
    EXPECT_EQ(lines.back(), Utf8ToAnsi(expected.lastLabel));
    EXPECT_EQ(host_.shown.back(), AnsiToWide(ReadFileBytes(folder_ / "card.txt")));
  }
  EXPECT_EQ(FindCardKind(5), nullptr);
  EXPECT_EQ(FindCardKind(16), nullptr);
}

// Choosing the current kind again shows its list, even during a run, unless the list is empty.
// Another kind clears the list, so it is refused while a run is busy. The -1 is no kind's code and
// behaves like a change of kind.
TEST(CardKindChoiceTest, SameKindReturnsToTheListAndARunIsNeverCleared) {
  struct Case {
    int current, chosen;
    bool listEmpty, busy;
    CardKindChoice expected;
  };
  const Case cases[] = {
      {8, 8, false, false, CardKindChoice::ShowList},
      {8, 8, false, true, CardKindChoice::ShowList},
      {8, 8, true, false, CardKindChoice::ClearAndShowPicturePage},
      {-1, 6, true, false, CardKindChoice::ClearAndShowPicturePage},
      {8, 9, false, false, CardKindChoice::ClearAndShowPicturePage},
      {8, 9, false, true, CardKindChoice::Refused},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ChooseCardKind(c.current, c.chosen, c.listEmpty, c.busy), c.expected) << c.current << "->" << c.chosen;
  EXPECT_EQ(KindButtonImage("btn_taxi", 2), L"file='btn_taxi-2.png'");
}

TEST_F(CardRecognitionTest, RunRecordsSuccessesAndMarksTheFailedPicture) {
  // At 4096 bytes this is far longer than the new text, so either appending or overwriting only
  // the start would leave some of it behind.
  testing_support::WriteFileBytes(folder_ / "a.txt", std::string(4096, 'x'));  // an older, longer output
  std::ifstream reader(folder_ / "a.txt", std::ios::binary);                    // read by someone meanwhile
  const std::vector<std::wstring> pictures = {Picture("a.jpg"), Picture("fail.jpg"), Picture("c.jpg")};
  // Kind 13 has eight labels, hence the eight lines expected in a.txt below.
  EXPECT_EQ(worker_.ThreadProc_InvoiceOcr(pictures, 13), 2);

  EXPECT_EQ(host_.progress[0], (std::vector<int>{20, 100}));
  EXPECT_EQ(host_.progress[1], (std::vector<int>{20, kRowFailed}));
  EXPECT_EQ(host_.progress[2], (std::vector<int>{20, 100}));
  EXPECT_EQ(host_.busyChanges, (std::vector<bool>{true, false}));
  // Kind 13 is counted under this key, once for each recognised picture; the failed one adds
  // nothing.
  EXPECT_EQ(usage_.Count("FInv7"), 2);
  // The failed row says why, and holds no text: selecting it never shows another picture's card.
  EXPECT_EQ(host_.notes[1], L"图片无法读取");
  EXPECT_EQ(host_.details[1], L"图片无法读取，请重新选择图片!");
  // Indexing yields an empty string for a row that was never set, so this accepts both no call and
  // a call with empty text.
  EXPECT_EQ(host_.texts[1], L"");
  EXPECT_NE(host_.texts[2], L"");
  EXPECT_EQ(SplitLines(ReadFileBytes(folder_ / "a.txt")).size(), 8u) << "replaced, not appended to";
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(reader), {}).size(), 4096u)
      << "the older output was cut in place instead of replaced whole";
  EXPECT_FALSE(std::filesystem::exists(folder_ / "fail.txt"));

  const std::string ini = WideToUtf8(history_.IniPath());
  // The default passed below is empty, so a missing entry would read as "" and not be mistaken for
  // a count.
  char count[16] = {};
  GetPrivateProfileStringA("InvoiceOcr", "Count", "", count, sizeof count, ini.c_str());
  EXPECT_STREQ(count, "2");
}

// Each case runs one picture that must end as a failed row with nothing shown. The history and the
// usage counts are left to run on through all cases and must still be empty at the end.
TEST_F(CardRecognitionTest, PicturesThatProduceNoFileAreFailuresWithTheirCause) {
  struct Case {
    const char* what;
    // Run only after the host has been reset, because the first case sets a flag on the host that
    // an earlier call would lose.
    std::function<std::wstring()> setUp;
    int kind;
    const wchar_t* note;  // what the row shows in place of "失败"
  };
  const std::vector<Case> cases = {
      {"no output path", [&] { host_.noOutput = true; return Picture("a.jpg"); }, 6, L"格式不支持"},
      {"picture unreadable", [&] { return Picture("fail.jpg"); }, 6, L"图片无法读取"},
      {"service refused", [&] { return Picture("refused.jpg"); }, 6, L"服务拒绝"},
      {"no field of the kind", [&] { return Picture("blank.jpg"); }, 14, L"没有文字"},
      {"no field but the bank card's type word", [&] { return Picture("blank card.jpg"); }, 8, L"没有文字"},
      {"kind outside the table", [&] { return Picture("a.jpg"); }, 16, nullptr},
      {"output cannot be written", [&] {
         std::filesystem::create_directory(folder_ / "b.txt");  // a folder where the text should go
         return Picture("b.jpg");
       }, 6, L"无法写入"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Assigned in place because the worker was constructed with this very object; a new host
    // variable would not receive its calls.
    host_ = RecordingCardHost();
    EXPECT_EQ(worker_.ThreadProc_InvoiceOcr({c.setUp()}, c.kind), 0);
    EXPECT_EQ(host_.progress[0].back(), kRowFailed);
    // The kind outside the table has no note to compare; its row only has to fail.
    if (c.note) {
      EXPECT_EQ(host_.notes[0], c.note);
    }
    EXPECT_EQ(host_.texts[0], L"");
    EXPECT_TRUE(host_.shown.empty());
  }
  // A reply without any text must not leave a file of bare labels behind.
  EXPECT_FALSE(std::filesystem::exists(folder_ / "blank.txt"));
  EXPECT_EQ(usage_.BuildUsageList(), "");
  EXPECT_FALSE(std::filesystem::exists(WideToUtf8(history_.IniPath())));
}

}  // namespace
