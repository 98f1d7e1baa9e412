// A second process for the platform tests: echoes its arguments, holds or probes
// a named mutex, sleeps or exits with a given code, as its first argument says.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/codepage.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/sync.h"
#include "platform/time.h"

namespace {

void WriteText(const char* path, const std::string& text) {
  std::ofstream file(path, std::ios::binary);
  file << text;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  std::string mode = argv[1];
  if (mode == "args" && argc >= 3) {
    std::string text;
    for (int i = 3; i < argc; ++i) text += std::string("[") + argv[i] + "]\n";
    WriteText(argv[2], text);
    return 7;
  }
  if (mode == "exit" && argc >= 3) return std::atoi(argv[2]);
  if (mode == "end-self" && argc >= 3) {
    // As a library in the process would: by the process id, not the pseudo handle.
    HANDLE self = OpenProcess(PROCESS_TERMINATE, FALSE, GetCurrentProcessId());
    TerminateProcess(self, static_cast<UINT>(std::atoi(argv[2])));
    return 99;
  }
  if (mode == "sleep") {
    Sleep(30000);
    return 0;
  }
  if (mode == "own-folder" && argc >= 3) {
    HANDLE mark = nullptr;
    WriteText(argv[2], WideToUtf8(CreateOwnedTempFolder(L"owned-test", &mark)));
    Sleep(30000);
    return 0;
  }
  if ((mode == "probe" || mode == "hold") && argc >= 5) {
    SetNamedMutexFolderForTesting(Utf8ToWide(argv[2]));
    HANDLE mutex = CreateMutexW(nullptr, mode == "hold", Utf8ToWide(argv[3]).c_str());
    std::string created = GetLastError() == ERROR_ALREADY_EXISTS ? "exists" : "created";
    if (mode == "hold") {
      WriteText(argv[4], created);
      Sleep(30000);
      return 0;
    }
    DWORD wait = WaitForSingleObject(mutex, 200);
    WriteText(argv[4], created + (wait == WAIT_OBJECT_0 ? " acquired" : wait == WAIT_TIMEOUT ? " timeout" : " failed"));
    return 0;
  }
  return 2;
}
