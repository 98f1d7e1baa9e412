// A private temp folder per test, removed afterwards.
#pragma once

#include <gtest/gtest.h>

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
