/*
 * Builds control trees from skin XML held in a zip archive and checks what the window's manager
 * then knows: controls by name and point, window settings, scaled sizes and pictures. Most tests
 * go through a fixture that selects the gallery archive, sets the DPI, runs the builder and
 * attaches the root, after which the manager is queried. Faulty layouts must give no root and a
 * message that names the fault. The last tests load archives straight from memory; the archive is
 * set through static calls and so is shared by the whole process, which is why the fixture selects
 * its own before each test.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>

#include "DuiLib/UIlib.h"
#include "GallerySkin.h"

using namespace DuiLib;

namespace {

// Members are destroyed in reverse order, so the manager goes last, after the callback and the
// builder that were given its address or used with it.
class GalleryBuild : public testing::Test {
 protected:
  void SetUp() override { gallery::UseGalleryArchive(); }

  // The DPI is set before Create so that the sizes read from the XML meet the right scale. On
  // failure the result is null, nothing is attached, and the reason stays in the builder.
  CControlUI* Build(const wchar_t* file, int dpi = 96) {
    manager.SetDPI(dpi);
    CControlUI* root = builder.Create(file, nullptr, &callback, &manager);
    if (root) manager.AttachDialog(root);
    return root;
  }

  CPaintManagerUI manager;
  CDialogBuilder builder;
  gallery::SwatchCallback callback;
};

}  // namespace

TEST_F(GalleryBuild, BuildsTheGalleryWithItsCustomControlAndWindowSettings) {
  ASSERT_NE(Build(L"gallery.xml"), nullptr) << builder.GetLastErrorMessage().GetData();
  // 96 DPI is 100%, so the numbers here and below are those of the skin, unscaled.
  EXPECT_EQ(manager.GetInitSize().cx, 680);
  EXPECT_EQ(manager.GetMinInfo().cy, 400);
  EXPECT_EQ(manager.GetCaptionRect().bottom, 40);
  EXPECT_EQ(manager.GetSizeBox().left, 4);
  EXPECT_EQ(manager.GetShadow()->GetSize(), 8);
  EXPECT_TRUE(manager.GetShadow()->IsShowShadow());
  EXPECT_EQ(manager.GetFontInfo(1)->iSize, 18);
  EXPECT_TRUE(manager.GetFontInfo(1)->bBold);

  // The dynamic_cast proves that the callback made the real custom class, not a plain control
  // standing in its place.
  auto* swatch = dynamic_cast<gallery::CSwatchUI*>(manager.FindControl(L"swatch"));
  ASSERT_NE(swatch, nullptr);
  EXPECT_EQ(swatch->color, 0xFFE8453Cu);
  EXPECT_NE(swatch->GetInterface(L"SWATCH"), nullptr);

  // Every kind answers to its class and interface names without regard to case.
  struct Kind {
    const wchar_t* name;
    const wchar_t* className;
    const wchar_t* interfaceName;
  } kinds[] = {{L"btn_hello", L"ButtonUI", L"button"},       {L"btn_fade", L"FadeButtonUI", L"FADEBUTTON"},
               {L"opt_a", L"OptionUI", L"Option"},           {L"edt_name", L"EditUI", L"edit"},
               {L"red_notes", L"RichEditUI", L"RichEdit"},   {L"list_items", L"ListUI", L"list"},
               {L"prg_done", L"ProgressUI", L"progress"},    {L"sld_zoom", L"SliderUI", L"Slider"},
               {L"cnt_busy", L"CountdownUI", L"countdown"},  {L"tab_pages", L"TabLayoutUI", L"tablayout"},
               {L"txt_wrap", L"TextUI", L"Text"},            {L"title", L"LabelUI", L"label"}};
  for (const auto& kind : kinds) {
    CControlUI* control = manager.FindControl(kind.name);
    ASSERT_NE(control, nullptr) << testing::PrintToString(std::wstring(kind.name));
    EXPECT_STREQ(control->GetClass(), kind.className);
    // Both names must give back the control's own address, which is what lets callers cast the
    // result to the concrete class, as done below for the button and the edit.
    EXPECT_EQ(control->GetInterface(kind.interfaceName), control);
    EXPECT_EQ(control->GetInterface(kind.className), control);
  }
  // The Default list gave every Button its images; the element's own attributes come after it.
  auto* close = static_cast<CButtonUI*>(manager.FindControl(L"btn_close")->GetInterface(L"Button"));
  EXPECT_EQ(close->GetNormalImage(), L"btn_normal.png");
  EXPECT_EQ(static_cast<CEditUI*>(manager.FindControl(L"edt_pwd")->GetInterface(L"Edit"))->GetPasswordChar(), L'●');
  // A rich edit gives its lines back ended by CR, as the Windows control does.
  CDuiString notes = manager.FindControl(L"red_notes")->GetText();
  // Find gives an index, or -1 when the text is absent. Together the three checks say that the
  // line is there, that no CR LF pair is left, and that a lone CR stands after some text.
  EXPECT_GE(notes.Find(L"第三行"), 0);
  EXPECT_EQ(notes.Find(L"\r\n"), -1);
  EXPECT_GT(notes.Find(L'\r'), 0);
}

TEST_F(GalleryBuild, FindsControlsByNameAndByPoint) {
  ASSERT_NE(Build(L"gallery.xml"), nullptr);
  // Positions exist only after a layout pass, so this must come before any lookup by point. The
  // rectangle is the skin's own initial size at 100%.
  manager.LayoutRoot(RECT{0, 0, 680, 580});
  CControlUI* hello = manager.FindControl(L"btn_hello");
  ASSERT_NE(hello, nullptr);
  const RECT& rc = hello->GetPos();
  EXPECT_EQ(manager.FindControl(POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2}), hello);
  EXPECT_EQ(manager.FindControl(L"no_such_control"), nullptr);
  // A float child lies over its container; hidden and mouse-disabled controls are not hit.
  CControlUI* box = manager.FindControl(L"float_box");
  POINT inBox{box->GetPos().left + 2, box->GetPos().top + 2};
  EXPECT_EQ(manager.FindControl(inBox), box);
  box->SetMouseEnabled(false);
  // The same point must now give whatever lies beneath the box, or nothing.
  EXPECT_NE(manager.FindControl(inBox), box);
  CControlUI* page1 = manager.FindControl(L"page1");
  EXPECT_FALSE(page1->IsVisible());
  // Lookup by name still reaches a hidden page, unlike lookup by point, but stays within the
  // subtree it is given: the caption does not hold page1.
  EXPECT_EQ(manager.FindSubControlByName(manager.FindControl(L"tab_pages"), L"page1"), page1);
  EXPECT_EQ(manager.FindSubControlByName(manager.FindControl(L"caption"), L"page1"), nullptr);
  // With a null parent the search is not tied to a subtree. The index counts from zero, so 1 asks
  // for the second option, and the class name matches in lower case.
  EXPECT_EQ(manager.FindSubControlByClass(nullptr, L"optionui", 1), manager.FindControl(L"opt_b"));
}

TEST_F(GalleryBuild, ListRowsComeFromATemplate) {
  ASSERT_NE(Build(L"gallery.xml"), nullptr);
  auto* list = static_cast<CListUI*>(manager.FindControl(L"list_items")->GetInterface(L"List"));
  for (int i = 0; i < 3; ++i) {
    // Each row gets a builder of its own but shares the callback and the manager, so rows resolve
    // custom controls and pictures as the window does.
    CDialogBuilder rowBuilder;
    CControlUI* row = rowBuilder.Create(L"listitem.xml", nullptr, &callback, &manager);
    ASSERT_NE(row, nullptr) << rowBuilder.GetLastErrorMessage().GetData();
    ASSERT_TRUE(list->Add(row));
  }
  EXPECT_EQ(list->GetCount(), 3);
  EXPECT_STREQ(list->GetItemAt(2)->GetClass(), L"ListContainerElementUI");
  // Every row is built from the same template and so repeats its control names; searching under
  // one row is what tells them apart.
  EXPECT_NE(manager.FindSubControlByName(list->GetItemAt(1), L"row_text"), nullptr);
}

TEST_F(GalleryBuild, BetweenOneAndTwoTimesTheTwoTimesPictureIsShrunkRatherThanTheOneTimesEnlarged) {
  // 120 / 96 gives 125%, a scale between the two picture sizes.
  ASSERT_NE(Build(L"gallery.xml", 120), nullptr);
  EXPECT_EQ(manager.ResolveImageName(L"panel.png"), L"panel@200.png");
  EXPECT_EQ(manager.ResolveImageName(L"btn_hot.png"), L"btn_hot.png");  // no 2x picture: the 1x one
  // Changing the DPI after the build affects name resolution at once, with no need to build again.
  manager.SetDPI(144);
  EXPECT_EQ(manager.ResolveImageName(L"btn_normal.png"), L"btn_normal@150.png");  // its own scale first
  EXPECT_EQ(manager.ResolveImageName(L"panel.png"), L"panel@200.png");
  manager.SetDPI(96);
  EXPECT_EQ(manager.ResolveImageName(L"panel.png"), L"panel.png");
  // At 288 DPI the skin would not fit the screen, and takes a smaller scale.
  manager.SetScale(300);
  EXPECT_EQ(manager.ResolveImageName(L"panel.png"), L"panel.png");  // nothing drawn for 300%
}

TEST_F(GalleryBuild, PicksTheImageOfTheScaleAndScalesPositions) {
  ASSERT_NE(Build(L"gallery.xml", 144), nullptr);
  // 144 / 96 = 1.5, so the sizes below grow by half: 90 to 135 for the picture, 680 to 1020 and
  // 580 to 870 for the window.
  EXPECT_EQ(manager.GetDPIObj()->GetScale(), 150);
  EXPECT_EQ(manager.ResolveImageName(L"btn_normal.png"), L"btn_normal@150.png");
  EXPECT_EQ(manager.ResolveImageName(L"btn_hot.png"), L"btn_hot.png");
  const TImageInfo* image = manager.GetImage(L"btn_normal.png");
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->nX, 135);
  EXPECT_EQ(manager.GetInitSize().cx, 1020);
  EXPECT_EQ(manager.GetInitSize().cy, 870);
  manager.SetDPI(96);
  // The picture loaded at 150% must not be handed out again once the scale has changed.
  EXPECT_EQ(manager.GetImage(L"btn_normal.png")->nX, 90);
  EXPECT_EQ(manager.GetDPIObj()->ScaleBack(150), 150);
  // A scale object works without a manager: 580 * 1.25 = 725, and scaling back returns exactly
  // 580.
  CDPI dpi;
  dpi.SetDPI(120);
  EXPECT_EQ(dpi.GetScale(), 125);
  EXPECT_EQ(dpi.Scale(580), 725);
  EXPECT_EQ(dpi.ScaleBack(725), 580);
}

TEST_F(GalleryBuild, RegisteredImagesWinOverFilesAndTheFirstRegistrationStays) {
  ASSERT_NE(Build(L"gallery.xml", 144), nullptr);
  // Four bytes per pixel, for 4x4 and 8x8 pictures; the sizes differ so that the two registrations
  // cannot be mistaken for each other.
  std::vector<unsigned char> first(4 * 4 * 4, 0x80), second(8 * 8 * 4, 0x40);
  const TImageInfo* a = manager.AddImage(L"mask@150.png", CRenderEngine::LoadImageFromPixels(first.data(), 4, 4, true));
  const TImageInfo* b = manager.AddImage(L"mask@150.png", CRenderEngine::LoadImageFromPixels(second.data(), 8, 8, true));
  EXPECT_EQ(a, b);
  // The plain name finds the registered @150 picture because the manager runs at 150%.
  EXPECT_EQ(manager.GetImage(L"mask.png"), a);
  EXPECT_TRUE(manager.ImageExists(L"mask.png"));
  EXPECT_FALSE(manager.ImageExists(L"nothing.png"));
  // Shared registrations outlive the window that made them.
  {
    // The inner block destroys this manager before the next one looks the picture up; the last
    // argument of AddImage asks for a shared registration.
    CPaintManagerUI other;
    other.AddImage(L"shared_mask.png", CRenderEngine::LoadImageFromPixels(first.data(), 4, 4, true), true);
  }
  CPaintManagerUI later;
  const TImageInfo* shared = later.GetImage(L"shared_mask.png");
  ASSERT_NE(shared, nullptr);
  EXPECT_EQ(shared->nX, 4);
  // A file name holding ' and = is found as it stands.
  CDialogBuilder odd;
  // This root is not attached to a manager, so the test owns it. It is declared after the manager
  // it was built with and is therefore destroyed first.
  std::unique_ptr<CControlUI> control(odd.Create(L"odd_names.xml", nullptr, nullptr, &later));
  ASSERT_NE(control, nullptr) << odd.GetLastErrorMessage().GetData();
  EXPECT_NE(later.GetImage(control->GetBkImage()), nullptr);
}

TEST_F(GalleryBuild, BrokenLayoutsFailWithAMessage) {
  // Nesting deep enough to exhaust the stack of a recursive parser.
  std::wstring deep = L"<Window><VerticalLayout>";
  // The tags are left unclosed on purpose: the depth limit has to stop the parser before it
  // reaches the end and complains of malformed XML.
  for (int i = 0; i < 200000; ++i) deep += L"<Container>";
  // The first field is a file name or, when it starts with a tag, the layout text itself. The
  // second is a part the message must contain, not the whole of it. In the self-include case the
  // two spellings differ in case, so the cycle check has to ignore case.
  struct Fault {
    std::wstring file;
    const wchar_t* says;
  } faults[] = {
      {L"no_such_layout.xml", L"no such file"},
      {L"fault_malformed.xml", L"malformed XML at line"},
      {L"fault_unknown_tag.xml", L"unknown tag <Blinker name=\"what\">"},
      {L"fault_unknown_attribute.xml", L"unknown attribute \"sparkle\""},
      {L"fault_missing_image.xml", L"image \"not_there.png\""},
      {L"fault_bad_value.xml", L"bad value \"one,two\" for attribute \"padding\""},
      {L"fault_text_in_leaf.xml", L"cannot hold controls"},
      {L"<Window size='oops'><Control/></Window>", L"bad value \"oops\" for attribute \"size\""},
      {L"<Window><Control/><Control/></Window>", L"one root control"},
      {L"<Window/>", L"has no control"},
      {L"", L"no layout named"},
      {L"fault_self_include.xml", L"includes itself (fault_self_include.xml > FAULT_SELF_INCLUDE.xml)"},
      {L"fault_include_cycle_a.xml", L"includes itself (fault_include_cycle_a.xml > fault_include_cycle_b.xml > "},
      {deep, L"nest deeper than 128 levels"},
  };
  for (const auto& fault : faults) {
    // The cut keeps the 200,000-level layout from flooding the output of a failure.
    SCOPED_TRACE(testing::PrintToString(fault.file.substr(0, 80)));
    // A fresh window and builder for each fault, so no message or control carries over from the
    // one before.
    CPaintManagerUI window;
    CDialogBuilder faulty;
    EXPECT_EQ(faulty.Create(fault.file.c_str(), nullptr, &callback, &window), nullptr);
    EXPECT_GE(faulty.GetLastErrorMessage().Find(fault.says), 0) << testing::PrintToString(faulty.GetLastErrorMessage().str());
    // A failed build must not leave controls from the half-read layout findable in the window.
    EXPECT_EQ(window.FindControl(L"b"), nullptr);
  }
}

TEST(ResourceArchive, RefusesWhatIsNotAnArchiveAndReadsAnArchiveFromMemory) {
  const char junk[] = "not a zip at all";
  EXPECT_FALSE(CPaintManagerUI::SetResourceZip(junk, sizeof junk));
  EXPECT_FALSE(CPaintManagerUI::SetResourceZip(nullptr, 0));
  const auto& bytes = gallery::ArchiveBytes();
  // The same bytes open without a password just below, so a password that does not fit is refused
  // rather than ignored.
  EXPECT_FALSE(CPaintManagerUI::SetResourceZip(bytes.data(), static_cast<unsigned>(bytes.size()), L"secret"));
  ASSERT_TRUE(CPaintManagerUI::SetResourceZip(bytes.data(), static_cast<unsigned>(bytes.size())));
  std::vector<unsigned char> file;
  EXPECT_TRUE(CPaintManagerUI::GetResourceFile(L"listitem.xml", file));
  EXPECT_FALSE(file.empty());
  // Skins written on Windows name files with backslashes and any case.
  EXPECT_TRUE(CPaintManagerUI::GetResourceFile(L"\\LISTITEM.xml", file));
  EXPECT_FALSE(CPaintManagerUI::GetResourceFile(L"missing.xml", file));
  // A truncated archive is refused or read as broken, never read past its end.
  std::vector<unsigned char> truncated(bytes.begin(), bytes.begin() + static_cast<long>(bytes.size() / 2));
  // Either outcome passes. A zip keeps its directory at the end, so half a file has normally lost
  // it; if the archive is accepted all the same, reading the layout must fail.
  if (CPaintManagerUI::SetResourceZip(truncated.data(), static_cast<unsigned>(truncated.size()))) {
    EXPECT_FALSE(CPaintManagerUI::GetResourceFile(L"gallery.xml", file));
  }
}

// The archive reader's name buffer is 1 KB; an item named longer is still found whole.
TEST(ResourceArchive, FindsItemsWhoseNamesAreLongerThanTheReadersBuffer) {
  std::ifstream in(std::string(TOOLKIT_TEST_DIR) + "/fixtures/long_item_name.zip", std::ios::binary);
  // The extra parentheses round the first iterator keep this from being parsed as a function
  // declaration.
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(bytes.empty());
  ASSERT_TRUE(CPaintManagerUI::SetResourceZip(bytes.data(), static_cast<unsigned>(bytes.size())));
  std::vector<unsigned char> file;
  // 5 + 1100 + 4 = 1109 characters, well over 1024.
  EXPECT_TRUE(CPaintManagerUI::GetResourceFile((L"skin/" + std::wstring(1100, L'n') + L".xml").c_str(), file));
  EXPECT_EQ(std::string(file.begin(), file.end()), "<Window><Control name=\"long\"/></Window>");
  // 5 + 1018 = 1023 characters, just what a 1 KB buffer holds before its terminator. A reader that
  // compared the cut-off name would wrongly find the item here.
  EXPECT_FALSE(CPaintManagerUI::GetResourceFile((L"skin/" + std::wstring(1018, L'n')).c_str(), file));
  // The long name must not hide the archive's other item.
  EXPECT_TRUE(CPaintManagerUI::GetResourceFile(L"short.xml", file));
}
