/*
 * Checks that Windows variable names such as TEMP and APPDATA resolve to Linux settings, and that
 * the command line can be split back into words. ScopedEnvironment holds the changes made for the
 * first test, where TEMP and APPDATA are unset so that TMPDIR and XDG_CONFIG_HOME supply the
 * values.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "TestSupport.h"
#include "platform/environment.h"
#include "platform/process.h"

namespace {

TEST(Environment, WindowsFolderNamesStandForTheirLinuxPlaces) {
  ScopedEnvironment environment;
  environment.Set("TMPDIR", "/var/tmp/x");
  environment.Unset("TEMP");
  environment.Set("XDG_CONFIG_HOME", "/home/u/.config");
  environment.Unset("APPDATA");
  environment.Unset("ZROCR_NAME");
  ASSERT_TRUE(SetEnvironmentVariableW(L"ZROCR_NAME", L"\u4E2D"));

  wchar_t buffer[128];
  DWORD needed = ExpandEnvironmentStringsW(L"%TEMP%\\ZROCR\\%ZROCR_NAME%\\%UNKNOWN%\\100%", buffer, 128);
  EXPECT_STREQ(buffer, L"/var/tmp/x\\ZROCR\\\u4E2D\\%UNKNOWN%\\100%");
  EXPECT_EQ(needed, wcslen(buffer) + 1);
  // The path has 15 characters, so the required size is 16 with the terminator.
  EXPECT_EQ(ExpandEnvironmentStringsW(L"%APPDATA%", buffer, 2), 16u) << "too small: the size, nothing written past";

  EXPECT_EQ(GetEnvironmentVariableW(L"appdata", buffer, 128), 15u);
  EXPECT_STREQ(buffer, L"/home/u/.config");
  // On success the return value leaves out the terminator, but for a short buffer it is the size
  // needed including it: 2 for one character.
  EXPECT_EQ(GetEnvironmentVariableW(L"ZROCR_NAME", buffer, 1), 2u);
  ASSERT_TRUE(SetEnvironmentVariableW(L"ZROCR_NAME", nullptr));
  EXPECT_EQ(GetEnvironmentVariableW(L"ZROCR_NAME", buffer, 128), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ENVVAR_NOT_FOUND));
}

TEST(Environment, CommandLineQuotesTheProgramsArguments) {
  auto words = SplitCommandLine(GetCommandLineW());
  ASSERT_FALSE(words.empty());
  EXPECT_NE(words[0].find(L"platform_core_tests"), std::wstring::npos);
}

}  // namespace
