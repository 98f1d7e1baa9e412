/*
 * Implements the temp folder, file and environment helpers shared by the platform tests.
 */
#include "TestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/codepage.h"

void TempFolderTest::SetUp() {
  // An empty TMPDIR counts as unset. mkdtemp replaces the X's in place, so pattern holds the real
  // path afterwards.
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/zrplatform-test-XXXXXX";
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  folder_ = Utf8ToWide(pattern);
}

void TempFolderTest::TearDown() {
  std::error_code error;
  // The error_code overload reports failure without throwing out of TearDown.
  std::filesystem::remove_all(WideToUtf8(folder_), error);
}

std::string TempFolderTest::NarrowPath(const std::wstring& name) const { return WideToUtf8(Path(name)); }

// A file that cannot be opened gives an empty string, and polling loops in the tests depend on
// that.
std::string ReadFileBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream content;
  content << file.rdbuf();
  return content.str();
}

void WriteFileBytes(const std::string& path, const std::string& bytes) {
  std::ofstream file(path, std::ios::binary);
  file << bytes;
}

// Only the first call for a name saves its value, so setting it twice still restores the original.
// nullopt records that it was unset.
void ScopedEnvironment::Remember(const char* name) {
  if (saved_.count(name)) return;
  const char* value = std::getenv(name);
  saved_[name] = value ? std::optional<std::string>(value) : std::nullopt;
}

void ScopedEnvironment::Set(const char* name, const std::string& value) {
  Remember(name);
  setenv(name, value.c_str(), 1);
}

void ScopedEnvironment::Unset(const char* name) {
  Remember(name);
  unsetenv(name);
}

ScopedEnvironment::~ScopedEnvironment() {
  for (const auto& [name, value] : saved_) {
    if (value)
      setenv(name.c_str(), value->c_str(), 1);
    else
      unsetenv(name.c_str());
  }
}
