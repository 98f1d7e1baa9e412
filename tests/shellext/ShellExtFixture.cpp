/*
 * Gives each test a registry of its own and a record of program starts, and reaches the extension
 * only through its exported functions. SetUp creates a temporary folder, makes it the
 * configuration folder and installs the recorder; TearDown takes the process-wide hooks away again
 * and deletes the folder. Tests change settings through the registry calls that the helpers wrap,
 * build extension objects through the class factory and then read the recorded starts. Loaded
 * libraries are shared by all tests in the process, so an object that one test leaks can upset a
 * later test's unload check.
 */
#include "ShellExtFixture.h"

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/codepage.h"
#include "platform/module.h"
#include "platform/osversion.h"
#include "platform/paths.h"

const ShellExtExports& LoadShellExt(const std::wstring& path) {
  // References into a map stay valid when entries are added, so callers may keep the result while
  // another library is loaded. A failed load leaves module null, and the next call for that path
  // tries again.
  static std::map<std::wstring, ShellExtExports> loaded;
  ShellExtExports& exports = loaded[path];
  if (!exports.module) {
    exports.module = LoadLibraryW(path.c_str());
    EXPECT_NE(exports.module, nullptr) << WideToUtf8(path);
    auto find = [&](const char* name) { return GetProcAddress(exports.module, name); };
    exports.getClassObject = reinterpret_cast<DllGetClassObjectFunction>(find("DllGetClassObject"));
    exports.canUnloadNow = reinterpret_cast<DllCanUnloadNowFunction>(find("DllCanUnloadNow"));
    exports.registerServer = reinterpret_cast<DllRegisterServerFunction>(find("DllRegisterServer"));
    exports.unregisterServer = reinterpret_cast<DllUnregisterServerFunction>(find("DllUnregisterServer"));
    exports.install = reinterpret_cast<DllInstallFunction>(find("DllInstall"));
  }
  return exports;
}

std::wstring ShellExtLibraryPath() { return Utf8ToWide(ZROCR_PROGRAM_DIR "/zrocrmenu64.so"); }

// The configuration folder must be set before the first registry access of the test. The recorder
// captures this fixture, so it must be removed before the fixture is destroyed.
void ShellExtTest::SetUp() {
  folder_ = CreateUniqueTempFolder(L"shellext-test");
  ASSERT_FALSE(folder_.empty());
  setenv("XDG_CONFIG_HOME", WideToUtf8(folder_).c_str(), 1);
  SetProcessStartRecorderForTesting([this](const ProcessStartRequest& request) {
    // The lock pairs with the one in Started, so a start recorded on another thread cannot disturb
    // a copy being made.
    std::lock_guard<std::mutex> lock(startedMutex_);
    started_.push_back(request);
    return true;
  });
  ASSERT_NE(Library().getClassObject, nullptr);
}

void ShellExtTest::TearDown() {
  SetProcessStartRecorderForTesting({});
  SetRegistryFaultHookForTesting({});
  SetReportedVersionForTesting(0, 0);
  DeleteFolderTree(folder_);
}

// When the factory or the object cannot be made, the expectation fails and the result comes back
// with null pointers, which the destructor of Extension skips.
std::unique_ptr<Extension> ShellExtTest::CreateExtension(const std::vector<std::wstring>& selection) {
  auto extension = std::make_unique<Extension>();
  IClassFactory* factory = nullptr;
  EXPECT_EQ(Library().getClassObject(kShellExtClassId, IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK);
  if (!factory) return extension;
  EXPECT_EQ(factory->CreateInstance(nullptr, IID_IContextMenu3, reinterpret_cast<void**>(&extension->menu)), S_OK);
  factory->Release();
  if (!extension->menu) return extension;
  // Asking the same object for its second interface adds a reference, so menu and init are each
  // released once.
  EXPECT_EQ(extension->menu->QueryInterface(IID_IShellExtInit, reinterpret_cast<void**>(&extension->init)), S_OK);
  IDataObject* data = CreateFileListDataObject(selection);
  EXPECT_EQ(extension->init->Initialize(nullptr, data, nullptr), S_OK);
  // The test gives up its reference at once; the extension has to manage with what it took during
  // Initialize.
  data->Release();
  return extension;
}

void ShellExtTest::SetText(const wchar_t* name, const std::wstring& text) {
  HKEY key = nullptr;
  // This opens the settings key or creates it when absent, so a setting can be written even
  // without registration.
  ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, kSettingsKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  // The size is in bytes and includes the terminator: a text of two characters is passed as 6.
  RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                 static_cast<DWORD>((text.size() + 1) * 2));
  RegCloseKey(key);
}

void ShellExtTest::SetNumber(const wchar_t* name, DWORD number) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, kSettingsKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof(number));
  RegCloseKey(key);
}

// A null name reads the default value. A value of another type counts as missing, and so does a
// text too long for the 1024-character buffer, since the query then fails.
std::optional<std::wstring> ShellExtTest::QueryText(const std::wstring& keyName, const wchar_t* name) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CLASSES_ROOT, keyName.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return std::nullopt;
  wchar_t buffer[1024] = {};
  DWORD size = sizeof(buffer), type = 0;
  LSTATUS status = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
  RegCloseKey(key);
  if (status != ERROR_SUCCESS || type != REG_SZ) return std::nullopt;
  return std::wstring(buffer);
}

// Lines that start with [ name keys and blank lines separate them; each other line counts as one
// value. A file that does not exist yields 0, the same as a tree without values.
int ShellExtTest::CountClassesRootValues() {
  std::ifstream file(WideToUtf8(PathJoin(folder_, L"zrocr-registry/HKEY_CLASSES_ROOT.reg")));
  int values = 0;
  std::string line;
  while (std::getline(file, line))
    if (!line.empty() && line[0] != '[') ++values;
  return values;
}

// The caller gets a copy, so a list fetched earlier does not grow with later starts.
std::vector<ProcessStartRequest> ShellExtTest::Started() {
  std::lock_guard<std::mutex> lock(startedMutex_);
  return started_;
}
