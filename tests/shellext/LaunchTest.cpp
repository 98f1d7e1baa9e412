// Choosing the item starts the program from the settings with the selected items,
// as argument vectors that no item can reshape.
#include "ShellExtFixture.h"
#include "platform/codepage.h"
#include "platform/menu.h"
#include "platform/osversion.h"
#include "platform/paths.h"
#include "platform/window.h"

namespace {

class LaunchTest : public ShellExtTest {
 protected:
  // The base set-up goes first because it points the registry at the test's own folder;
  // registering before it would write somewhere else. The Path value that registration stores is
  // the program beside the library, so program_ is what a launch must name until a test changes
  // that value.
  void SetUp() override {
    ShellExtTest::SetUp();
    ASSERT_EQ(Library().registerServer(), S_OK);
    program_ = PathJoin(PathFolder(ShellExtLibraryPath()), L"ZROCR");
  }
  // Initialise, show the menu, choose the item.
  HRESULT Choose(const std::vector<std::wstring>& selection, UINT_PTR verb = 0) {
    auto extension = CreateExtension(selection);
    HMENU menu = CreatePopupMenu();
    extension->menu->QueryContextMenu(menu, 0, 1, 10, CMF_NORMAL);
    // The menu is gone before the command runs, so the launch can rest only on what the extension
    // object itself kept.
    DestroyMenu(menu);
    CMINVOKECOMMANDINFO info;
    info.lpVerb = reinterpret_cast<LPCSTR>(verb);
    info.nShow = SW_SHOWNORMAL;
    return extension->menu->InvokeCommand(&info);
  }
  // Each name holds a space and its own number, so a split argument or two swapped items show up
  // in a comparison.
  static std::vector<std::wstring> Folders(int count) {
    std::vector<std::wstring> folders;
    for (int i = 0; i < count; ++i) folders.push_back(L"/data/folder " + std::to_wstring(i));
    return folders;
  }
  std::wstring program_;
};

TEST_F(LaunchTest, EveryItemArrivesAsOneArgumentExactlyAsSelected) {
  // Each item would break under careless joining: the trailing backslash could escape a closing
  // quote, and the item with two quotes could fall apart into a second argument, --option.
  // Comparing whole vectors catches splits, merges and changed characters alike.
  const std::vector<std::wstring> selection = {
      L"/data/Scans",
      L"/data/with space/图片",
      L"/data/quote\"inside",
      L"/data/trailing\\",
      L"/data/evil\" \"--option",
      L"/data/tab\there",
  };
  ASSERT_EQ(Choose(selection), S_OK);
  auto started = Started();
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(started[0].program, program_);
  EXPECT_EQ(started[0].arguments, selection);
}

TEST_F(LaunchTest, CustomArgumentsStandBetweenTheProgramAndTheItems) {
  // Registration leaves Custom empty. This text is split at its space, so one item arrives as the
  // third argument.
  SetText(L"Custom", L"--mode batch");
  ASSERT_EQ(Choose({L"/data/Scans"}), S_OK);
  auto started = Started();
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(started[0].arguments, (std::vector<std::wstring>{L"--mode", L"batch", L"/data/Scans"}));
}

TEST_F(LaunchTest, ItemsGoInBatchesByTheSystemVersion) {
  struct Case {
    DWORD major, minor;
    std::vector<size_t> batches;
  } cases[] = {
      {5, 2, {100, 100, 50}},
      {10, 0, {100, 100, 50}},
      {5, 1, std::vector<size_t>(62, 4)},
  };
  // 62 batches of 4 make 248 items, and this last batch of 2 completes the 250.
  cases[2].batches.push_back(2);
  const std::vector<std::wstring> selection = Folders(250);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.major) + "." + std::to_string(c.minor));
    SetReportedVersionForTesting(c.major, c.minor);
    // The recorder keeps adding to one list for the whole test, so each case looks only past the
    // starts already there: 0 for the first, 3 for the second and 6 for the third.
    size_t before = Started().size();
    ASSERT_EQ(Choose(selection), S_OK);
    auto started = Started();
    ASSERT_EQ(started.size() - before, c.batches.size());
    std::vector<std::wstring> all;
    for (size_t i = 0; i < c.batches.size(); ++i) {
      const auto& batch = started[before + i];
      EXPECT_EQ(batch.program, program_);
      EXPECT_EQ(batch.arguments.size(), c.batches[i]) << "batch " << i;
      all.insert(all.end(), batch.arguments.begin(), batch.arguments.end());
    }
    EXPECT_EQ(all, selection) << "every item once, in selection order";
  }
}

// The same loaded library serves both launches and is not registered again in between, so a path
// remembered from the first launch would fail the second check.
TEST_F(LaunchTest, ThePathIsReadAtEachLaunch) {
  ASSERT_EQ(Choose({L"/data/a"}), S_OK);
  SetText(L"Path", L"/opt/other program/ZROCR");
  ASSERT_EQ(Choose({L"/data/b"}), S_OK);
  auto started = Started();
  ASSERT_EQ(started.size(), 2u);
  EXPECT_EQ(started[0].program, program_);
  EXPECT_EQ(started[1].program, L"/opt/other program/ZROCR");
}

TEST_F(LaunchTest, NothingStartsOnFailureOrForAnotherVerb) {
  // Each preparation runs after a fresh registration and before the item is chosen, so a case
  // differs from a working launch in one thing only.
  struct Case {
    const char* name;
    std::function<void()> prepare;
    UINT_PTR verb;
    HRESULT result;
  } cases[] = {
      {"command offset 1", [] {}, 1, E_INVALIDARG},
      {"text verb", [] {}, reinterpret_cast<UINT_PTR>("open"), E_INVALIDARG},
      {"no Path value",
       [] {
         HKEY key = nullptr;
         RegOpenKeyExW(HKEY_CLASSES_ROOT, kSettingsKey, 0, KEY_WRITE, &key);
         // Only the value goes; the settings key and its other values stay, which keeps this case
         // apart from the one without settings.
         RegDeleteValueW(key, L"Path");
         RegCloseKey(key);
       },
       0, E_FAIL},
      {"no settings", [this] { Library().unregisterServer(); }, 0, E_FAIL},
      {"a program path that cannot be quoted",
       [this] { SetText(L"Path", L"/opt/a\"b/ZROCR"); }, 0, E_FAIL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Registering again restores what the case before removed or overwrote.
    ASSERT_EQ(Library().registerServer(), S_OK);
    c.prepare();
    EXPECT_EQ(Choose({L"/data/Scans"}, c.verb), c.result);
    EXPECT_TRUE(Started().empty());
  }
  auto extension = CreateExtension({L"/data/Scans"});
  EXPECT_EQ(extension->menu->InvokeCommand(nullptr), E_INVALIDARG);
}

// Without QueryContextMenu there is no command to run. The call still answers S_OK, so the
// recorder is what proves that nothing started.
TEST_F(LaunchTest, ChoosingBeforeTheMenuWasBuiltStartsNothing) {
  auto extension = CreateExtension({L"/data/Scans"});
  CMINVOKECOMMANDINFO info;
  EXPECT_EQ(extension->menu->InvokeCommand(&info), S_OK);
  EXPECT_TRUE(Started().empty());
}

TEST_F(LaunchTest, ASelectionWithoutItemsIsRefused) {
  IClassFactory* factory = nullptr;
  ASSERT_EQ(Library().getClassObject(kShellExtClassId, IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK);
  IShellExtInit* init = nullptr;
  ASSERT_EQ(factory->CreateInstance(nullptr, IID_IShellExtInit, reinterpret_cast<void**>(&init)), S_OK);
  factory->Release();
  // An object with an empty list is an error, while a null object is accepted.
  IDataObject* empty = CreateFileListDataObject({});
  EXPECT_EQ(init->Initialize(nullptr, empty, nullptr), E_INVALIDARG);
  EXPECT_EQ(init->Initialize(nullptr, nullptr, nullptr), S_OK) << "no data object: nothing to take";
  empty->Release();
  init->Release();
  // This holds only when every reference taken above has been given back.
  EXPECT_EQ(Library().canUnloadNow(), S_OK);
}

}  // namespace
