/*
 * Loads a small shared library through the Windows module calls and checks handles, exports, paths
 * and error codes. A library is found by its full path or, given a bare name, in the program
 * folder. Failing calls are told apart by the last error, which is set to 0 beforehand where a
 * stale code could pass for the expected one.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "TestSupport.h"
#include "platform/codepage.h"
#include "platform/lasterror.h"
#include "platform/module.h"
#include "platform/paths.h"

namespace {

const std::wstring kModulePath = Utf8ToWide(ZROCR_TEST_MODULE);

TEST(Module, LoadsByFullPathAndFindsExports) {
  HMODULE module = LoadLibraryW(kModulePath.c_str());
  ASSERT_NE(module, nullptr);
  auto answer = reinterpret_cast<int (*)()>(GetProcAddress(module, "TestModuleAnswer"));
  ASSERT_NE(answer, nullptr);
  EXPECT_EQ(answer(), 42);

  // Cleared first, so the code checked below comes from the failed lookup.
  SetLastError(0);
  EXPECT_EQ(GetProcAddress(module, "NotExported"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));

  wchar_t path[MAX_PATH];
  ASSERT_GT(GetModuleFileNameW(module, path, MAX_PATH), 0u);
  EXPECT_EQ(std::filesystem::canonical(WideToUtf8(path)), std::filesystem::canonical(ZROCR_TEST_MODULE));
  // An address inside the library leads back to the same handle that loading gave.
  EXPECT_EQ(GetModuleOfAddress(reinterpret_cast<const void*>(answer)), module);
  EXPECT_TRUE(FreeLibrary(module));
}

TEST(Module, BareNameIsFoundInTheProgramFolder) {
  // The test program lies beside the test module, so its folder is the program folder.
  ASSERT_EQ(GetProgramFolder(), PathFolder(kModulePath));
  HMODULE module = LoadLibraryW(PathFileName(kModulePath).c_str());
  ASSERT_NE(module, nullptr);
  EXPECT_NE(GetProcAddress(module, "TestModuleAnswer"), nullptr);
  FreeLibrary(module);
}

class ModuleErrors : public TempFolderTest {};

TEST_F(ModuleErrors, MissingOrBrokenLibrariesFailWithTheirErrors) {
  SetLastError(0);
  EXPECT_EQ(LoadLibraryW(Path(L"missing.so").c_str()), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
  EXPECT_EQ(LoadLibraryA("no-such-library-anywhere.so"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));

  // The file exists but is no library, which must give another error than a missing one.
  WriteFileBytes(NarrowPath(L"broken.so"), "not a library");
  EXPECT_EQ(LoadLibraryW(Path(L"broken.so").c_str()), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BAD_EXE_FORMAT));
}

TEST(Module, ProgramPathIsTheRunningExecutable) {
  wchar_t path[MAX_PATH];
  DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  EXPECT_EQ(std::wstring(path, length), Utf8ToWide(std::filesystem::read_symlink("/proc/self/exe").string()));
  // kModulePath is an object of the test program itself, so its address belongs to the program's
  // module, the one a null name stands for.
  EXPECT_EQ(GetModuleHandleW(nullptr), GetModuleOfAddress(reinterpret_cast<const void*>(&kModulePath)));

  // Too short a buffer is filled, terminated and reported.
  wchar_t shortBuffer[6] = {};
  SetLastError(0);
  // Size 5 holds 4 characters and the null, and the return value is the full size, not the text
  // length 4.
  EXPECT_EQ(GetModuleFileNameW(nullptr, shortBuffer, 5), 5u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(std::wstring(shortBuffer), std::wstring(path, 4));
  char ansi[MAX_PATH];
  // The lengths agree as long as each character of the path takes one byte in the ANSI code page.
  EXPECT_EQ(GetModuleFileNameA(nullptr, ansi, MAX_PATH), length);
}

}  // namespace
