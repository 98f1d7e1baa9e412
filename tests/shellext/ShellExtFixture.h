// Loads the real zrocrmenu64.so and drives it through its exports, with a private
// registry (its own configuration folder) and a recorder for started programs.
#pragma once

#include <gtest/gtest.h>

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/com.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "platform/shellext.h"

struct ShellExtExports {
  HMODULE module = nullptr;
  DllGetClassObjectFunction getClassObject = nullptr;
  DllCanUnloadNowFunction canUnloadNow = nullptr;
  DllRegisterServerFunction registerServer = nullptr;
  DllUnregisterServerFunction unregisterServer = nullptr;
  DllInstallFunction install = nullptr;
};
// Loads the library at the path (once per path) and looks up its exports.
const ShellExtExports& LoadShellExt(const std::wstring& path);
std::wstring ShellExtLibraryPath();

inline constexpr CLSID kShellExtClassId = {0x874BBBEB, 0xEA82, 0x44BA,
                                           {0x9F, 0x1D, 0x41, 0x18, 0xE9, 0x26, 0xDE, 0xE2}};
inline constexpr const wchar_t* kSettingsKey = L"CLSID\\{874BBBEB-EA82-44BA-9F1D-4118E926DEE2}\\Settings";

// Both interfaces of one extension object, each holding a reference.
struct Extension {
  IContextMenu3* menu = nullptr;
  IShellExtInit* init = nullptr;
  ~Extension() {
    if (menu) menu->Release();
    if (init) init->Release();
  }
};

class ShellExtTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  const ShellExtExports& Library() const { return LoadShellExt(ShellExtLibraryPath()); }
  // The object made through the class factory, initialised with the paths.
  std::unique_ptr<Extension> CreateExtension(const std::vector<std::wstring>& selection);
  void SetText(const wchar_t* name, const std::wstring& text);
  void SetNumber(const wchar_t* name, DWORD number);
  std::optional<std::wstring> QueryText(const std::wstring& key, const wchar_t* name);
  // Every value line of the HKEY_CLASSES_ROOT tree's file.
  int CountClassesRootValues();
  std::vector<ProcessStartRequest> Started();

  std::wstring folder_;
  std::mutex startedMutex_;
  std::vector<ProcessStartRequest> started_;
};
