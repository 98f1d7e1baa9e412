// zrocrmenu-host: plays the file manager's part for the context-menu extension on
// Linux, where no file manager loads an in-process COM server. --register has the
// extension register itself and writes each file manager's entry from what the
// extension answers (its item's text and picture, and which items get it); the
// entries run --invoke with the selection, which hands it to the extension exactly
// as a Windows file manager does and lets the extension start the program.
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "CreatedRecord.h"
#include "EntryFiles.h"
#include "ExtensionLibrary.h"
#include "FileManagerEntries.h"
#include "HandlerRegistry.h"
#include "ThunarActions.h"
#include "platform/codepage.h"
#include "platform/dialogs.h"
#include "platform/paths.h"
#include "platform/registry.h"

namespace {

constexpr const char* kUsage =
    "usage: zrocrmenu-host --register [LIBRARY]    turn the context-menu item on for this user\n"
    "       zrocrmenu-host --unregister [LIBRARY]  turn it off and remove every entry\n"
    "       zrocrmenu-host --invoke PATH...        choose the item for these files and folders\n";

// Selections to learn which items the extension offers its item to: the extension
// judges a selection by its first item's name alone.
constexpr const wchar_t* kSampleWithoutExtension = L"/zrocrmenu-sample";
constexpr const wchar_t* kSampleWithExtension = L"/zrocrmenu-sample.png";

constexpr const char* kNothingChanged = "; the context-menu item was not registered and no file was changed";
constexpr const char* kNotUnregistered = "; the context-menu item was not unregistered and no file was changed";

int Fail(const std::string& message) {
  std::fprintf(stderr, "zrocrmenu-host: %s\n", message.c_str());
  return 1;
}

std::wstring LibraryArgument(int argc, char** argv) {
  if (argc > 2) return Utf8ToWide(std::filesystem::absolute(argv[2]).string());
  return PathJoin(GetProgramFolder(), L"zrocrmenu64.so");
}

// Registers the extension and writes every entry from its answers, with the record
// of what that made; the cause when something cannot be done.
std::string RegisterWithEntries(const ExtensionLibrary& library, const UserFolders& folders,
                                const std::string& thunarActions, const RegistryBefore& registryBefore) {
  if (FAILED(library.Register())) return "the extension could not register itself";
  auto handler = FindRegisteredHandler(kSampleWithoutExtension);
  if (!handler) return "the extension's registration names no context-menu handler";

  const std::wstring picture = CreateUniqueTempFile(L"zrocrmenu-picture", L".png");
  auto plain = library.QueryItem(handler->classId, {kSampleWithoutExtension}, picture);
  auto withExtension = library.QueryItem(handler->classId, {kSampleWithExtension}, L"");
  std::optional<std::string> png;
  if (plain && plain->pictureSaved) png = ReadEntryFile(WideToUtf8(picture));
  if (!picture.empty()) DeleteFileW(picture.c_str());
  if (!plain && !withExtension) return "the extension offers no menu item";

  MenuEntry entry;
  entry.title = WideToUtf8(plain ? plain->text : withExtension->text);
  entry.picture = png.value_or("");
  entry.iconPath = entry.picture.empty() ? "" : MenuIconPath(folders);
  entry.hostPath = WideToUtf8(GetProgramPath());
  entry.withoutExtensionOnly = !withExtension;
  EntryFileChanges changes;
  CreatedRecord made = RegistryMadeSince(registryBefore);
  std::string error;
  if (!PlanFileManagerEntries(folders, entry, thunarActions, &changes, &made, &error)) return error;
  // The record goes with the entries, and names the folders made for both.
  const std::string recordFile = CreatedRecordFile(folders);
  for (const std::string& folder : changes.FoldersToMake()) made.folders.insert(folder);
  for (const std::string& folder : MissingFolders(recordFile)) made.folders.insert(folder);
  made.Add(ReadCreatedRecord(recordFile));
  changes.Write(recordFile, CreatedRecordText(made), false);
  if (!changes.Apply(&error)) return error;
  return {};
}

int RegisterMenu(const std::wstring& libraryPath) {
  std::wstring error;
  auto library = ExtensionLibrary::Load(libraryPath, &error);
  if (!library) return Fail(WideToUtf8(error));
  const UserFolders folders = CurrentUserFolders();
  // Read before anything is written: a file that cannot be added to stops the
  // registration while everything is still as it was.
  std::string failure;
  const std::optional<std::string> thunarActions = ThunarActionsNow(folders, &failure);
  if (!thunarActions) return Fail(failure + kNothingChanged);

  const std::optional<RegisteredHandler> before = FindRegisteredHandler(kSampleWithoutExtension);
  const RegistryBefore registryBefore = LookAtRegistry();
  failure = RegisterWithEntries(*library, folders, *thunarActions, registryBefore);
  if (failure.empty()) return 0;
  // The registration as it was: none, or the one of the library registered before,
  // and no key, file or folder that this attempt made.
  if (!before) {
    library->Unregister();
  } else if (before->libraryPath != libraryPath) {
    auto earlier = ExtensionLibrary::Load(before->libraryPath, &error);
    if (earlier) earlier->Register();
  }
  TakeAway(RegistryMadeSince(registryBefore));
  return Fail(failure + kNothingChanged);
}

// All or nothing, as registering is: every entry goes and then the registration, or
// everything stays as it was.
int UnregisterMenu(const std::wstring& libraryPath) {
  std::wstring loadError;
  auto library = ExtensionLibrary::Load(libraryPath, &loadError);
  if (!library) return Fail(WideToUtf8(loadError) + kNotUnregistered);
  const UserFolders folders = CurrentUserFolders();
  const std::string recordFile = CreatedRecordFile(folders);
  const CreatedRecord made = ReadCreatedRecord(recordFile);
  EntryFileChanges changes;
  PlanFileManagerEntryRemoval(folders, made, &changes);
  changes.Remove(recordFile);
  std::string error;
  if (!changes.Apply(&error)) return Fail(error + kNotUnregistered);
  library->Unregister();
  if (AnyHandlerRegistered()) {
    changes.Undo();
    return Fail("cannot remove the registration from " + RegistryTreeFile(HKEY_CLASSES_ROOT) + kNotUnregistered);
  }
  TakeAway(made);
  return 0;
}

// A file manager whose entry cannot tell what the extension takes (a folder named
// like "扫描件.2024" looks like one with an extension) offers the item anyway: the
// person who chose it is told in a window, which items it works on.
int Refused(const ExtensionLibrary& library, const RegisteredHandler& handler, const std::wstring& firstItem) {
  auto plain = library.QueryItem(handler.classId, {kSampleWithoutExtension}, L"");
  const std::wstring title = plain ? plain->text : std::wstring(L"zrocrmenu64");
  const std::wstring name = Utf8ToWide(std::filesystem::path(WideToUtf8(firstItem)).filename().string());
  std::wstring message = L"\u201c" + title + L"\u201d不适用于\u201c" + name + L"\u201d，未启动任何程序。";
  const size_t dot = name.rfind(L'.');
  if (dot != std::wstring::npos && !library.QueryItem(handler.classId, {kSampleWithExtension}, L""))
    message = L"\u201c" + title + L"\u201d只适用于文件夹和名称不带扩展名的文件。所选的第一项\u201c" + name +
              L"\u201d以\u201c" + name.substr(dot) + L"\u201d结尾，会被当作扩展名，因此未启动任何程序。";
  const int code = Fail(WideToUtf8(message));
  MessageBoxW(nullptr, message.c_str(), title.c_str(), MB_OK | MB_ICONINFORMATION);
  return code;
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
  if (result == S_FALSE) return Refused(*library, *handler, selection.front());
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
