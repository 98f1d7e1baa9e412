#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "DuiLib/UIlib.h"
#include "GallerySkin.h"
#include "PictureBomb.h"
#include "platform/cairo_dc.h"
#include "platform/win32.h"

using namespace DuiLib;

namespace {

// A canvas with known pixels to draw on and read back.
class Canvas {
 public:
  Canvas(int width, int height)
      : surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)), cr(cairo_create(surface)) {}
  ~Canvas() {
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
  }
  uint32_t At(int x, int y) {
    cairo_surface_flush(surface);
    auto* row = cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
    return reinterpret_cast<uint32_t*>(row)[x];
  }
  cairo_surface_t* surface;
  cairo_t* cr;
};

TImageInfo* Solid(int width, int height, uint32_t bgra) {
  std::vector<uint32_t> pixels(static_cast<size_t>(width * height), bgra);
  return CRenderEngine::LoadImageFromPixels(reinterpret_cast<unsigned char*>(pixels.data()), width, height, true);
}

}  // namespace

TEST(Render, NineGridWithHoleLeavesTheMiddleUndrawn) {
  Canvas canvas(100, 80);
  std::unique_ptr<TImageInfo> mask(Solid(100, 80, 0x4F000000));
  RECT all{0, 0, 100, 80};
  // The selection is 20..70 across and 10..50 down: insets 20,10,30,30.
  CRenderEngine::DrawImage(canvas.cr, mask.get(), all, all, all, RECT{20, 10, 30, 30}, 255, true, false, false);
  EXPECT_EQ(canvas.At(5, 5) >> 24, 0x4Fu);     // corner cell
  EXPECT_EQ(canvas.At(50, 5) >> 24, 0x4Fu);    // top edge
  EXPECT_EQ(canvas.At(95, 60) >> 24, 0x4Fu);   // bottom-right
  EXPECT_EQ(canvas.At(19, 30) >> 24, 0x4Fu);   // just left of the hole
  EXPECT_EQ(canvas.At(20, 10), 0u);            // hole's first pixel
  EXPECT_EQ(canvas.At(69, 49), 0u);            // hole's last pixel
  EXPECT_EQ(canvas.At(70, 30) >> 24, 0x4Fu);   // just right of the hole
}

TEST(Render, StretchFadeAndClipToThePaintArea) {
  Canvas canvas(40, 40);
  std::unique_ptr<TImageInfo> red(Solid(2, 2, 0xFFFF0000));
  RECT dest{10, 10, 30, 30}, paint{0, 0, 20, 40};
  CRenderEngine::DrawImage(canvas.cr, red.get(), dest, paint, RECT{0, 0, 2, 2}, RECT{}, 255, false, false, false);
  EXPECT_EQ(canvas.At(15, 15), 0xFFFF0000u);
  EXPECT_EQ(canvas.At(25, 15), 0u);  // outside the paint area
  EXPECT_EQ(canvas.At(5, 5), 0u);    // outside the destination
  Canvas faded(4, 4);
  RECT all{0, 0, 4, 4};
  CRenderEngine::DrawImage(faded.cr, red.get(), all, all, RECT{0, 0, 2, 2}, RECT{}, 128, false, false, false);
  EXPECT_NEAR(static_cast<int>(faded.At(1, 1) >> 24), 128, 1);
}

TEST(Render, ColoursBlendByTheirAlphaAndDecodedPicturesKeepTheirSize) {
  Canvas canvas(10, 10);
  CRenderEngine::DrawColor(canvas.cr, RECT{0, 0, 10, 10}, 0xFF0000FF);
  CRenderEngine::DrawColor(canvas.cr, RECT{0, 0, 5, 10}, 0x80FF0000);
  EXPECT_EQ(canvas.At(7, 5), 0xFF0000FFu);
  uint32_t blended = canvas.At(2, 5);
  EXPECT_NEAR(static_cast<int>((blended >> 16) & 0xFF), 128, 2);
  EXPECT_NEAR(static_cast<int>(blended & 0xFF), 127, 2);
  CRenderEngine::DrawColor(canvas.cr, RECT{0, 0, 10, 10}, 0x00FFFFFF);  // fully transparent: nothing
  EXPECT_EQ(canvas.At(7, 5), 0xFF0000FFu);

  const unsigned char notAPicture[] = "GIF89a but not really";
  EXPECT_EQ(CRenderEngine::LoadImageFromMemory(notAPicture, sizeof notAPicture), nullptr);
  EXPECT_EQ(CRenderEngine::LoadImageFromMemory(nullptr, 0), nullptr);
}

// A picture is drawn only when its header promises a size that can be decoded; a JPEG
// larger than any screen is decoded reduced by libjpeg.
TEST(Render, PictureBombsAreNotDecodedAndLargeJpegsAreDecodedReduced) {
  const std::string bomb = test_support::PngBomb(30000, 30000);
  EXPECT_EQ(CRenderEngine::LoadImageFromMemory(reinterpret_cast<const unsigned char*>(bomb.data()), bomb.size()),
            nullptr);

  const std::string jpeg = test_support::GreyJpeg(9000, 10);
  std::unique_ptr<TImageInfo> wide(
      CRenderEngine::LoadImageFromMemory(reinterpret_cast<const unsigned char*>(jpeg.data()), jpeg.size()));
  ASSERT_NE(wide, nullptr);
  EXPECT_EQ(wide->nX, 4500);  // half: the largest reduction that keeps 4096 pixels
  EXPECT_EQ(wide->nY, 5);
}

TEST(Render, TextMeasuresWiderForMoreCharactersAndTheCalcRectFlagMeasures) {
  CPaintManagerUI manager;
  manager.AddFont(0, L"微软雅黑", 14, false, false, false, true);
  Canvas canvas(200, 60);
  SIZE one = CRenderEngine::GetTextSize(canvas.cr, &manager, L"中", 0, DT_SINGLELINE);
  SIZE four = CRenderEngine::GetTextSize(canvas.cr, &manager, L"中文字体", 0, DT_SINGLELINE);
  EXPECT_GT(one.cx, 8);
  EXPECT_GE(four.cx, one.cx * 4 - 2);
  manager.SetDPI(192);
  SIZE doubled = CRenderEngine::GetTextSize(canvas.cr, &manager, L"中文字体", 0, DT_SINGLELINE);
  EXPECT_NEAR(doubled.cx, four.cx * 2, 4);
  RECT rc{0, 0, 60, 0};
  CRenderEngine::DrawText(canvas.cr, &manager, rc, L"中文字体中文字体中文字体", 0xFF000000, 0, DT_WORDBREAK | DT_CALCRECT);
  EXPECT_GT(rc.bottom, doubled.cy);  // wrapped onto several lines
  EXPECT_LE(rc.right, 60);
}

TEST(Render, AnimatedGifComesApartIntoTimedFrames) {
  gallery::UseGalleryArchive();
  std::vector<unsigned char> bytes;
  ASSERT_TRUE(CPaintManagerUI::GetResourceFile(L"busy.gif", bytes));
  std::vector<int> times;
  auto frames = CRenderEngine::LoadGifFrames(bytes.data(), bytes.size(), times);
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_EQ(times, (std::vector<int>{50, 50, 50}));
  auto pixel = [](const TImageInfo* image) {
    cairo_surface_flush(image->surface);
    return *reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(image->surface));
  };
  EXPECT_EQ(pixel(frames[0].get()), 0xFF347AEAu);
  EXPECT_EQ(pixel(frames[1].get()), 0xFFE8453Cu);
  EXPECT_EQ(pixel(frames[2].get()), 0xFF2EB85Cu);
  // A still picture is no animation.
  ASSERT_TRUE(CPaintManagerUI::GetResourceFile(L"panel.png", bytes));
  EXPECT_TRUE(CRenderEngine::LoadGifFrames(bytes.data(), bytes.size(), times).empty());
}

TEST(Render, ABitmapRegisteredUnderItsScaledNameDrawsUnscaledWithAHole) {
  // A dimming mask as big as the window, registered under its 150-percent name
  // and drawn with corner insets in window pixels.
  HDC memory = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateCompatibleBitmap(memory, 100, 80);
  HGDIOBJ old = SelectObject(memory, bitmap);
  CRenderEngine::DrawColor(memory, RECT{0, 0, 100, 80}, 0x4F000000);
  SelectObject(memory, old);
  DeleteDC(memory);
  CPaintManagerUI manager;
  manager.SetDPI(144);
  ASSERT_NE(manager.AddImage(L"dim@150.png", bitmap, 100, 80, true), nullptr);
  DeleteObject(bitmap);  // the manager keeps its own copy

  CDialogBuilder builder;
  CControlUI* root = builder.Create(L"<Control name='mask'/>", nullptr, nullptr, &manager);
  ASSERT_NE(root, nullptr);
  manager.AttachDialog(root);
  manager.LayoutRoot(RECT{0, 0, 100, 80});
  root->SetBkImage(L"file='dim.png' corner='20,10,30,30' hole='true'");
  Canvas canvas(100, 80);
  HDC dc = CreateDcForCairo(canvas.cr);
  manager.Paint(dc, RECT{0, 0, 100, 80});
  DeleteDC(dc);
  EXPECT_EQ(canvas.At(5, 5) >> 24, 0x4Fu);
  EXPECT_EQ(canvas.At(20, 10), 0u);
  EXPECT_EQ(canvas.At(69, 49), 0u);
  EXPECT_EQ(canvas.At(70, 49) >> 24, 0x4Fu);
}

// A container shows only its own rectangle of what its children draw: rows
// scrolled past its bottom, a border crossing it and a label whose text runs
// longer than the box leave every pixel outside the container as it was.
TEST(Render, ChildrenPaintOnlyInsideTheirParent) {
  struct Case {
    const char* what;
    const wchar_t* xml;
    int scroll;
  };
  const Case cases[] = {
      {"rows of a scrolled list with borders and text",
       L"<VerticalLayout><VerticalLayout name='box' height='40' vscrollbar='true'>"
       L"<Label height='30' text='第一行 first row' bordersize='2' bordercolor='#FFFF0000' textcolor='#FF000000'/>"
       L"<Label height='30' text='第二行 second row' bordersize='2' bordercolor='#FFFF0000' textcolor='#FF000000'/>"
       L"<Label height='30' text='第三行 third row' bordersize='2' bordercolor='#FFFF0000' textcolor='#FF000000'/>"
       L"<Label height='30' text='第四行 fourth row' bordersize='2' bordercolor='#FFFF0000' textcolor='#FF000000'/>"
       L"</VerticalLayout><Control/></VerticalLayout>",
       25},
      {"a long word-wrapped label in a short box",
       L"<VerticalLayout><VerticalLayout name='box' height='40'>"
       L"<Label height='90' wordwrap='true' valign='top' textcolor='#FF000000' bordersize='1' bordercolor='#FF0000FF' "
       L"text='一行又一行的说明文字，比它的框长得多，一直写到框的外面去。More lines of notes than the box holds.'/>"
       L"</VerticalLayout><Control/></VerticalLayout>",
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CPaintManagerUI manager;
    CDialogBuilder builder;
    CControlUI* root = builder.Create(c.xml, nullptr, nullptr, &manager);
    ASSERT_NE(root, nullptr) << builder.GetLastErrorMessage().GetData();
    manager.AttachDialog(root);
    manager.LayoutRoot(RECT{0, 0, 120, 120});
    auto* box = static_cast<CContainerUI*>(manager.FindControl(L"box"));
    if (c.scroll) box->SetScrollPos(SIZE{0, c.scroll});
    Canvas canvas(120, 120);
    HDC dc = CreateDcForCairo(canvas.cr);
    manager.Paint(dc, RECT{0, 0, 120, 120});
    DeleteDC(dc);
    int inside = 0, outside = 0;
    for (int y = 0; y < 120; ++y)
      for (int x = 0; x < 120; ++x) (y < 40 ? inside : outside) += canvas.At(x, y) != 0;
    EXPECT_GT(inside, 0) << "the box draws its children";
    EXPECT_EQ(outside, 0) << "pixels changed below the box";
  }
}

// Boxes from a recognition reply may reach far past the picture. What is drawn is
// exactly the visible part of the box: nothing wrapped around to the other side.
TEST(Render, BoxesFarOutsideTheCanvasDrawOnlyTheirVisiblePart) {
  constexpr LONG kFar = 1 << 24;
  const RECT boxes[] = {
      {20, 30, kFar, 60}, {-kFar, 30, 50, 60}, {20, -kFar, 50, 60}, {20, 30, 50, kFar}, {-kFar, -kFar, kFar, kFar},
  };
  const int width = 200, height = 100;
  for (const RECT& box : boxes) {
    SCOPED_TRACE(testing::Message() << box.left << "," << box.top << "," << box.right << "," << box.bottom);
    Canvas frame(width, height), fill(width, height);
    CRenderEngine::DrawRect(frame.cr, box, 1, 0xFFFF0000);
    CRenderEngine::DrawColor(fill.cr, box, 0xFF00FF00);
    int wrongFrame = 0, wrongFill = 0;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const bool inside = x >= box.left && x < box.right && y >= box.top && y < box.bottom;
        const bool onEdge = inside && (x == box.left || x == box.right - 1 || y == box.top || y == box.bottom - 1);
        wrongFrame += (frame.At(x, y) == 0xFFFF0000u) != onEdge;
        wrongFill += (fill.At(x, y) == 0xFF00FF00u) != inside;
      }
    }
    EXPECT_EQ(wrongFrame, 0);
    EXPECT_EQ(wrongFill, 0);
  }
}

// A centred question that just overflows its box wraps into two lines of like
// length (at its comma), not a full line and "吗？" alone under it.
TEST(Render, CentredWrappedTextBreaksIntoEvenLines) {
  CPaintManagerUI manager;
  manager.AddFont(0, L"微软雅黑", 14, false, false, false, true);
  Canvas canvas(280, 80);
  RECT box{0, 0, 280, 80};
  CRenderEngine::DrawText(canvas.cr, &manager, box, L"软件关闭后将结束当前工作进程，确定要退出吗？", 0xFF000000, 0,
                          DT_CENTER | DT_VCENTER | DT_WORDBREAK);
  // The ink of each line: rows with ink, split where a blank row falls between them.
  std::vector<std::pair<int, int>> lines;  // left and right ink column of each line
  bool inLine = false;
  for (int y = 0; y < 80; ++y) {
    int left = 280, right = -1;
    for (int x = 0; x < 280; ++x)
      if (canvas.At(x, y) >> 24) left = std::min(left, x), right = std::max(right, x);
    if (right < 0) {
      inLine = false;
      continue;
    }
    if (!inLine) lines.emplace_back(left, right);
    lines.back().first = std::min(lines.back().first, left);
    lines.back().second = std::max(lines.back().second, right);
    inLine = true;
  }
  ASSERT_EQ(lines.size(), 2u);
  const int first = lines[0].second - lines[0].first, second = lines[1].second - lines[1].first;
  EXPECT_GT(second * 10, first * 4) << "the second line is " << second << " wide under one of " << first;
}

// A title bar's one-pixel separator, a one-pixel rule under it and a framed button,
// at the scales windows are fitted to on small screens and at whole ones: each line
// keeps its width in pixels (one below 200%), nothing swells into a block, and the
// button's border is drawn.
TEST(Render, OnePixelLinesAndBordersKeepTheirWidthAtEveryScale) {
  constexpr uint32_t kSeparator = 0xFF7AAAF9u, kRule = 0xFFE3E8EFu, kBorder = 0xFFD9E0EAu;
  const wchar_t* xml =
      L"<VerticalLayout>"
      L"<HorizontalLayout height='32' childvalign='vcenter'><Control/><Control name='menu' width='70'/>"
      L"<Control name='separator' width='1' height='18' bkcolor='#FF7AAAF9' padding='8,0,8,0'/>"
      L"<Control name='minimise' width='40'/></HorizontalLayout>"
      L"<Control name='rule' height='1' bkcolor='#FFE3E8EF'/>"
      L"<HorizontalLayout height='60' inset='10,10,0,0'><Button name='framed' width='84' height='34' "
      L"bordercolor='#FFD9E0EA' bordersize='1' borderround='6,6'/></HorizontalLayout>"
      L"<Control/></VerticalLayout>";
  constexpr int kWidth = 400, kHeight = 300;
  for (int scale : {50, 90, 97, 115, 144, 150, 200}) {
    SCOPED_TRACE(scale);
    CPaintManagerUI manager;
    manager.SetScale(scale);
    CDialogBuilder builder;
    CControlUI* root = builder.Create(xml, nullptr, nullptr, &manager);
    ASSERT_NE(root, nullptr);
    manager.AttachDialog(root);
    manager.LayoutRoot(RECT{0, 0, kWidth, kHeight});
    const int line = scale >= 200 ? 2 : 1;
    const RECT separator = manager.FindControl(L"separator")->GetPos(), rule = manager.FindControl(L"rule")->GetPos();
    EXPECT_EQ(separator.right - separator.left, line);
    EXPECT_EQ(rule.bottom - rule.top, line);
    EXPECT_EQ(separator.bottom - separator.top, 18 * scale / 100);

    Canvas canvas(kWidth, kHeight);
    HDC dc = CreateDcForCairo(canvas.cr);
    manager.Paint(dc, RECT{0, 0, kWidth, kHeight});
    DeleteDC(dc);
    int separatorPixels = 0, rulePixels = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        separatorPixels += canvas.At(x, y) == kSeparator;
        rulePixels += canvas.At(x, y) == kRule;
      }
    EXPECT_EQ(separatorPixels, line * (separator.bottom - separator.top));
    EXPECT_EQ(rulePixels, line * kWidth);
    // The button's frame: its edges in the border's colour, the inside left alone.
    const RECT framed = manager.FindControl(L"framed")->GetPos();
    const int middleY = (framed.top + framed.bottom) / 2, middleX = (framed.left + framed.right) / 2;
    EXPECT_EQ(canvas.At(framed.left, middleY), kBorder);
    EXPECT_EQ(canvas.At(framed.right - 1, middleY), kBorder);
    EXPECT_EQ(canvas.At(middleX, framed.top), kBorder);
    EXPECT_EQ(canvas.At(middleX, framed.bottom - 1), kBorder);
    EXPECT_NE(canvas.At(framed.left + line, middleY), kBorder);
  }
}
