// zrocrmenu-host: plays the file manager's part for the context-menu extension on
// Linux, where no file manager loads an in-process COM server. --register has the
// extension register itself and writes each file manager's entry from what the
// extension answers (its item's text and picture, and which items get it); the
// entries run --invoke with the selection, which hands it to the extension exactly
// as a Windows file manager does and lets the extension start the program.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "ExtensionLibrary.h"
#include "FileManagerEntries.h"
#include "HandlerRegistry.h"
#include "platform/codepage.h"
#include "platform/paths.h"

namespace {

constexpr const char* kUsage =
    "usage: zrocrmenu-host --register [LIBRARY]    turn the context-menu item on for this user\n"
    "       zrocrmenu-host --unregister [LIBRARY]  turn it off and remove every entry\n"
    "       zrocrmenu-host --invoke PATH...        choose the item for these files and folders\n";

// Selections to learn which items the extension offers its item to: the extension
// judges a selection by its first item's name alone.
constexpr const wchar_t* kSampleWithoutExtension = L"/zrocrmenu-sample";
constexpr const wchar_t* kSampleWithExtension = L"/zrocrmenu-sample.png";

int Fail(const std::string& message) {
  std::fprintf(stderr, "zrocrmenu-host: %s\n", message.c_str());
  return 1;
}

std::wstring LibraryArgument(int argc, char** argv) {
  if (argc > 2) return Utf8ToWide(std::filesystem::absolute(argv[2]).string());
  return PathJoin(GetProgramFolder(), L"zrocrmenu64.so");
}

int RegisterMenu(const std::wstring& libraryPath) {
  std::wstring error;
  auto library = ExtensionLibrary::Load(libraryPath, &error);
  if (!library) return Fail(WideToUtf8(error));
  if (FAILED(library->Register())) return Fail("the extension could not register itself");
  auto handler = FindRegisteredHandler(kSampleWithoutExtension);
  if (!handler) return Fail("the extension's registration names no context-menu handler");

  const UserFolders folders = CurrentUserFolders();
  const std::string iconPath = MenuIconPath(folders);
  std::filesystem::create_directories(std::filesystem::path(iconPath).parent_path());
  auto plain = library->QueryItem(handler->classId, {kSampleWithoutExtension}, Utf8ToWide(iconPath));
  auto withExtension = library->QueryItem(handler->classId, {kSampleWithExtension}, L"");
  if (!plain && !withExtension) return Fail("the extension offers no menu item");

  MenuEntry entry;
  entry.title = WideToUtf8(plain ? plain->text : withExtension->text);
  entry.iconPath = plain && plain->pictureSaved ? iconPath : "";
  entry.hostPath = WideToUtf8(GetProgramPath());
  entry.withoutExtensionOnly = !withExtension;
  std::string writeError;
  if (!WriteFileManagerEntries(folders, entry, &writeError)) return Fail(writeError);
  return 0;
}

int UnregisterMenu(const std::wstring& libraryPath) {
  RemoveFileManagerEntries(CurrentUserFolders());
  std::wstring error;
  auto library = ExtensionLibrary::Load(libraryPath, &error);
  if (!library) return Fail(WideToUtf8(error));
  library->Unregister();
  return 0;
}

int InvokeMenu(int argc, char** argv) {
  std::vector<std::wstring> selection;
  for (int index = 2; index < argc; ++index)
    selection.push_back(Utf8ToWide(std::filesystem::absolute(argv[index]).string()));
  if (selection.empty()) return Fail("--invoke needs the selected paths");
  auto handler = FindRegisteredHandler(selection.front());
  if (!handler) return Fail("the context-menu item is not registered (run zrocrmenu-host --register)");
  std::wstring error;
  auto library = ExtensionLibrary::Load(handler->libraryPath, &error);
  if (!library) return Fail(WideToUtf8(error));
  HRESULT result = library->InvokeItem(handler->classId, selection);
  if (result == S_FALSE) return Fail("the menu item does not apply to " + WideToUtf8(selection.front()));
  return SUCCEEDED(result) ? 0 : Fail("the menu item failed");
}

}  // namespace

int main(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "--register" && argc <= 3) return RegisterMenu(LibraryArgument(argc, argv));
  if (command == "--unregister" && argc <= 3) return UnregisterMenu(LibraryArgument(argc, argv));
  if (command == "--invoke") return InvokeMenu(argc, argv);
  std::fputs(kUsage, stderr);
  return 2;
}
