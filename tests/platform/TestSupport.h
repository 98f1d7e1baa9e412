// A private temp folder per test, removed afterwards.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

class TempFolderTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Wide and UTF-8 forms of a path inside the folder.
  std::wstring Path(const std::wstring& name) const { return folder_ + L"/" + name; }
  std::string NarrowPath(const std::wstring& name) const;
  std::wstring folder_;
};

std::string ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::string& bytes);

// Sets environment variables for one test and puts the old values back after it,
// so that tests stay independent when they share a process.
class ScopedEnvironment {
 public:
  ScopedEnvironment() = default;
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;
  ~ScopedEnvironment();
  void Set(const char* name, const std::string& value);
  void Unset(const char* name);

 private:
  void Remember(const char* name);
  std::map<std::string, std::optional<std::string>> saved_;
};
