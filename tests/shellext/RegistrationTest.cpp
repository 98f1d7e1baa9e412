// Self-registration and the class objects, through the library's exports.
#include <filesystem>

#include "ShellExtFixture.h"
#include "platform/codepage.h"
#include "platform/paths.h"

namespace {

// The keys are relative to HKEY_CLASSES_ROOT. The braced text must stay the same id as the binary
// kShellExtClassId: its last eight bytes, 9F 1D 41 18 E9 26 DE E2, are written here as
// 9F1D-4118E926DEE2.
constexpr const wchar_t* kClassKey = L"CLSID\\{874BBBEB-EA82-44BA-9F1D-4118E926DEE2}";
constexpr const wchar_t* kServerKey = L"CLSID\\{874BBBEB-EA82-44BA-9F1D-4118E926DEE2}\\InprocServer32";
// The shell reads handlers under * for files and under Directory for folders, so the item needs an
// entry in both places.
constexpr const wchar_t* kFileHandlerKey = L"*\\shellex\\ContextMenuHandlers\\zrocrmenu64";
constexpr const wchar_t* kFolderHandlerKey = L"Directory\\shellex\\ContextMenuHandlers\\zrocrmenu64";
constexpr const wchar_t* kClassIdText = L"{874BBBEB-EA82-44BA-9F1D-4118E926DEE2}";

// A missing key, a missing value and a value of another type all give nullopt, which equals no
// number, so a plain comparison with the expected number fails for each of them.
std::optional<DWORD> QueryNumber(const wchar_t* keyName, const wchar_t* name) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CLASSES_ROOT, keyName, 0, KEY_READ, &key) != ERROR_SUCCESS) return std::nullopt;
  DWORD value = 0, size = sizeof(value), type = 0;
  LSTATUS status = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
  RegCloseKey(key);
  if (status != ERROR_SUCCESS || type != REG_DWORD) return std::nullopt;
  return value;
}

bool KeyExists(const wchar_t* keyName) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CLASSES_ROOT, keyName, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

class RegistrationTest : public ShellExtTest {
 protected:
  // Every value of the table for the library at modulePath.
  void ExpectTable(const std::wstring& modulePath) {
    struct Text {
      const wchar_t* key;
      const wchar_t* name;
      std::wstring data;
    } texts[] = {
        {kClassKey, nullptr, L"zrocrmenu64"},
        {kServerKey, nullptr, modulePath},
        {kServerKey, L"ThreadingModel", L"Apartment"},
        {kSettingsKey, L"Title", L"启动VelmoraOCR文字识别"},
        {kSettingsKey, L"Path", PathJoin(PathFolder(modulePath), L"ZROCR")},
        {kSettingsKey, L"Custom", L""},
        {kFileHandlerKey, nullptr, kClassIdText},
        {kFolderHandlerKey, nullptr, kClassIdText},
    };
    for (const Text& text : texts)
      EXPECT_EQ(QueryText(text.key, text.name).value_or(L"<missing>"), text.data)
          << WideToUtf8(text.key) << " " << (text.name ? WideToUtf8(text.name) : "(default)");
    EXPECT_EQ(QueryNumber(kSettingsKey, L"ShowIcon"), 1u);
    EXPECT_EQ(QueryNumber(kSettingsKey, L"Dynamic"), 1u);
    EXPECT_EQ(QueryNumber(kSettingsKey, L"Maxtext"), 25u);
    // Eight texts and three numbers make 11. The count catches additional values that the lookups
    // above would not notice, so a new entry in the table must raise it too.
    EXPECT_EQ(CountClassesRootValues(), 11);
  }
};

TEST_F(RegistrationTest, RegisteringTwiceLeavesExactlyTheElevenValues) {
  ASSERT_EQ(Library().registerServer(), S_OK);
  ASSERT_EQ(Library().registerServer(), S_OK);
  ExpectTable(ShellExtLibraryPath());
}

// The server path and the program path follow the library wherever it lies.
TEST_F(RegistrationTest, PathsFollowTheInstalledLibrary) {
  // The folder name has a space and characters outside ASCII, so the stored paths must survive
  // both. Loading by the new path gives a library of its own, which has to find its own location
  // instead of the build folder's.
  std::wstring installed = PathJoin(folder_, L"程序 files/zrocrmenu64.so");
  CreateFolderTree(PathFolder(installed));
  std::filesystem::copy_file(WideToUtf8(ShellExtLibraryPath()), WideToUtf8(installed));
  ASSERT_EQ(LoadShellExt(installed).registerServer(), S_OK);
  ExpectTable(installed);
}

TEST_F(RegistrationTest, UnregistrationRemovesEveryKeyOfTheTable) {
  // Keys that are not there do not make unregistration fail.
  EXPECT_EQ(Library().unregisterServer(), S_OK) << "nothing registered yet";
  ASSERT_EQ(Library().registerServer(), S_OK);
  ASSERT_EQ(Library().unregisterServer(), S_OK);
  // Keys are checked one by one because a key left without values would not show in the count
  // below.
  for (const wchar_t* key : {kClassKey, kServerKey, kSettingsKey, kFileHandlerKey, kFolderHandlerKey})
    EXPECT_FALSE(KeyExists(key)) << WideToUtf8(key);
  EXPECT_EQ(CountClassesRootValues(), 0);
}

TEST_F(RegistrationTest, AFailedKeyOrValueFailsRegistrationAndKeepsWhatWasWritten) {
  for (const wchar_t* operation : {L"create", L"set"}) {
    SCOPED_TRACE(WideToUtf8(operation));
    // The hook refuses one kind of operation, and only on paths that contain Settings.
    // Registration writes the server key before the settings and the folder handler after them, so
    // the failure falls in the middle of the table.
    SetRegistryFaultHookForTesting([operation](const std::wstring& done, const std::wstring& path) -> LONG {
      return done == operation && path.find(L"Settings") != std::wstring::npos ? ERROR_ACCESS_DENIED : ERROR_SUCCESS;
    });
    EXPECT_EQ(Library().registerServer(), E_FAIL);
    // The hook is taken away before the checks, so that they read the registry undisturbed.
    SetRegistryFaultHookForTesting({});
    EXPECT_EQ(QueryText(kServerKey, L"ThreadingModel"), L"Apartment") << "entries before the failure stay";
    EXPECT_FALSE(KeyExists(kFolderHandlerKey)) << "entries after the failure are not written";
  }
}

TEST_F(RegistrationTest, ClassObjectOnlyForOurClassAndItsInterfaces) {
  // The pointer starts out as something other than null, so the null checks prove that a refused
  // call clears it.
  void* object = &object;
  EXPECT_EQ(Library().getClassObject(IID_IContextMenu, IID_IClassFactory, &object), CLASS_E_CLASSNOTAVAILABLE);
  EXPECT_EQ(object, nullptr);
  object = &object;
  EXPECT_EQ(Library().getClassObject(kShellExtClassId, IID_IDataObject, &object), E_NOINTERFACE);
  EXPECT_EQ(object, nullptr);
  EXPECT_EQ(Library().canUnloadNow(), S_OK) << "a factory nobody holds is gone";
  EXPECT_EQ(Library().install(TRUE, L""), S_OK);
  EXPECT_EQ(Library().install(FALSE, L""), E_NOTIMPL);
}

TEST_F(RegistrationTest, LiveFactoriesAndObjectsKeepTheLibraryLoaded) {
  IClassFactory* factory = nullptr;
  ASSERT_EQ(Library().getClassObject(kShellExtClassId, IID_IUnknown, reinterpret_cast<void**>(&factory)), S_OK);
  EXPECT_EQ(Library().canUnloadNow(), S_FALSE);

  // Any outer object is refused before it is used.
  void* object = &object;
  // The factory serves as a handy non-null outer object.
  EXPECT_EQ(factory->CreateInstance(reinterpret_cast<IUnknown*>(factory), IID_IUnknown, &object),
            CLASS_E_NOAGGREGATION);
  EXPECT_EQ(object, nullptr);
  EXPECT_EQ(factory->CreateInstance(nullptr, IID_IClassFactory, &object), E_NOINTERFACE);
  // No matching unlock follows, yet the last check expects the library to be free, so a lock does
  // not count towards what canUnloadNow reports.
  EXPECT_EQ(factory->LockServer(TRUE), S_OK);

  IShellExtInit* init = nullptr;
  ASSERT_EQ(factory->CreateInstance(nullptr, IID_IShellExtInit, reinterpret_cast<void**>(&init)), S_OK);
  // Zero shows that the created object holds no reference to its factory; from here on the object
  // alone keeps the library loaded.
  EXPECT_EQ(factory->Release(), 0u);
  EXPECT_EQ(Library().canUnloadNow(), S_FALSE) << "the extension object is alive";

  // One identity: IUnknown is the IShellExtInit part; the menu interfaces share one part.
  void* unknown = nullptr;
  void* menus[3] = {};
  ASSERT_EQ(init->QueryInterface(IID_IUnknown, &unknown), S_OK);
  EXPECT_EQ(unknown, static_cast<void*>(init));
  const IID* menuIds[] = {&IID_IContextMenu, &IID_IContextMenu2, &IID_IContextMenu3};
  for (int i = 0; i < 3; ++i) ASSERT_EQ(init->QueryInterface(*menuIds[i], &menus[i]), S_OK);
  EXPECT_EQ(menus[0], menus[1]);
  EXPECT_EQ(menus[1], menus[2]);
  object = &object;
  EXPECT_EQ(init->QueryInterface(IID_IDataObject, &object), E_NOINTERFACE);
  EXPECT_EQ(object, nullptr);
  // The object has five references at this point: one from its creation, one from the IUnknown
  // query and three from the menu queries. Four go here and on the next line, so the final Release
  // returns 0 only if all interfaces share one count.
  for (void* menu : menus) static_cast<IContextMenu*>(menu)->Release();
  static_cast<IUnknown*>(unknown)->Release();
  EXPECT_EQ(init->Release(), 0u);
  EXPECT_EQ(Library().canUnloadNow(), S_OK);
}

}  // namespace
