/*
 * Follows one file through the Win32-style handle functions, from creation to truncation, and
 * checks the last error beside each refused open. The steps depend on each other: the first writes
 * the 11 bytes that later opens find, read and cut. A handle is closed before the path is opened
 * again.
 */
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "platform/files.h"
#include "platform/lasterror.h"

namespace {

class Files : public TempFolderTest {};

TEST_F(Files, CreateReadWriteAndSizeFollowDispositions) {
  const std::wstring path = Path(L"data.bin");
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  ASSERT_TRUE(WriteFile(file, "hello world", 11, &written, nullptr));
  EXPECT_EQ(written, 11u);
  EXPECT_EQ(GetFileSize(file, nullptr), 11u);
  ASSERT_TRUE(CloseHandle(file));
  EXPECT_FALSE(CloseHandle(file)) << "a closed handle is refused, not reused";
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));

  // CREATE_NEW refuses an existing file, so the content written above stays in place for the reads
  // below.
  EXPECT_EQ(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));
  EXPECT_EQ(CreateFileW(Path(L"none").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

  file = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS)) << "reported on success for an existing file";
  char buffer[32] = {};
  DWORD read = 0;
  ASSERT_TRUE(ReadFile(file, buffer, sizeof(buffer), &read, nullptr));
  EXPECT_EQ(std::string(buffer, read), "hello world");
  ASSERT_TRUE(ReadFile(file, buffer, sizeof(buffer), &read, nullptr));
  EXPECT_EQ(read, 0u) << "end of file reads zero bytes and succeeds";
  // Reading has moved the position to the end, and SetEndOfFile cuts at the current position, so
  // the pointer must first go back to 5 to leave five bytes.
  EXPECT_EQ(SetFilePointer(file, 5, nullptr, FILE_BEGIN), 5u);
  ASSERT_TRUE(SetEndOfFile(file));
  EXPECT_EQ(GetFileSize(file, nullptr), 5u);
  CloseHandle(file);

  // CREATE_ALWAYS empties the file that still holds five bytes.
  file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  EXPECT_EQ(GetFileSize(file, nullptr), 0u);
  CloseHandle(file);
  // A folder cannot be opened as a file, even for reading only.
  EXPECT_EQ(CreateFileW(folder_.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
}

}  // namespace
