// The history window: records read from a main.ini fixture, the file manager
// requests of its rows, and the clear.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "HistoryRecords.h"
#include "HistoryWnd.h"
#include "WindowTestSupport.h"
#include "workflow/MainIni.h"

using namespace DuiLib;

namespace {

class History : public testing::Test {
 protected:
  void SetUp() override {
    unsetenv("DISPLAY");
    windows_test::UseZrocrSkin();
    ini = folder.WidePath("main.ini");
    // Returning true tells the caller that the launch worked. The lambda holds this fixture's
    // address, so it must not outlive the test.
    SetShellLauncher([this](const ShellLaunch& launch) {
      launches.push_back(launch);
      return true;
    });
  }
  // Drops the launcher that points at this fixture; otherwise a launch in a later test would call
  // into a destroyed object.
  void TearDown() override { SetShellLauncher({}); }
  // A failed ASSERT here leaves only this helper: the test is marked as failed but runs on.
  void Write(const wchar_t* section, const wchar_t* key, const std::wstring& value) {
    ASSERT_TRUE(WritePrivateProfileStringW(section, key, value.c_str(), ini.c_str()));
  }
  std::wstring Read(const wchar_t* section, const wchar_t* key) {
    wchar_t buffer[512] = {};
    GetPrivateProfileStringW(section, key, L"<none>", buffer, 512, ini.c_str());
    return buffer;
  }

  windows_test::TempFolder folder;
  std::wstring ini;
  std::vector<ShellLaunch> launches;
};

// The history window, made reachable for the test's clicks and row checks.
class HistoryUnderTest : public CHistoryWnd {
 public:
  using CHistoryWnd::CHistoryWnd;
  // The cast is unchecked, so it relies on the skin giving the name list_history to a CListUI.
  CListUI* List() { return static_cast<CListUI*>(m_pm.FindControl(L"list_history")); }
  CControlUI* EmptyNote() { return m_pm.FindControl(L"history_empty"); }
  // The row counts the rows the list holds at the moment. In a long history that is not the
  // record's number, because rows exist for the view only.
  CControlUI* Cell(int row, const wchar_t* name) { return m_pm.FindSubControlByName(List()->GetItemAt(row), name); }
  // Lays the window out at its size, as a paint would.
  void Layout() {
    RECT client{};
    GetClientRect(m_hWnd, &client);
    m_pm.LayoutRoot(client);
  }
  // The input path of the row at the top edge of the list's view.
  std::wstring InputAtTopOfView() {
    const RECT view = List()->GetList()->GetPos();
    for (int row = 0; row < List()->GetCount(); ++row) {
      const RECT place = List()->GetItemAt(row)->GetPos();
      // The bottom edge is excluded, so a shared edge belongs to the lower row: with the view's
      // top at 100 and rows at 70-100 and 100-130, the second one matches.
      if (place.top <= view.top && view.top < place.bottom) return Cell(row, L"infile")->GetUserData().str();
    }
    return L"<none>";
  }
  // Hands the notification straight to Notify, with no mouse position or message queue between, so
  // its effects can be checked on the next line.
  void ClickCell(int row, const wchar_t* name) {
    CControlUI* cell = Cell(row, name);
    TNotifyUI msg;
    msg.sType = DUI_MSGTYPE_CLICK;
    msg.pSender = cell;
    Notify(msg);
  }
};

// Loads a skin in which the window does not find its list. Create still succeeds; the failure
// shows as a posted quit and a clear that returns false.
class HistoryWithoutList : public CHistoryWnd {
 public:
  HistoryWithoutList() : CHistoryWnd(0, L"/nonexistent/main.ini") {}

 protected:
  CDuiString GetSkinFile() override { return L"tips.xml"; }
};

}  // namespace

TEST(HistoryRecords, ModeNamesEntriesAndShortNames) {
  // Valid modes run from 0 to 4; the neighbours 5 and -1 give an empty name.
  const std::pair<int, const wchar_t*> modes[] = {{0, L"SolaOcr"},    {1, L"BatchOcr"}, {2, L"CaptureOcr"},
                                                  {3, L"InvoiceOcr"}, {4, L"PdfOcr"},   {5, L""},
                                                  {-1, L""}};
  for (const auto& [mode, name] : modes) EXPECT_EQ(OcrModeName(mode), name) << mode;

  struct Split {
    const wchar_t* entry;
    bool complete;
    const wchar_t *date, *input, *output;
  };
  // The last two commas divide an entry, so a date may hold commas of its own: "Dec 1,
  // 2026,/in/a.png,/out/a.txt" has three, and the first stays in the date. Two commas are enough
  // even with nothing between them; with fewer there is no record.
  const Split splits[] = {
      {L"2026-12-01 10:00,/in/a.png,/out/a.txt", true, L"2026-12-01 10:00", L"/in/a.png", L"/out/a.txt"},
      {L"Dec 1, 2026,/in/a.png,/out/a.txt", true, L"Dec 1, 2026", L"/in/a.png", L"/out/a.txt"},
      {L",,", true, L"", L"", L""},
      {L"only,one comma", false, L"", L"", L""},
      {L"", false, L"", L"", L""},
  };
  for (const auto& s : splits) {
    auto record = SplitHistoryEntry(s.entry);
    ASSERT_EQ(record.has_value(), s.complete) << testing::PrintToString(std::wstring(s.entry));
    if (!record) continue;
    EXPECT_EQ(record->date, s.date);
    EXPECT_EQ(record->inputPath, s.input);
    EXPECT_EQ(record->outputPath, s.output);
  }

  // A name over 20 characters keeps its first ten and last six around `***`, so 21 characters
  // become 19. Both slash and backslash end the folder part, and a path without either gives an
  // empty name.
  const std::pair<const wchar_t*, const wchar_t*> names[] = {
      {L"/home/u/scan.png", L"scan.png"},
      {L"C:\\Users\\u\\scan.png", L"scan.png"},
      {L"/d/abcdefghijklmnop.txt", L"abcdefghijklmnop.txt"},       // exactly 20: whole
      {L"/d/abcdefghijklmnopq.txt", L"abcdefghij***pq.txt"},       // 21: cut
      {L"/d/一二三四五六七八九十甲乙丙丁戊己庚辛壬癸子.docx", L"一二三四五六七八九十***子.docx"},
      {L"noseparator.txt", L""},
  };
  for (const auto& [path, shown] : names)
    EXPECT_EQ(ShortHistoryFileName(path), shown) << testing::PrintToString(std::wstring(path));
}

TEST_F(History, ListsTheModesCompleteRecordsInKeyOrderAndClears) {
  std::wstring input = folder.WidePath("输入图片.png");
  // Only the input picture is put on disk. That is what separates the two clicks below: one finds
  // its file, the other does not.
  std::ofstream(folder.Path() + "/输入图片.png") << "x";
  std::wstring missingOutput = folder.WidePath("gone.txt");
  // Two of the four keys become rows: 2 has a single comma and 4 lies above Count. The SolaOcr
  // record belongs to another mode and must be neither listed nor cleared.
  Write(L"BatchOcr", L"Count", L"3");
  Write(L"BatchOcr", L"1", L"2026-12-01 10:00:00," + input + L"," + missingOutput);
  Write(L"BatchOcr", L"2", L"broken,entry");
  Write(L"BatchOcr", L"3", L"2026-12-02 11:30:00,/in/b.png,/out/b.txt");
  Write(L"BatchOcr", L"4", L"2026-12-03 12:00:00,/in/beyond.png,/out/beyond.txt");  // above Count
  Write(L"SolaOcr", L"Count", L"1");
  Write(L"SolaOcr", L"1", L"2026-11-30 09:00:00,/in/s.png,/out/s.txt");

  HistoryUnderTest window(1, ini);
  ASSERT_NE(window.Create(nullptr, L"", WS_POPUP | WS_VISIBLE, WS_EX_TOOLWINDOW, 0, 0, 350, 300), nullptr);
  ASSERT_TRUE(window.GetSkinError().IsEmpty()) << testing::PrintToString(window.GetSkinError().str());
  // ASSERT, because the cell lookups below need both rows to exist.
  ASSERT_EQ(window.List()->GetCount(), 2);
  EXPECT_FALSE(window.EmptyNote()->IsVisible());
  EXPECT_EQ(window.Cell(0, L"date")->GetText(), L"2026-12-01 10:00:00");
  EXPECT_EQ(window.Cell(0, L"infile")->GetText(), L"输入图片.png");
  EXPECT_EQ(window.Cell(0, L"infile")->GetUserData().str(), input);
  EXPECT_EQ(window.Cell(1, L"outfile")->GetText(), L"b.txt");
  EXPECT_EQ(window.Cell(1, L"outfile")->GetUserData(), L"/out/b.txt");

  window.ClickCell(0, L"infile");
  ASSERT_EQ(launches.size(), 1u);
  EXPECT_EQ(launches[0].kind, ShellLaunch::Kind::RevealInFolder);
  // The request's last argument is the folder that holds the picture, not the picture itself.
  EXPECT_EQ(launches[0].argv.back(), folder.Path());
  window.ClickCell(0, L"outfile");  // the output file is gone: nothing opens
  EXPECT_EQ(launches.size(), 1u);

  windows_test::ClickControl(window, L"Clean");
  EXPECT_EQ(window.List()->GetCount(), 0);
  EXPECT_TRUE(window.EmptyNote()->IsVisible()) << "an empty list says so";
  EXPECT_EQ(Read(L"BatchOcr", L"Count"), L"0");
  EXPECT_EQ(Read(L"BatchOcr", L"3"), L"2026-12-02 11:30:00,/in/b.png,/out/b.txt");  // the keys stay
  EXPECT_EQ(Read(L"SolaOcr", L"Count"), L"1");
  DestroyWindow(window.GetHWND());
}

TEST_F(History, ClearThatCannotWriteSaysSoAndMissingListQuits) {
  // The folder does not exist, so the file cannot be created: reading gives an empty list, and
  // only the clear reports failure.
  HistoryUnderTest window(4, L"/nonexistent-folder/main.ini");
  ASSERT_NE(window.Create(nullptr, L"", WS_POPUP, WS_EX_TOOLWINDOW, 0, 0, 350, 300), nullptr);
  EXPECT_EQ(window.List()->GetCount(), 0);
  EXPECT_FALSE(window.CleanIniHistoryFile());
  DestroyWindow(window.GetHWND());
  windows_test::QuitWasPosted();

  HistoryWithoutList broken;
  ASSERT_NE(broken.Create(nullptr, L"", WS_POPUP, WS_EX_TOOLWINDOW, 0, 0, 350, 300), nullptr);
  EXPECT_TRUE(windows_test::QuitWasPosted());
  EXPECT_FALSE(broken.CleanIniHistoryFile());
  DestroyWindow(broken.GetHWND());
}

// A main.ini that another program or a broken disk left behind: a Count that promises
// billions of records, lines of random bytes, a key of 70,000 characters. The window
// lists the records that exist and opens at once; the next record written starts again.
TEST_F(History, CorruptFileListsTheRecordsThatExistAndNumberingRecovers) {
  std::string randomBytes;
  unsigned seed = 12345;
  for (int i = 0; i < 4000; ++i) {
    // The fixed seed yields the same bytes on each run, so a failure can be repeated. Unsigned
    // arithmetic wraps by definition, and the byte is taken from bits 16 to 23 because the low
    // bits of such a generator repeat quickly.
    seed = seed * 1103515245u + 12345u;
    const char byte = static_cast<char>(seed >> 16);
    randomBytes += byte == '[' ? '(' : byte;  // a section of its own would hide the records after it
  }
  // The Counts are the largest 32-bit int, in decimal and in hexadecimal. The last case gives its
  // 70,000-digit key a complete record, which must not become a row.
  const std::string corruptions[] = {
      "Count=2147483647\r\n" + randomBytes + "\r\n",
      "Count=2147483647\r\n" + std::string(70000, 'k') + "=value\r\n",
      "Count=0x7fffffff\r\n" + std::string(70000, '7') + "=2026-1-1,/in/x.png,/out/x.txt\r\n",
  };
  for (const std::string& corruption : corruptions) {
    {
      // The block closes the file before the window reads it, and trunc removes what the previous
      // pass left, including the record written at its end.
      std::ofstream file(folder.Path() + "/main.ini", std::ios::binary | std::ios::trunc);
      // These lines give two rows: key 1 with its first value, and key 3. The gap at 2 does not
      // end the list, 03 does not count as 3, and the repeated 1 is ignored.
      file << "[SolaOcr]\r\n"
           << corruption << "1=2026-1-1,/in/a.png,/out/a.txt\r\n"
           << "03=2026-1-2,/in/not-a-key.png,/out/n.txt\r\n"
           << "3=2026-1-3,/in/c.png,/out/c.txt\r\n"
           << "1=2026-1-4,/in/second-of-key-1.png,/out/d.txt\r\n"
           << "[BatchOcr]\r\nCount=1\r\n1=2026-1-5,/in/other.png,/out/o.txt\r\n";
    }
    HistoryUnderTest window(0, ini);
    ASSERT_NE(window.Create(nullptr, L"", WS_POPUP, WS_EX_TOOLWINDOW, 0, 0, 350, 300), nullptr);
    ASSERT_EQ(window.List()->GetCount(), 2);
    EXPECT_EQ(window.Cell(0, L"infile")->GetUserData(), L"/in/a.png");
    EXPECT_EQ(window.Cell(1, L"infile")->GetUserData(), L"/in/c.png");
    DestroyWindow(window.GetHWND());

    CHistoryRecords records(ini);
    // The third SYSTEMTIME field is the day of the week, so {2026, 12, 4, 17} is Thursday the
    // 17th, written as 2026-12-17.
    ASSERT_TRUE(records.WriteIniHistoryFile(L"SolaOcr", L"/in/new.png", L"/out/new.txt", SYSTEMTIME{2026, 12, 4, 17}));
    EXPECT_EQ(Read(L"SolaOcr", L"1"), L"2026-12-17,/in/new.png,/out/new.txt");
  }
}

// A history that years of use have grown: the list holds rows for its view only, and
// scrolling shows each record where the scroll bar puts it, down to the last.
TEST_F(History, ALongHistoryKeepsRowsForTheViewAndScrollsThroughEveryRecord) {
  constexpr int kRecords = 3000;
  std::vector<int> listed;  // every seventh record is broken and not listed
  {
    std::ofstream file(folder.Path() + "/main.ini", std::ios::binary | std::ios::trunc);
    file << "[CaptureOcr]\r\nCount=" << kRecords << "\r\n";
    for (int i = 1; i <= kRecords; ++i) {
      if (i % 7 == 0) {
        file << i << "=broken " << i << "\r\n";
        continue;
      }
      file << i << "=2026-1-1,/in/" << i << ".png,/out/" << i << ".txt\r\n";
      // Of 3000 records 428 are broken, which leaves 2572; the last, 3000, is not a multiple of 7
      // and is listed.
      listed.push_back(i);
    }
  }
  auto input = [](int record) { return L"/in/" + std::to_wstring(record) + L".png"; };
  HistoryUnderTest window(2, ini);
  ASSERT_NE(window.Create(nullptr, L"", WS_POPUP, WS_EX_TOOLWINDOW, 0, 0, 350, 300), nullptr);
  // Nothing paints this window, so row positions are valid only after a layout, here and again
  // after each scroll.
  window.Layout();
  EXPECT_LE(window.List()->GetCount(), 16);
  EXPECT_EQ(window.InputAtTopOfView(), input(1));
  const int rowHeight = window.List()->GetItemAt(0)->GetFixedHeight();
  const RECT view = window.List()->GetList()->GetPos();
  // The range covers all 2572 listed records although at most 16 rows exist; the broken ones take
  // up no space.
  EXPECT_NEAR(window.List()->GetScrollRange().cy, static_cast<int>(listed.size()) * rowHeight - (view.bottom - view.top),
              2);

  // Goes far down, back up, then to the end. These are positions in `listed`, not keys: position
  // 1000 is key 1167, since 166 broken records come before it.
  for (size_t record : {size_t{1000}, size_t{37}, listed.size() - 1}) {
    window.List()->SetScrollPos(SIZE{0, static_cast<LONG>(record) * rowHeight});
    window.Layout();
    EXPECT_LE(window.List()->GetCount(), 16);
    if (record < listed.size() - 1) {
      EXPECT_EQ(window.InputAtTopOfView(), input(listed[record])) << record;
      continue;
    }
    // The end: the last row ends where the view does, with the last record.
    const int last = window.List()->GetCount() - 1;
    EXPECT_EQ(window.Cell(last, L"infile")->GetUserData().str(), input(listed.back()));
    EXPECT_NEAR(window.List()->GetItemAt(last)->GetPos().bottom, view.bottom, 2);
    EXPECT_EQ(window.Cell(last, L"outfile")->GetText(), std::to_wstring(listed.back()) + L".txt");
  }
  DestroyWindow(window.GetHWND());
}

// The pictures of cleared capture records were kept for them alone and go with them;
// a file of the user's that a record names stays.
TEST_F(History, ClearingTheCaptureHistoryRemovesTheCapturesItKept) {
  // Both file names have the same form, so the folder is what marks the first as a kept capture.
  const std::string kept = WideToUtf8(GetPrivateTempFolder()) + "/20261218071500.jpg";
  const std::string own = folder.Path() + "/20261218071501.jpg";
  std::ofstream(kept) << "capture";
  std::ofstream(own) << "photo";
  Write(L"CaptureOcr", L"Count", L"2");
  Write(L"CaptureOcr", L"1", L"2026-12-18," + Utf8ToWide(kept) + L",/out/a.txt");
  Write(L"CaptureOcr", L"2", L"2026-12-18," + Utf8ToWide(own) + L",/out/b.txt");
  // Another mode's clear leaves the captures alone.
  HistoryUnderTest batch(1, ini);
  ASSERT_NE(batch.Create(nullptr, L"", WS_POPUP, WS_EX_TOOLWINDOW, 0, 0, 350, 300), nullptr);
  // BatchOcr has no records here, and clearing it still succeeds.
  EXPECT_TRUE(batch.CleanIniHistoryFile());
  DestroyWindow(batch.GetHWND());
  EXPECT_TRUE(std::filesystem::exists(kept));

  HistoryUnderTest window(2, ini);
  ASSERT_NE(window.Create(nullptr, L"", WS_POPUP, WS_EX_TOOLWINDOW, 0, 0, 350, 300), nullptr);
  ASSERT_EQ(window.List()->GetCount(), 2);
  windows_test::ClickControl(window, L"Clean");
  EXPECT_FALSE(std::filesystem::exists(kept));
  EXPECT_TRUE(std::filesystem::exists(own));
  DestroyWindow(window.GetHWND());
}
