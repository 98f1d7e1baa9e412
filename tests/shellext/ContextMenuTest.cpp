// The menu item: when it appears, its text and icon, and the owner-draw messages.
#include <fstream>

#include "../com/IcoBuilder.h"
#include "ShellExtFixture.h"
#include "platform/codepage.h"
#include "platform/gdi.h"
#include "platform/menu.h"
#include "platform/osversion.h"
#include "platform/ownerdraw.h"
#include "platform/paths.h"

namespace {

// Drives the extension's menu interface against a real popup menu and reads the result back from
// that menu. Settings and the reported system version are put in place first, then an extension is
// created for a selection, asked to add its item, and the item's text or bitmap is checked. The
// item is expected at position 1, so tests that add several delete each one before the next. The
// owner-draw and help text tests call the extension's methods directly, without adding an item.
constexpr UINT kFirstCommand = 100;

// Holds a menu with "Open" and "Copy", so an item inserted at position 1 lands between them and a
// wrong position would show.
class ContextMenuTest : public ShellExtTest {
 protected:
  void SetUp() override {
    ShellExtTest::SetUp();
    menu_ = CreatePopupMenu();
    AppendMenuW(menu_, MF_STRING, 1, L"Open");
    AppendMenuW(menu_, MF_STRING, 2, L"Copy");
  }
  void TearDown() override {
    DestroyMenu(menu_);
    ShellExtTest::TearDown();
  }
  // Items the extension added at position 1.
  int AddItems(Extension& extension) {
    // The command range is 100 to 110. On success the code part of the HRESULT is the highest
    // command offset used plus one, which for a single item at offset 0 is 1, and 0 when nothing
    // was added.
    HRESULT result = extension.menu->QueryContextMenu(menu_, 1, kFirstCommand, kFirstCommand + 10, CMF_NORMAL);
    EXPECT_TRUE(SUCCEEDED(result));
    return HRESULT_CODE(result);
  }
  std::wstring ItemText() {
    // Zeroed so that an item without text reads as an empty string.
    wchar_t text[128] = {};
    GetMenuStringW(menu_, 1, text, 128, MF_BYPOSITION);
    return text;
  }
  // The result may be the marker HBMMENU_CALLBACK instead of a real bitmap, so compare it before
  // passing it to PixelOf.
  HBITMAP ItemBitmap() {
    MENUITEMINFOW item;
    item.fMask = MIIM_BITMAP;
    GetMenuItemInfoW(menu_, 1, TRUE, &item);
    return item.hbmpItem;
  }
  // The pixel of a bitmap as B, G, R, A bytes, rows top-down.
  static RGBQUAD PixelOf(HBITMAP bitmap, int x, int y) {
    BITMAP size;
    GetObjectW(bitmap, sizeof(size), &size);
    BITMAPINFO info = {};
    info.bmiHeader.biWidth = size.bmWidth;
    // A negative height asks for rows from the top down. With 32 bits a pixel rows have no
    // padding, so pixel (10, 10) of a 24 wide bitmap is at index 10 * 24 + 10 = 250.
    info.bmiHeader.biHeight = -size.bmHeight;
    info.bmiHeader.biBitCount = 32;
    std::vector<RGBQUAD> pixels(static_cast<size_t>(size.bmWidth) * size.bmHeight);
    HDC dc = CreateCompatibleDC(nullptr);
    GetDIBits(dc, bitmap, 0, static_cast<UINT>(size.bmHeight), pixels.data(), &info, DIB_RGB_COLORS);
    DeleteDC(dc);
    return pixels[static_cast<size_t>(y) * size.bmWidth + x];
  }
  HMENU menu_ = nullptr;
};

// Only the first item of the selection decides, so the same folder and picture are tried in both
// orders.
TEST_F(ContextMenuTest, TheItemAppearsWhenTheFirstSelectedItemHasNoExtension) {
  ASSERT_EQ(Library().registerServer(), S_OK);
  struct Case {
    std::vector<std::wstring> selection;
    int items;
  } cases[] = {
      {{L"/home/user/Photos"}, 1},
      {{L"/home/user/scan.png"}, 0},
      {{L"/home/user/SCAN.PNG"}, 0},
      {{L"/home/user/Photos", L"/home/user/scan.png"}, 1},
      {{L"/home/user/scan.png", L"/home/user/Photos"}, 0},
      {{L"/home/user/v1.2/README"}, 1},  // a dot in a folder name is no extension of the item
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(WideToUtf8(c.selection.front()));
    auto extension = CreateExtension(c.selection);
    // Comparing with the count before the call also proves that the menu is left untouched when no
    // item is due.
    int before = GetMenuItemCount(menu_);
    EXPECT_EQ(AddItems(*extension), c.items);
    EXPECT_EQ(GetMenuItemCount(menu_), before + c.items);
    if (c.items) {
      EXPECT_EQ(GetMenuItemID(menu_, 1), kFirstCommand);
      EXPECT_EQ(ItemText(), L"启动VelmoraOCR文字识别");
      // Makes room for the next case, whose item must again be found at position 1.
      DeleteMenu(menu_, 1, MF_BYPOSITION);
    }
  }
}

TEST_F(ContextMenuTest, TheTextComesFromTheSettingsAndIsEmptyWithoutThem) {
  // The server is not registered yet, so there is no title to read; the item is still added, with
  // empty text.
  auto unregistered = CreateExtension({L"/data/Inbox"});
  ASSERT_EQ(AddItems(*unregistered), 1);
  EXPECT_EQ(ItemText(), L"");
  DeleteMenu(menu_, 1, MF_BYPOSITION);

  ASSERT_EQ(Library().registerServer(), S_OK);
  SetText(L"Title", L"识别这些图片");
  auto extension = CreateExtension({L"/data/Inbox"});
  ASSERT_EQ(AddItems(*extension), 1);
  EXPECT_EQ(ItemText(), L"识别这些图片");
}

TEST_F(ContextMenuTest, TheIconIsTheCustomOneWhenSetAndTheBuiltInOneOtherwise) {
  ASSERT_EQ(Library().registerServer(), S_OK);
  {
    auto extension = CreateExtension({L"/data/Inbox"});
    ASSERT_EQ(AddItems(*extension), 1);
    // The two pixels checked below lie in the same row: one at the left edge, which must be
    // transparent, and one further in, which must be opaque.
    HBITMAP bitmap = ItemBitmap();
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(PixelOf(bitmap, 0, 8).rgbReserved, 0) << "the built-in icon's margin stays transparent";
    EXPECT_EQ(PixelOf(bitmap, 8, 8).rgbReserved, 255);
    MENUINFO info;
    info.fMask = MIM_STYLE;
    GetMenuInfo(menu_, &info);
    // The style belongs to the whole menu and lets check marks and bitmaps share one column.
    EXPECT_EQ(info.dwStyle & MNS_CHECKORBMP, static_cast<DWORD>(MNS_CHECKORBMP));
    DeleteMenu(menu_, 1, MF_BYPOSITION);
  }
  std::wstring iconPath = PathJoin(folder_, L"custom.ico");
  // The stream is a temporary, closed at the end of this statement, so the icon is completely on
  // disk before the extension is created.
  std::ofstream(WideToUtf8(iconPath), std::ios::binary)
      << ico_builder::MakeIco(ico_builder::Storage::Dib24, 16, 200, 30, 40);
  SetText(L"CustomIcon", iconPath);
  auto extension = CreateExtension({L"/data/Inbox"});
  ASSERT_EQ(AddItems(*extension), 1);
  HBITMAP bitmap = ItemBitmap();
  ASSERT_NE(bitmap, nullptr);
  // A 24-bit image carries no alpha, so opacity has to come from the icon's mask: x 12 is in the
  // visible half and must show the color 200, 30, 40, while x 3 is in the hidden half.
  RGBQUAD opaque = PixelOf(bitmap, 12, 8);
  EXPECT_EQ(opaque.rgbRed, 200);
  EXPECT_EQ(opaque.rgbGreen, 30);
  EXPECT_EQ(opaque.rgbBlue, 40);
  EXPECT_EQ(opaque.rgbReserved, 255);
  EXPECT_EQ(PixelOf(bitmap, 3, 8).rgbReserved, 0) << "the mask's transparent half";
}

TEST_F(ContextMenuTest, IconRoadsFollowShowIconAndTheSystemVersion) {
  ASSERT_EQ(Library().registerServer(), S_OK);
  // No such file is created, so the setting is present but leads nowhere.
  SetText(L"CustomIcon", PathJoin(folder_, L"missing.ico"));
  {
    auto extension = CreateExtension({L"/data/Inbox"});
    ASSERT_EQ(AddItems(*extension), 1);
    EXPECT_NE(ItemBitmap(), nullptr) << "a missing custom icon falls back to the built-in one";
    DeleteMenu(menu_, 1, MF_BYPOSITION);
  }
  SetReportedVersionForTesting(5, 1);
  {
    auto extension = CreateExtension({L"/data/Inbox"});
    ASSERT_EQ(AddItems(*extension), 1);
    EXPECT_EQ(ItemBitmap(), HBMMENU_CALLBACK) << "older systems draw it through the owner-draw messages";
    DeleteMenu(menu_, 1, MF_BYPOSITION);
  }
  // Replaces version 5.1 before the last case, so that the missing bitmap there is due to ShowIcon
  // alone.
  SetReportedVersionForTesting(0, 0);
  SetNumber(L"ShowIcon", 0);
  auto extension = CreateExtension({L"/data/Inbox"});
  ASSERT_EQ(AddItems(*extension), 1);
  EXPECT_EQ(ItemBitmap(), nullptr);
}

TEST_F(ContextMenuTest, OwnerDrawMessagesMeasureAndDrawOnlyWithTheIconShown) {
  ASSERT_EQ(Library().registerServer(), S_OK);
  for (DWORD showIcon : {1u, 0u}) {
    SCOPED_TRACE(showIcon);
    SetNumber(L"ShowIcon", showIcon);
    auto extension = CreateExtension({L"/data/Inbox"});

    MEASUREITEMSTRUCT measure;
    measure.CtlType = ODT_MENU;
    // Arbitrary starting sizes that show whether the handler wrote to them: with the icon shown
    // they become 0 and the check mark height, otherwise 40 and 5 must survive. The message counts
    // as handled either way.
    measure.itemWidth = 40;
    measure.itemHeight = 5;
    LRESULT result = FALSE;
    EXPECT_EQ(extension->menu->HandleMenuMsg2(WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&measure), &result), S_OK);
    EXPECT_EQ(result, TRUE);
    EXPECT_EQ(measure.itemWidth, showIcon ? 0u : 40u);
    EXPECT_EQ(measure.itemHeight, showIcon ? static_cast<UINT>(GetMenuCheckMarkHeight()) : 5u);

    HDC dc = CreateCompatibleDC(nullptr);
    BITMAPINFO info = {};
    info.bmiHeader.biWidth = 24;
    info.bmiHeader.biHeight = -24;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP canvas = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ previous = SelectObject(dc, canvas);
    DRAWITEMSTRUCT draw;
    draw.CtlType = ODT_MENU;
    draw.hDC = dc;
    // Reset so that TRUE can only come from the draw call, not from the measure call before it.
    result = FALSE;
    EXPECT_EQ(extension->menu->HandleMenuMsg2(WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&draw), &result), S_OK);
    EXPECT_EQ(result, TRUE);
    // The older entry point has no result parameter but must accept the same message.
    EXPECT_EQ(extension->menu->HandleMenuMsg(WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&draw)), S_OK);
    // The canvas has to leave the DC before PixelOf reads it, as GetDIBits requires a bitmap that
    // is not selected, and before it can be deleted.
    SelectObject(dc, previous);
    DeleteDC(dc);
    // With the icon at (2, 2), canvas pixel (10, 10) is the icon's own (8, 8), the one the icon
    // test found opaque. Pixel (1, 1) lies outside the icon and stays clear.
    EXPECT_EQ(PixelOf(canvas, 10, 10).rgbReserved, showIcon ? 255 : 0) << "the icon is drawn at (2, 2)";
    EXPECT_EQ(PixelOf(canvas, 1, 1).rgbReserved, 0);
    DeleteObject(canvas);

    // The DC in this structure is already deleted, so the control type has to be checked before
    // any drawing.
    draw.CtlType = ODT_BUTTON;
    result = FALSE;
    EXPECT_EQ(extension->menu->HandleMenuMsg2(WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&draw), &result), S_OK);
    EXPECT_EQ(result, FALSE) << "not a menu item: not ours";
  }
}

TEST_F(ContextMenuTest, HelpTextIsEmptyAndOtherStringsAreNotOffered) {
  auto extension = CreateExtension({L"/data/Inbox"});
  // Filled with x so that an empty string written by the call can be told from a buffer left
  // alone.
  wchar_t wide[8] = {L'x', L'x'};
  char narrow[8] = {'x', 'x'};
  EXPECT_EQ(extension->menu->GetCommandString(0, GCS_HELPTEXTW, nullptr, reinterpret_cast<CHAR*>(wide), 8), S_OK);
  EXPECT_EQ(wide[0], 0);
  EXPECT_EQ(extension->menu->GetCommandString(0, GCS_HELPTEXTA, nullptr, narrow, 8), S_OK);
  EXPECT_EQ(narrow[0], 0);
  // The call before emptied the buffer, so the mark is set again for the zero-length case.
  narrow[0] = 'x';
  EXPECT_EQ(extension->menu->GetCommandString(0, GCS_HELPTEXTA, nullptr, narrow, 0), S_OK);
  EXPECT_EQ(narrow[0], 'x') << "a zero-length buffer is not written";
  for (UINT type : {GCS_VERBA, GCS_VERBW, GCS_VALIDATEA, GCS_VALIDATEW})
    EXPECT_EQ(extension->menu->GetCommandString(0, type, nullptr, narrow, 8), E_NOTIMPL) << type;
}

}  // namespace
