// Finding a control's element in a skin file, and replacing the file whole.
#include <gtest/gtest.h>

#include "EditedSkin.h"
#include "toolkit-ext/SkinFile.h"

using namespace layout_edit_test;
namespace fs = std::filesystem;

namespace {

// Two buttons share a name. The one marked deep comes first in the text but lies a level further
// down than the one marked later, so a breadth-first search would return the wrong one.
const char kSkin[] = R"(<?xml version="1.0" encoding="utf-8"?>
<Window name="top">
  <VerticalLayout>
    <HorizontalLayout name="row">
      <Button name="twin" id="deep"/>
    </HorizontalLayout>
    <Button name="twin" id="later"/>
    <Label name="标题" id="cjk"/>
  </VerticalLayout>
</Window>
)";

TEST(SkinFile, FindsTheFirstElementInDocumentOrderDepthFirst) {
  TempFolder folder;
  WriteFile(folder.Path() / "skin.xml", kSkin);
  LayoutEdit::SkinFile skin;
  ASSERT_TRUE(skin.Load(L"skin.xml", folder.Path().wstring()));
  struct Case {
    const wchar_t* name;
    const char* id;  // null: no element
  } cases[] = {
      {L"twin", "deep"},  // a child of an earlier element comes before a later sibling
      {L"标题", "cjk"},
      {L"top", nullptr},  // the root element itself is not compared
      {L"", nullptr},
      {L"Twin", nullptr},
  };
  for (const auto& c : cases) {
    TiXmlElement* element = skin.FindControl(c.name);
    if (!c.id) {
      EXPECT_EQ(element, nullptr);
      continue;
    }
    ASSERT_NE(element, nullptr);
    EXPECT_STREQ(element->Attribute("id"), c.id);
  }
}

TEST(SkinFile, SaveReplacesTheFileWholeAndKeepsItsPermissions) {
  TempFolder folder;
  fs::path file = folder.Path() / "skin.xml";
  WriteFile(file, kSkin);
  fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  LayoutEdit::SkinFile skin;
  // The full path goes in as the name here, while the other tests give a bare name and its folder.
  ASSERT_TRUE(skin.Load(file.wstring(), L""));
  // The edit touches the document in memory; the file changes when Save runs.
  skin.FindControl(L"row")->SetAttribute("padding", "1,2");
  ASSERT_TRUE(skin.Save());
  EXPECT_EQ(AttributeOf(file, "row", "padding"), "1,2");
  EXPECT_EQ(AttributeOf(file, "twin", "id"), "deep");
  // Group may read and others may not, which differs from the 0644 a new file gets under the
  // common umask 022, so a replacement that forgot to copy the permissions would show.
  EXPECT_EQ(fs::status(file).permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  // One entry left in the folder means that saving leaves no temporary file beside the skin.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.Path()), fs::directory_iterator()), 1);
}

// VerticalLayout is still open when Window closes. After the failed Load, Save must refuse too, so
// a broken skin is not overwritten.
TEST(SkinFile, MalformedSkinIsNotLoaded) {
  TempFolder folder;
  WriteFile(folder.Path() / "skin.xml", "<Window><VerticalLayout></Window>");
  LayoutEdit::SkinFile skin;
  EXPECT_FALSE(skin.Load(L"skin.xml", folder.Path().wstring()));
  EXPECT_FALSE(skin.Save());
}

}  // namespace
