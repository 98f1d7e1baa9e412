/*
 * Checks what is kept in main.ini: numbered history records in one section per OCR mode, and the
 * window rectangle in the Info section. The tests write through CHistoryRecords and WriteIniFile,
 * then read back through the profile functions or as raw bytes, so the stored format itself is
 * pinned down. A section's Count is the number of its last record, and the next record goes under
 * Count plus one. Each test has its own temporary folder, so no counter carries over.
 */
#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

#include "PdfFixtures.h"
#include "platform/codepage.h"
#include "platform/profile.h"
#include "workflow/MainIni.h"

using testing_support::ReadFileBytes;
using testing_support::TempFolder;
using testing_support::WriteFileBytes;

namespace {

// A missing file, section or key reads as an empty string. The buffer holds 1023 characters and
// the terminator, and a longer value would be cut.
std::wstring ReadValue(const std::wstring& ini, const wchar_t* section, const std::wstring& key) {
  wchar_t value[1024] = {};
  GetPrivateProfileStringW(section, key.c_str(), L"", value, 1024, ini.c_str());
  return value;
}

SYSTEMTIME Date(WORD year, WORD month, WORD day) {
  SYSTEMTIME date{};
  date.wYear = year;
  date.wMonth = month;
  date.wDay = day;
  return date;
}

}  // namespace

TEST(MainIni, ModeNamesAndPath) {
  const wchar_t* expected[] = {L"SolaOcr", L"BatchOcr", L"CaptureOcr", L"InvoiceOcr", L"PdfOcr"};
  // The mode number is the index of its name, so reordering the modes would send history to
  // another section.
  for (int mode = 0; mode < 5; ++mode) EXPECT_EQ(OcrModeName(mode), expected[mode]);
  EXPECT_EQ(OcrModeName(-1), L"");
  EXPECT_EQ(OcrModeName(5), L"");
  EXPECT_EQ(MainIniPath(L"/opt/zrocr"), L"/opt/zrocr/main.ini");
}

// One record appended to a main.ini that already holds something.
TEST(MainIni, HistoryRecordFollowsTheStoredCount) {
  struct Case {
    const char* name;
    const char* before;  // "" for no file
    const wchar_t* key;  // the record's key
  };
  const Case cases[] = {
      {"no file yet", "", L"1"},
      {"three records", "[SolaOcr]\r\nCount=3\r\n1=a\r\n2=b\r\n3=c\r\n", L"4"},
      {"count not a number", "[SolaOcr]\r\nCount=abc\r\n", L"1"},
      {"leading digits", "[SolaOcr]\r\nCount=7x\r\n", L"8"},
      {"negative count", "[SolaOcr]\r\nCount=-4\r\n", L"1"},
      {"after a clean the old record 1 is overwritten", "[SolaOcr]\r\nCount=0\r\n1=2020-1-1,old,old\r\n", L"1"},
      {"section name in another case", "[solaocr]\r\ncount=2\r\n", L"3"},
      {"garbage around the section", "\x01\x02junk\r\n[[bad\r\n=\r\n[SolaOcr]\r\nCount=5\r\n\xff\xfe\r\n", L"6"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    const std::wstring ini = Utf8ToWide(folder / "main.ini");
    // An empty text leaves the file absent, which is a different start from an empty file.
    if (*c.before) WriteFileBytes(folder / "main.ini", c.before);
    CHistoryRecords history(ini);
    ASSERT_TRUE(history.WriteIniHistoryFile(L"SolaOcr", L"/pics/a,b.png", L"/out/a.docx", Date(2024, 5, 5)));
    // The fields are joined by commas without escaping, so the comma in "a,b.png" stays as it is,
    // and month and day carry no leading zero.
    EXPECT_EQ(ReadValue(ini, L"SolaOcr", c.key), L"2024-5-5,/pics/a,b.png,/out/a.docx");
    // Count must end up equal to the new record's key. "7x" is read as 7 and gives key 8, while
    // "abc" and -4 both count as 0 and give key 1.
    EXPECT_EQ(ReadValue(ini, L"SolaOcr", L"Count"), c.key);
  }
}

TEST(MainIni, RecordsOfOneSectionFromManyThreadsNeverShareANumber) {
  TempFolder folder;
  const std::wstring ini = Utf8ToWide(folder / "main.ini");
  CHistoryRecords history(ini);
  constexpr int kThreads = 6, kEach = 10;
  std::vector<std::thread> workers;
  for (int t = 0; t < kThreads; ++t)
    workers.emplace_back([&, t] {
      // Steps of 100 per thread keep the source paths distinct: thread 5 writes 500 to 509.
      for (int i = 0; i < kEach; ++i)
        history.WriteIniHistoryFile(L"BatchOcr", L"/in/" + std::to_wstring(t * 100 + i), L"/out/x.txt");
    });
  for (std::thread& worker : workers) worker.join();
  EXPECT_EQ(GetPrivateProfileIntW(L"BatchOcr", L"Count", 0, ini.c_str()), static_cast<UINT>(kThreads * kEach));
  std::set<std::wstring> sources;
  for (int key = 1; key <= kThreads * kEach; ++key) {
    const std::wstring record = ReadValue(ini, L"BatchOcr", std::to_wstring(key));
    // Cuts off the date, leaving source and output. If two threads had taken the same number, one
    // record would have replaced the other and the set would hold fewer than 60 entries.
    sources.insert(record.substr(record.find(L',') + 1));
  }
  EXPECT_EQ(sources.size(), static_cast<size_t>(kThreads * kEach));
}

TEST(MainIni, RecordWithALineBreakIsRefusedAndNothingIsWritten) {
  TempFolder folder;
  const std::wstring ini = Utf8ToWide(folder / "main.ini");
  CHistoryRecords history(ini);
  // Written as it is, this path would end the record's line and open an Info section with a
  // sizeLeft of its own.
  EXPECT_FALSE(history.WriteIniHistoryFile(L"PdfOcr", L"/in/a\n[Info]\nsizeLeft=1", L"/out/a.pdf"));
  EXPECT_FALSE(history.WriteIniHistoryFile(L"PdfOcr", L"/in/a.pdf", L"/out/a\r.docx"));
  EXPECT_EQ(ReadFileBytes(folder / "main.ini"), "");
}

TEST(MainIni, WriteFailuresAreReported) {
  TempFolder folder;
  // The parent folder does not exist, so neither writer can create the file.
  const std::wstring ini = Utf8ToWide(folder / "missing-folder/main.ini");
  CHistoryRecords history(ini);
  EXPECT_FALSE(history.WriteIniHistoryFile(L"SolaOcr", L"/a.png", L"/a.txt"));
  EXPECT_FALSE(WriteIniFile(ini, RECT{0, 0, 10, 10}));
}

TEST(MainIni, WindowRectangleRoundTripsAndLeavesOtherKeysOfInfo) {
  TempFolder folder;
  const std::wstring ini = Utf8ToWide(folder / "main.ini");
  // Another component keeps its own key in the same section.
  WritePrivateProfileStringW(L"Info", L"packdt", L"20240505", ini.c_str());
  // Coordinates can be negative, as on a monitor to the left of the primary one, so the sign has
  // to survive.
  const RECT rect{-1920, -8, 1060, 1079};
  ASSERT_TRUE(WriteIniFile(ini, rect));
  const std::pair<const wchar_t*, LONG> expected[] = {
      {L"sizeLeft", -1920}, {L"sizeTop", -8}, {L"sizeRight", 1060}, {L"sizeBottom", 1079}};
  for (const auto& [key, value] : expected) {
    EXPECT_EQ(ReadValue(ini, L"Info", key), std::to_wstring(value)) << WideToUtf8(key);
    // The profile function returns an unsigned value; the cast back to LONG recovers -1920.
    EXPECT_EQ(static_cast<LONG>(GetPrivateProfileIntW(L"Info", key, 0, ini.c_str())), value);
  }
  EXPECT_EQ(ReadValue(ini, L"Info", L"packdt"), L"20240505");
}

TEST(MainIni, HistoryIsStoredInTheAnsiCodePage) {
  TempFolder folder;
  const std::wstring ini = Utf8ToWide(folder / "main.ini");
  CHistoryRecords history(ini);
  ASSERT_TRUE(history.WriteIniHistoryFile(L"CaptureOcr", L"/图片/截图.png", L"/输出/截图.txt", Date(2025, 12, 31)));
  // The raw bytes are compared, because reading through the profile functions would convert the
  // text back and hide its encoding.
  const std::string bytes = ReadFileBytes(folder / "main.ini");
  EXPECT_NE(bytes.find(WideToAnsi(L"1=2025-12-31,/图片/截图.png,/输出/截图.txt")), std::string::npos);
}
