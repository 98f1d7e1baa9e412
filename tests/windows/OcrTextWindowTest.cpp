// The OCR result window: the picture area's arithmetic as tables, then the window
// headless with a real picture, blocks, rows, zoom, pan, selection and copy.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdint>
#include <cstdlib>
#include <cwchar>

#include "OcrPictureGeometry.h"
#include "OcrTextWnd.h"
#include "platform/cairo_dc.h"
#include "WindowTestSupport.h"

using namespace DuiLib;

TEST(OcrPictureGeometry, FirstZoomStepFitsThePictureStrictlyInsideTheArea) {
  struct Case {
    int width, height, areaWidth, areaHeight, step;
  };
  const Case cases[] = {
      {400, 300, 480, 458, 8},    // fits at 100 percent
      {480, 100, 480, 458, 7},    // touching the edge does not fit: 90 percent
      {800, 600, 480, 458, 3},    // 50 percent; 60 percent would touch
      {1000, 400, 480, 458, 2},   // 40 percent
      {5000, 5000, 480, 458, 0},  // nothing from 30 percent up fits: 20 percent
  };
  for (const auto& c : cases)
    EXPECT_EQ(InitialZoomStep(c.width, c.height, c.areaWidth, c.areaHeight), c.step) << c.width << "x" << c.height;
  EXPECT_DOUBLE_EQ(ZoomFactor(0), 0.2);
  EXPECT_DOUBLE_EQ(ZoomFactor(8), 1.0);
  EXPECT_DOUBLE_EQ(ZoomFactor(15), 1.7);
  EXPECT_EQ(ShownLength(801, 0.5), 401);
}

TEST(OcrPictureGeometry, PansKeepFiftyPixelsOfALargePictureInside) {
  struct Case {
    RECT proposed;
    bool allowed;
  };
  const Case cases[] = {
      {{10, 10, 410, 310}, false},         // the picture fits the 480 x 458 area
      {{-200, -100, 800, 600}, true},      // larger: moved within bounds
      {{-951, 0, 49, 600}, false},         // right edge below 50
      {{-950, 0, 50, 600}, true},
      {{0, -551, 1000, 49}, false},        // bottom edge below 50
      {{431, 0, 1431, 600}, false},        // left beyond 480 - 50
      {{430, 0, 1430, 600}, true},
      {{0, 409, 1000, 1009}, false},       // top beyond 458 - 50
  };
  for (const auto& c : cases)
    EXPECT_EQ(PanAllowed(c.proposed, 480, 458, 50), c.allowed) << c.proposed.left << "," << c.proposed.top;
}

TEST(OcrPictureGeometry, RowHeightGrowsByEachFurtherLinesOwnHeight) {
  const std::pair<int, int> cases[] = {{0, 30}, {18, 30}, {36, 48}, {54, 66}, {81, 93}};
  for (const auto& [text, height] : cases) EXPECT_EQ(FittedRowHeight(text), height) << text;
}

namespace {

using windows_test::Block;
using Host = windows_test::ResultHost;

class ResultWindow : public testing::Test {
 protected:
  void SetUp() override {
    unsetenv("DISPLAY");
    windows_test::UseZrocrSkin();
    host.path = Utf8ToWide(ZROCR_TEST_FIXTURES "/page_800x600.png");
    ASSERT_NE(window.Create(nullptr, L"", WS_POPUP, WS_EX_TOOLWINDOW, 0, 0, 1060, 458), nullptr);
    ASSERT_TRUE(window.GetSkinError().IsEmpty()) << testing::PrintToString(window.GetSkinError().str());
  }
  void TearDown() override { DestroyWindow(window.GetHWND()); }
  CControlUI* Find(const wchar_t* name) { return window.GetPaintManager()->FindControl(name); }
  CButtonUser* Picture() { return static_cast<CButtonUser*>(Find(L"showpic")); }
  CControlUI* RowEdit(int index) {
    auto* list = static_cast<CListUI*>(Find(L"HorShowPicLayout"));
    return window.GetPaintManager()->FindSubControlByName(list->GetItemAt(index), L"EditData");
  }
  void ClickPicture(int x, int y) {
    CPaintManagerUI* manager = window.GetPaintManager();
    manager->EnsureLayout();
    const RECT& rc = Picture()->GetPos();
    POINT pt{rc.left + x, rc.top + y};
    manager->DispatchMouse(UIEVENT_BUTTONDOWN, pt);
    manager->DispatchMouse(UIEVENT_BUTTONUP, pt);
  }

  Host host;
  COcrTextWnd window{&host};
};

class ResultWindowWithoutPicture : public COcrTextWnd {
 public:
  using COcrTextWnd::COcrTextWnd;

 protected:
  CDuiString GetSkinFile() override { return L"tips.xml"; }
};

}  // namespace

TEST_F(ResultWindow, LoadsThePictureCentredAtTheLargestFittingZoom) {
  window.LoadPicture();
  EXPECT_EQ(window.GetZoomStep(), 3);
  RECT rc = Picture()->GetPos();
  EXPECT_EQ(rc.right - rc.left, 400);
  EXPECT_EQ(rc.bottom - rc.top, 300);
  EXPECT_EQ(rc.left, (480 - 400) / 2);
  EXPECT_EQ(rc.top, (458 - 300) / 2);
  ASSERT_EQ(host.owner.sent.size(), 1u);
  EXPECT_EQ(host.owner.sent[0].message, static_cast<UINT>(WM_ZOOM_CHANGED));
  EXPECT_TRUE(Find(L"VerInit0")->IsVisible());
  EXPECT_FALSE(Find(L"HorInit3")->IsVisible());
}

TEST_F(ResultWindow, AnUnreadablePictureLeavesThePlaceholder) {
  host.path = Utf8ToWide(ZROCR_TEST_FIXTURES "/missing.png");
  window.LoadPicture();
  EXPECT_EQ(window.GetZoomStep(), 0);
  EXPECT_TRUE(host.owner.sent.empty());
  EXPECT_TRUE(Find(L"VerInit0")->IsVisible());
}

TEST_F(ResultWindow, ResultRowsShowEachBlockOnOneLineAndCopyJoinsThem) {
  window.LoadPicture();
  std::wstring longText(78, L'字');
  host.blocks = {Block(100, 100, 700, 140, L"第一行\r\n续行"), Block(100, 250, 700, 290, longText.c_str()),
                 Block(100, 400, 700, 440, L"third")};
  window.ShowResult();
  EXPECT_FALSE(Find(L"VerInit0")->IsVisible());
  EXPECT_TRUE(Find(L"VerInit1")->IsVisible());
  EXPECT_TRUE(Find(L"HorInit3")->IsVisible());
  EXPECT_EQ(RowEdit(0)->GetText(), L"第一行续行");
  EXPECT_EQ(RowEdit(0)->GetUserData(), L"1");
  EXPECT_GT(RowEdit(1)->GetParent()->GetFixedHeight(), 30);
  EXPECT_EQ(RowEdit(2)->GetParent()->GetUserData(), L"30");
  EXPECT_EQ(window.JoinedRowTexts(), L"第一行续行\r\n" + longText + L"\r\nthird\r\n");

  windows_test::ClickControl(window, L"btn_copy");
  ASSERT_TRUE(OpenClipboard(nullptr));
  HANDLE data = GetClipboardData(CF_UNICODETEXT);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(std::wstring(static_cast<const wchar_t*>(GlobalLock(data))), window.JoinedRowTexts());
  GlobalUnlock(data);
  CloseClipboard();

  host.blocks.clear();
  window.ShowResult();
  EXPECT_TRUE(Find(L"VerInit0")->IsVisible());
  EXPECT_FALSE(Find(L"HorInit3")->IsVisible());
}

// A reply of more than can be listed: rows stop at 2,000, or once they hold 100,000
// characters (each row's text is laid out in full to fit its height); every block is
// still boxed on the picture, and the copy holds every text.
TEST_F(ResultWindow, ListedRowsAreBoundedAndTheCopyHoldsEveryBlock) {
  struct ListCase {
    const char* name;
    int blocks;
    size_t padding;  // characters after each block's number
    int rows;
  };
  const ListCase kCases[] = {{"many short blocks", 2500, 0, 2000}, {"long blocks", 1000, 995, 100}};
  window.LoadPicture();
  for (const ListCase& row : kCases) {
    SCOPED_TRACE(row.name);
    host.blocks.clear();
    std::wstring expected;
    for (int i = 0; i < row.blocks; ++i) {
      const std::wstring text = L"块" + std::to_wstring(1000 + i) + std::wstring(row.padding, L'x');
      host.blocks.push_back(Block(10, 10, 100, 30, text.c_str()));
      expected += text + L"\r\n";
    }
    window.ShowResult();
    EXPECT_EQ(static_cast<CListUI*>(Find(L"HorShowPicLayout"))->GetCount(), row.rows);
    EXPECT_EQ(Picture()->blocks.size(), static_cast<size_t>(row.blocks));
    EXPECT_EQ(window.JoinedRowTexts(), expected);
  }
}

// Each row is as high as its wrapped text, with the same space below it
// whatever its length or script; typing that wraps grows the row, and Enter
// ends the editing instead of starting a line the row would cut off.
TEST_F(ResultWindow, RowsHoldTheirWrappedTextAndEnterEndsEditing) {
  window.LoadPicture();
  const std::wstring english =
      L"The quick brown fox jumps over the lazy dog and keeps running far away from home today again";
  host.blocks = {Block(100, 100, 700, 140, L"Short line"), Block(100, 200, 700, 240, english.c_str()),
                 Block(100, 300, 700, 340, std::wstring(60, L'字').c_str())};
  window.ShowResult();
  auto rich = [&](int index) { return static_cast<CRichEditUI*>(RowEdit(index)->GetInterface(L"RichEdit")); };
  auto spaceBelow = [&](int index) { return rich(index)->GetParent()->GetHeight() - rich(index)->GetContentHeight(); };
  EXPECT_EQ(RowEdit(0)->GetParent()->GetHeight(), 30);
  for (int index : {1, 2}) {
    EXPECT_GT(rich(index)->GetContentHeight(), rich(0)->GetContentHeight()) << "row " << index << " wraps";
    EXPECT_EQ(spaceBelow(index), spaceBelow(0)) << "row " << index;
  }

  window.GetPaintManager()->SetFocus(RowEdit(0));
  const int before = RowEdit(0)->GetParent()->GetHeight();
  for (wchar_t ch : english) SendMessageW(window.GetHWND(), WM_CHAR, ch, 0);
  window.GetPaintManager()->EnsureLayout();
  EXPECT_GT(RowEdit(0)->GetParent()->GetHeight(), before);
  EXPECT_EQ(spaceBelow(0), spaceBelow(1));
  SendMessageW(window.GetHWND(), WM_KEYDOWN, VK_RETURN, 0);
  EXPECT_EQ(RowEdit(0)->GetText().str().find(L'\n'), std::wstring::npos);
  EXPECT_EQ(window.GetPaintManager()->GetFocus(), nullptr);
}

TEST_F(ResultWindow, ZoomStopsAtBothEndsAndRecentres) {
  window.LoadPicture();
  SendMessageW(window.GetHWND(), WM_OCR_SET_ZOOM, 15, 0);
  EXPECT_EQ(window.GetZoomStep(), 15);
  EXPECT_EQ(Picture()->GetWidth(), 1360);
  EXPECT_EQ(Picture()->GetPos().left, (480 - 1360) / 2);
  SendMessageW(window.GetHWND(), WM_OCR_SET_ZOOM, 16, 0);  // out of the table: ignored
  SendMessageW(window.GetHWND(), WM_OCR_ZOOM_STEP, 1, 0);
  EXPECT_EQ(window.GetZoomStep(), 15);
  for (int i = 0; i < 20; ++i) SendMessageW(window.GetHWND(), WM_OCR_ZOOM_STEP, static_cast<WPARAM>(-1), 0);
  EXPECT_EQ(window.GetZoomStep(), 0);
  EXPECT_EQ(Picture()->GetWidth(), 160);
  EXPECT_DOUBLE_EQ(Picture()->zoom, 0.2);
}

TEST_F(ResultWindow, OnlyALargePictureDragsAndNeverOutOfReach) {
  window.LoadPicture();
  RECT fitting = Picture()->GetPos();
  RECT moved{fitting.left + 20, fitting.top, fitting.right + 20, fitting.bottom};
  SendMessageW(window.GetHWND(), WM_OCR_PAN, reinterpret_cast<WPARAM>(&moved), 0);
  EXPECT_EQ(Picture()->GetPos().left, fitting.left);

  SendMessageW(window.GetHWND(), WM_OCR_SET_ZOOM, 15, 0);
  RECT large = Picture()->GetPos();
  RECT within{large.left + 100, large.top + 50, large.right + 100, large.bottom + 50};
  SendMessageW(window.GetHWND(), WM_OCR_PAN, reinterpret_cast<WPARAM>(&within), 0);
  EXPECT_EQ(Picture()->GetPos().left, within.left);
  RECT tooFar{500, 0, 1860, 1020};
  SendMessageW(window.GetHWND(), WM_OCR_PAN, reinterpret_cast<WPARAM>(&tooFar), 0);
  EXPECT_EQ(Picture()->GetPos().left, within.left);
}

TEST_F(ResultWindow, ClickingABlockColoursItsRowAndClickingItAgainClearsAll) {
  window.LoadPicture();
  host.blocks = {Block(100, 100, 700, 140, L"one"), Block(100, 250, 700, 290, L"two")};
  window.ShowResult();
  // At 50 percent block 2 lies at 50,125 to 350,145 of the picture.
  ClickPicture(200, 135);
  EXPECT_TRUE(Picture()->selected);
  EXPECT_EQ(Picture()->selectedNumber, 2);
  EXPECT_EQ(RowEdit(1)->GetTextColor(), 0xFFFF0000u);
  EXPECT_NE(RowEdit(0)->GetTextColor(), 0xFFFF0000u);
  ClickPicture(200, 135);
  EXPECT_FALSE(Picture()->selected);
  EXPECT_EQ(RowEdit(0)->GetTextColor(), 0xFF000000u);
  EXPECT_EQ(RowEdit(1)->GetTextColor(), 0xFF000000u);
  ClickPicture(5, 5);  // no block there: the selection stays as it is
  EXPECT_FALSE(Picture()->selected);

  // The selected block's fill follows the zoom, so it stays over its line.
  ClickPicture(200, 135);
  SendMessageW(window.GetHWND(), WM_OCR_ZOOM_STEP, 1, 0);  // 60 percent
  const RECT fill = Picture()->selectedBox;
  EXPECT_EQ(fill.top, 150);
  EXPECT_EQ(fill.bottom, 174);
  EXPECT_EQ(fill.left, 60);
  EXPECT_TRUE(Picture()->label.IsEmpty());
}

TEST_F(ResultWindow, PointingAtARowMarksItsBlockAndTheWheelZoomsThePicture) {
  window.LoadPicture();
  host.blocks = {Block(100, 100, 700, 140, L"one"), Block(100, 250, 700, 290, L"two")};
  window.ShowResult();
  CPaintManagerUI* manager = window.GetPaintManager();
  manager->EnsureLayout();
  auto moveTo = [&](POINT pt) { SendMessageW(window.GetHWND(), WM_MOUSEMOVE, 0, MAKELPARAM(pt.x, pt.y)); };
  const RECT& row = RowEdit(1)->GetPos();
  moveTo(POINT{(row.left + row.right) / 2, (row.top + row.bottom) / 2});
  EXPECT_EQ(RowEdit(1)->GetTextColor(), 0xFFFF0000u);
  EXPECT_EQ(Picture()->label, L"2");
  EXPECT_EQ(Picture()->hoveredBox.top, 125);
  moveTo(POINT{2, 2});
  EXPECT_EQ(RowEdit(1)->GetTextColor(), 0xFF000000u);

  // Leaving the window, from a row or from the copy button, leaves neither marked.
  const RECT& copy = Find(L"btn_copy")->GetPos();
  moveTo(POINT{(copy.left + copy.right) / 2, (copy.top + copy.bottom) / 2});
  EXPECT_EQ(static_cast<CButtonUI*>(Find(L"btn_copy"))->GetNormalImage(), L"copytxt1.png");
  SendMessageW(window.GetHWND(), WM_MOUSELEAVE, 0, 0);
  EXPECT_EQ(static_cast<CButtonUI*>(Find(L"btn_copy"))->GetNormalImage(), L"copytxt.png");
  moveTo(POINT{(row.left + row.right) / 2, (row.top + row.bottom) / 2});
  SendMessageW(window.GetHWND(), WM_MOUSELEAVE, 0, 0);
  EXPECT_EQ(RowEdit(1)->GetTextColor(), 0xFF000000u);

  const RECT& picture = Picture()->GetPos();
  POINT screen{(picture.left + picture.right) / 2, (picture.top + picture.bottom) / 2};
  ClientToScreen(window.GetHWND(), &screen);
  SendMessageW(window.GetHWND(), WM_MOUSEWHEEL, MAKEWPARAM(0, 120), MAKELPARAM(screen.x, screen.y));
  EXPECT_EQ(window.GetZoomStep(), 4);
  EXPECT_EQ(host.shownPercent, 60);
  SendMessageW(window.GetHWND(), WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), MAKELPARAM(screen.x, screen.y));
  SendMessageW(window.GetHWND(), WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), MAKELPARAM(screen.x, screen.y));
  EXPECT_EQ(window.GetZoomStep(), 2);
  EXPECT_EQ(host.shownPercent, 40);
}

// The pointer moved onto a box in small steps, through the window's own mouse handling:
// the box keeps its number and fill whatever the window does with the move first.
TEST_F(ResultWindow, PointingAtABoxNumbersAndFillsItAndColoursItsRow) {
  window.LoadPicture();
  host.blocks = {Block(100, 100, 700, 140, L"one"), Block(100, 250, 700, 290, L"two")};
  window.ShowResult();
  window.GetPaintManager()->EnsureLayout();
  const RECT picture = Picture()->GetPos();
  auto moveTo = [&](int x, int y) {
    SendMessageW(window.GetHWND(), WM_MOUSEMOVE, 0, MAKELPARAM(picture.left + x, picture.top + y));
  };
  // At 50 percent block 2 lies at 50,125 to 350,145 of the picture; from between the
  // two boxes down into it.
  for (int y = 100; y <= 135; y += 5) moveTo(200, y);
  EXPECT_EQ(Picture()->label, L"2");
  EXPECT_TRUE(Picture()->hoverFill);
  EXPECT_EQ(Picture()->hoveredBox.top, 125);
  EXPECT_EQ(Picture()->labelY, 125);
  EXPECT_EQ(RowEdit(1)->GetTextColor(), 0xFFFF0000u);
  moveTo(200, 136);  // a step within the box keeps it marked
  EXPECT_EQ(Picture()->label, L"2");
  EXPECT_TRUE(Picture()->hoverFill);

  moveTo(200, 200);  // off every box: no number
  EXPECT_TRUE(Picture()->label.IsEmpty());
}

// Boxes the service places far outside the picture (2^24 pixels away) are cut at its
// edges: nothing red is painted beside the picture, and no block is found there.
TEST_F(ResultWindow, BoxesPastThePictureAreCutAtItsEdges) {
  window.LoadPicture();
  constexpr int kFar = 1 << 24;
  host.blocks = {Block(-kFar, -kFar, kFar, kFar, L"everywhere"), Block(-kFar, 100, -kFar + 50, 140, L"left"),
                 Block(100, 100, 700, 140, L"inside")};
  window.ShowResult();
  CPaintManagerUI* manager = window.GetPaintManager();
  manager->EnsureLayout();
  const RECT picture = Picture()->GetPos();
  const int width = picture.right - picture.left, height = picture.bottom - picture.top;
  const RECT whole = Picture()->ScaledBox(0);
  EXPECT_EQ(whole.left, 0);
  EXPECT_EQ(whole.top, 0);
  EXPECT_EQ(whole.right, width);
  EXPECT_EQ(whole.bottom, height);
  EXPECT_EQ(Picture()->BlockAt(POINT{-5, 60}, true), 0);

  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1060, 458);
  cairo_t* cr = cairo_create(surface);
  HDC dc = CreateDcForCairo(cr);
  manager->Paint(dc, RECT{0, 0, 1060, 458});
  cairo_surface_flush(surface);
  const unsigned char* pixels = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  auto red = [&](int x, int y) {
    const auto* pixel = reinterpret_cast<const uint32_t*>(pixels + y * stride) + x;
    return (*pixel & 0xFFFFFF) == 0xFF0000;
  };
  int redOutside = 0, redInside = 0;
  for (int y = 0; y < 458; ++y)
    for (int x = 0; x < picture.left; ++x) redOutside += red(x, y);
  for (int y = picture.top; y < picture.bottom; ++y)
    for (int x = picture.left; x < picture.right; ++x) redInside += red(x, y);
  EXPECT_EQ(redOutside, 0);
  EXPECT_GT(redInside, 0);
  DeleteDC(dc);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}

TEST(ResultWindowSkin, WithoutItsPictureControlTheWindowQuits) {
  unsetenv("DISPLAY");
  windows_test::UseZrocrSkin();
  Host host;
  ResultWindowWithoutPicture window(&host);
  ASSERT_NE(window.Create(nullptr, L"", WS_POPUP, WS_EX_TOOLWINDOW, 0, 0, 1060, 458), nullptr);
  EXPECT_TRUE(windows_test::QuitWasPosted());
  window.LoadPicture();  // safe without the control
  window.ShowResult();
  DestroyWindow(window.GetHWND());
}
