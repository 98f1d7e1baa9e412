// The layout-editing mode on a real skin file, driven by the toolkit's mouse
// events without a display: drags move controls and rewrite the file, right
// clicks mark and unmark, and nothing is written where it must not be.
#include <gtest/gtest.h>

#include <cairo.h>

#include <functional>

#include "EditedSkin.h"
#include "platform/cairo_dc.h"
#include "platform/win32.h"

using namespace DuiLib;
using namespace layout_edit_test;
namespace fs = std::filesystem;

namespace {

// Each test gets a fresh folder holding one skin whose xmlPath names that very file, so a drop in
// the test is written back where the test reads it.
class LayoutEditMode : public testing::Test {
 protected:
  void SetUp() override {
    // Keeps the tests off any X server the environment offers.
    unsetenv("DISPLAY");
    skinFile = folder.Path() / "skin.xml";
    WriteFile(skinFile, SkinText("true", skinFile.string()));
  }
  TempFolder folder;
  fs::path skinFile;
};

struct DragCase {
  const wchar_t* control;
  int dx, dy;
  const char* attribute;
  // The attribute's exact text after the drop, in the skin's own units.
  const char* written;
  RECT placed;  // the control's rectangle afterwards
};

TEST_F(LayoutEditMode, DropMovesTheControlAndWritesItsPositionIntoTheSkin) {
  // The layout cases follow from the fixture's padding 4,6,8,2. Moving down 10 makes the top 6 +
  // 10 = 16, and the control sits at 48 + 16 = 64. Moving by -100 stops at padding 0, and by 1000
  // at 202, where the bottom edge reaches 290. The float starts at 20,150,70,190 and keeps its 50
  // by 40 size when stopped at an edge.
  const DragCase cases[] = {
      // A layout child: padding left and top only (its right padding goes); the
      // first child's bottom padding counts in the room before it.
      {L"second", 0, 10, "padding", "4,16", {14, 64, 390, 104}},
      {L"second", -100, -100, "padding", "0,0", {10, 48, 390, 88}},
      {L"second", 0, 1000, "padding", "4,202", {14, 250, 390, 290}},
      // A float control keeps its size and stays inside its parent.
      {L"floater", 30, 20, "pos", "50,170,100,210", {50, 170, 100, 210}},
      {L"floater", 1000, 0, "pos", "350,150,400,190", {350, 150, 400, 190}},
      {L"floater", -100, -100, "pos", "0,50,50,90", {0, 50, 50, 90}},
      // A button is dragged like any control.
      {L"go", 5, 10, "padding", "5,10", {15, 111, 95, 141}},
  };
  const std::string original = ReadFile(skinFile);
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.attribute << " " << c.written);
    // The previous case's drop rewrote the file, so each case starts again from the original text.
    WriteFile(skinFile, original);
    EditedSkin skin(original, folder.Path());
    skin.Drag(skin.Centre(c.control), c.dx, c.dy);
    // During a drag the right edge is still 382, held in by the right padding of 8; once that
    // padding is dropped and the window laid out, it is 390.
    skin.Relayout();
    const RECT& rc = skin.Find(c.control)->GetPos();
    // Vectors compare edge by edge and print their numbers when a case fails.
    EXPECT_EQ((std::vector<LONG>{rc.left, rc.top, rc.right, rc.bottom}),
              (std::vector<LONG>{c.placed.left, c.placed.top, c.placed.right, c.placed.bottom}));
    std::string name = fs::path(c.control).string();
    EXPECT_EQ(AttributeOf(skinFile, name.c_str(), c.attribute), c.written);
    // The drop must rewrite the position without losing the mark.
    EXPECT_EQ(AttributeOf(skinFile, name.c_str(), "showline"), "true");
    // Nothing but the skin is left in its folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.Path()), fs::directory_iterator()), 1);
  }
}

TEST_F(LayoutEditMode, AtAnotherScaleTheSkinKeepsNinetySixDpiUnits) {
  EditedSkin skin(ReadFile(skinFile), folder.Path());
  // The constructor laid the skin out at the default scale, so a new layout is needed before
  // Centre gives points at 150%.
  skin.manager.SetDPI(144);
  skin.Relayout();
  // The floater's pos 20,150,70,190 is 30,225,105,285 in pixels at 150%.
  skin.Drag(skin.Centre(L"floater"), 30, 15);
  // 15 pixels are 10 units at 150%, so the top padding goes from 6 to 16. Likewise the float's
  // 30,15 pixels are 20,10 units, taking 20,150 to 40,160.
  skin.Drag(skin.Centre(L"second"), 0, 15);
  skin.Relayout();
  EXPECT_EQ(AttributeOf(skinFile, "floater", "pos"), "40,160,90,200");
  EXPECT_EQ(AttributeOf(skinFile, "second", "padding"), "4,16");
  const RECT& rc = skin.Find(L"floater")->GetPos();
  EXPECT_EQ((std::vector<LONG>{rc.left, rc.top, rc.right, rc.bottom}), (std::vector<LONG>{60, 240, 135, 300}));
}

TEST_F(LayoutEditMode, AButtonInTheModeStillClicksWhenReleasedInside) {
  EditedSkin skin(ReadFile(skinFile), folder.Path());
  // The button starts at 10,101,90,131, so the press is at 50,116 and the release at 55,126,
  // inside it both before and after the move.
  skin.Drag(skin.Centre(L"go"), 5, 10);
  EXPECT_EQ(std::count(skin.heard.begin(), skin.heard.end(), L"click go"), 1);
}

TEST_F(LayoutEditMode, RightClickMarksTheInnermostControlAndADropMarksItsMarkedAncestors) {
  EditedSkin skin(ReadFile(skinFile), folder.Path());
  const std::string before = ReadFile(skinFile);
  // Inside the column's inset, over none of its children.
  skin.RightClick(POINT{5, 5});
  // The mark is set on the control in memory; the file learns of it with the next drop.
  EXPECT_TRUE(skin.Find(L"column")->GetShowLine());
  EXPECT_FALSE(skin.Find(L"root")->GetShowLine());
  EXPECT_EQ(ReadFile(skinFile), before) << "marking alone writes nothing";

  // This drop writes the marks of the dragged control and of its marked ancestor, the column; the
  // root was never marked and so gains no attribute.
  skin.Drag(skin.Centre(L"second"), 0, 10);
  EXPECT_EQ(AttributeOf(skinFile, "second", "showline"), "true");
  EXPECT_EQ(AttributeOf(skinFile, "column", "showline"), "true");
  EXPECT_EQ(AttributeOf(skinFile, "root", "showline"), "(none)");
}

TEST_F(LayoutEditMode, RightClickUnmarksAControlAndRemovesItsMarkFromTheSkin) {
  EditedSkin skin(ReadFile(skinFile), folder.Path());
  // The fixture marks this control, so the first right click takes the mark away. Unlike marking,
  // this reaches the file at once, and the padding there stays untouched.
  skin.RightClick(skin.Centre(L"second"));
  EXPECT_FALSE(skin.Find(L"second")->GetShowLine());
  EXPECT_FALSE(skin.Find(L"column")->GetShowLine()) << "only the innermost control is toggled";
  EXPECT_EQ(AttributeOf(skinFile, "second", "showline"), "(none)");
  EXPECT_EQ(AttributeOf(skinFile, "second", "padding"), "4,6,8,2");

  // An unmarked control is not dragged.
  const RECT before = skin.Find(L"second")->GetPos();
  skin.Drag(skin.Centre(L"second"), 0, 10);
  skin.Relayout();
  EXPECT_EQ(skin.Find(L"second")->GetPos().top, before.top);

  const std::string unmarked = ReadFile(skinFile);
  // Marking again changes the control alone: the file keeps lacking the attribute until a drop.
  skin.RightClick(skin.Centre(L"second"));
  EXPECT_TRUE(skin.Find(L"second")->GetShowLine());
  EXPECT_EQ(ReadFile(skinFile), unmarked);
}

TEST_F(LayoutEditMode, AWindowWithoutTheSwitchIgnoresTheMode) {
  // Here the Window's own showline is false, while the control still carries its mark; the mark
  // alone must not enable dragging, unmarking or popwnd.
  WriteFile(skinFile, SkinText("false", skinFile.string()));
  const std::string original = ReadFile(skinFile);
  EditedSkin skin(original, folder.Path());
  const RECT before = skin.Find(L"second")->GetPos();
  skin.Drag(skin.Centre(L"second"), 0, 10);
  skin.RightClick(skin.Centre(L"second"));
  skin.manager.DispatchMouse(UIEVENT_DBLCLICK, skin.Centre(L"second"));
  skin.manager.DispatchMouse(UIEVENT_BUTTONUP, skin.Centre(L"second"));
  skin.Relayout();
  EXPECT_EQ(skin.Find(L"second")->GetPos().top, before.top);
  EXPECT_TRUE(skin.Find(L"second")->GetShowLine());
  EXPECT_EQ(ReadFile(skinFile), original);
  // rfind with position 0 matches only at the start, so a result of 0 means the entry begins with
  // popwnd.
  for (const auto& entry : skin.heard) EXPECT_NE(entry.rfind(L"popwnd", 0), 0u) << std::string(entry.begin(), entry.end());
}

TEST_F(LayoutEditMode, DoubleClickSendsPopwndWithTheControlsName) {
  EditedSkin skin(ReadFile(skinFile), folder.Path());
  skin.manager.DispatchMouse(UIEVENT_DBLCLICK, skin.Centre(L"second"));
  skin.manager.DispatchMouse(UIEVENT_BUTTONUP, skin.Centre(L"second"));
  // The words are the message type, the sender's name and the name carried in the message.
  EXPECT_EQ(std::count(skin.heard.begin(), skin.heard.end(), L"popwnd second second"), 1);
}

// Each case names the skin file the window claims, and the file that must stay as it was.
struct RefusedCase {
  const char* what;
  // A function, because the folders' paths are known only at run time and a case may have to
  // create something, as the link case does.
  std::function<std::string(const fs::path& skinFolder, const fs::path& elsewhere)> xmlPath;
  // Empty for the unnamed label, which is then reached by its coordinates rather than by name.
  const wchar_t* dragged;
};

TEST_F(LayoutEditMode, NothingIsWrittenOutsideTheSkinFolderOrWithoutAnElement) {
  TempFolder elsewhere;
  const RefusedCase cases[] = {
      {"empty path", [](const fs::path&, const fs::path&) { return std::string(); }, L"second"},
      {"absolute path elsewhere", [](const fs::path&, const fs::path& e) { return (e / "skin.xml").string(); },
       L"second"},
      {"relative path climbing out", [](const fs::path&, const fs::path& e) {
         return "../" + e.filename().string() + "/skin.xml";
       }, L"second"},
      {"link to a file elsewhere", [](const fs::path& s, const fs::path& e) {
         fs::create_symlink(e / "skin.xml", s / "link.xml");
         return (s / "link.xml").string();
       }, L"second"},
      {"missing file", [](const fs::path& s, const fs::path&) { return (s / "missing.xml").string(); }, L"second"},
      {"control without a name", [](const fs::path& s, const fs::path&) { return (s / "skin.xml").string(); },
       L""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears what the last case left, such as the link; removing a link leaves its target alone.
    for (const auto& entry : fs::directory_iterator(folder.Path())) fs::remove(entry.path());
    // Runs after the clearing, which would otherwise delete the link this call may create.
    std::string xmlPath = c.xmlPath(folder.Path(), elsewhere.Path());
    std::string text = SkinText("true", xmlPath);
    WriteFile(skinFile, text);
    // The outside file holds the same skin, so a write that did get there would find the element
    // and show up as a changed file.
    WriteFile(elsewhere.Path() / "skin.xml", text);
    EditedSkin skin(text, folder.Path());
    // The unnamed label sits right below the button.
    POINT from = *c.dragged ? skin.Centre(c.dragged) : POINT{200, 146};
    skin.Drag(from, 0, 10);
    skin.Relayout();
    // Dropping and unmarking both write to the skin, so each case tries both ways.
    skin.RightClick(POINT{from.x, from.y + 10});  // unmarks the dragged control
    EXPECT_EQ(ReadFile(skinFile), text);
    EXPECT_EQ(ReadFile(elsewhere.Path() / "skin.xml"), text);
    EXPECT_FALSE(fs::exists(folder.Path() / "missing.xml"));
  }
}

TEST_F(LayoutEditMode, GuideLinesCrossTheWindowAndTheOffsetsShowWhileDragging) {
  EditedSkin skin(ReadFile(skinFile), folder.Path());
  // Only the dragged control keeps its guides, so every red pixel below is its own.
  for (const wchar_t* other : {L"go", L"floater"}) skin.Find(other)->SetShowLine(false);
  // The unnamed label cannot be found by name, so it is taken as the column's fourth child.
  static_cast<CContainerUI*>(skin.Find(L"column")->GetInterface(L"Container"))->GetItemAt(3)->SetShowLine(false);
  POINT from = skin.Centre(L"second");
  skin.manager.DispatchMouse(UIEVENT_MOUSEMOVE, from);
  skin.manager.DispatchMouse(UIEVENT_BUTTONDOWN, from);
  // The button stays down: the guides and offsets are painted while the drag is under way.
  skin.manager.DispatchMouse(UIEVENT_MOUSEMOVE, POINT{from.x, from.y + 10});

  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 400, 300);
  cairo_t* cr = cairo_create(surface);
  HDC dc = CreateDcForCairo(cr);
  skin.manager.Paint(dc, RECT{0, 0, 400, 300});
  DeleteDC(dc);
  // Cairo may hold drawing back, so it is flushed before the pixels are read directly.
  cairo_surface_flush(surface);
  auto pixel = [&](int x, int y) {
    // Rows are stepped by the stride, which may exceed the width's bytes; the mask drops the top
    // byte, which RGB24 leaves undefined.
    const unsigned char* row = cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
    return reinterpret_cast<const uint32_t*>(row)[x] & 0xFFFFFF;
  };
  const RECT& rc = skin.Find(L"second")->GetPos();  // 14,64,382,104 after the move
  EXPECT_EQ(pixel(rc.left, 2), 0xFF0000u) << "left guide from the top of the window";
  // Right and bottom lie just outside the rectangle, so its last column is 381 and its last row
  // 103.
  EXPECT_EQ(pixel(rc.right - 1, 2), 0xFF0000u);
  EXPECT_EQ(pixel(2, rc.top), 0xFF0000u) << "top guide from the left of the window";
  EXPECT_EQ(pixel(2, rc.bottom - 1), 0xFF0000u);
  // The read-out lies below the control, whose top is above 100.
  int red = 0;
  // Counts strongly red pixels in the area below the control. White has full red too and is
  // excluded by name, and starting 3 pixels in keeps the left guide at 14 out of the count, so
  // what remains is the read-out.
  for (int y = rc.bottom; y < rc.bottom + 100; ++y)
    for (int x = rc.left + 3; x < rc.left + 100; ++x) red += pixel(x, y) != 0xFFFFFFu && (pixel(x, y) >> 16) > 0xC0;
  EXPECT_GT(red, 20);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  // Released only after painting, and while the skin's folder still exists for the drop to write
  // to.
  skin.manager.DispatchMouse(UIEVENT_BUTTONUP, POINT{from.x, from.y + 10});
}

}  // namespace
