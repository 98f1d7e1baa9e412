// Starting the program from the menu item.
#include "CShellExt.h"
#include "LaunchCommandLines.h"
#include "SettingsValues.h"
#include "platform/handle.h"
#include "platform/lasterror.h"
#include "platform/process.h"
#include "platform/shell.h"

namespace {

constexpr size_t kCustomCharacters = 130;
constexpr size_t kItemsPerLine = 100;
// Systems before 5.2 take far shorter command lines.
constexpr size_t kItemsPerLineBefore52 = 4;

void StartElevated(const std::wstring& program, const std::wstring& arguments, int showCommand) {
  HRESULT initialised = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  ShellExecuteW(nullptr, L"runas", program.c_str(), arguments.c_str(), nullptr, showCommand);
  // Every successful initialisation, S_FALSE included, is balanced.
  if (SUCCEEDED(initialised)) CoUninitialize();
}

void StartBatch(const std::wstring& program, const std::wstring& arguments, int showCommand) {
  std::wstring commandLine = L"\"" + program + L"\"" + arguments;
  STARTUPINFOW startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = static_cast<WORD>(showCommand);
  PROCESS_INFORMATION process;
  if (CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                     &process)) {
    CloseHandle(process.hProcess);
    return;
  }
  if (GetLastError() == ERROR_ELEVATION_REQUIRED) StartElevated(program, arguments, showCommand);
  // Any other failure skips this batch; the next one may still start.
}

}  // namespace

HRESULT CShellExt::LaunchMainProgram(int showCommand) {
  HKEY key = OpenSettingsKey();
  if (!key) return E_FAIL;
  // The program is read whole: a cut path would name another file.
  std::optional<std::wstring> program = ReadWholeTextSetting(key, L"Path");
  std::optional<std::wstring> custom = ReadTextSetting(key, L"Custom", kCustomCharacters);
  RegCloseKey(key);
  // A program name cannot hold a quote: the command line could not say where it ends.
  if (!program || program->find(L'"') != std::wstring::npos) return E_FAIL;

  std::wstring prefixArguments = custom ? L" " + *custom : L"";
  size_t batchSize = osVersion_ < 0x502 ? kItemsPerLineBefore52 : kItemsPerLine;
  for (const std::wstring& items : BatchItemArguments(SelectedItems(), batchSize))
    StartBatch(*program, prefixArguments + items, showCommand);
  return S_OK;
}
