/*
 * Checks path text handling, Windows-style file calls and the lookup of well-known folders. The
 * path text tests work on strings alone. The others work on real files in a temporary folder, make
 * a call through the Windows-style function and confirm the result on disk through the standard
 * library or stat. Folder lookups are steered by environment variables that point into that
 * temporary folder, so the order in which variables and files are set up decides what each lookup
 * finds.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#include "TestSupport.h"
#include "platform/codepage.h"
#include "platform/lasterror.h"
#include "platform/paths.h"

namespace {

TEST(PathText, SplitsAtEitherSeparatorAndJoinsWithSlash) {
  struct Case {
    std::wstring path, folder, name, extension, stem;
  };
  // Folders come back with "/" whichever separator went in. The extension starts at the last dot
  // of the name, so "c.tar.gz" gives ".gz" and the stem "c.tar". A leading dot starts no
  // extension, and a dot in a folder name such as "dir.d" does not count. The folder of "/top"
  // stays "/", not empty.
  const Case cases[] = {
      {L"/a/b/c.txt", L"/a/b", L"c.txt", L".txt", L"c"},
      {L"a\\b\\c.tar.gz", L"a/b", L"c.tar.gz", L".gz", L"c.tar"},
      {L"a\\b/c", L"a/b", L"c", L"", L"c"},
      {L"/top", L"/", L"top", L"", L"top"},
      {L"name.", L"", L"name.", L".", L"name"},
      {L"/x/.hidden", L"/x", L".hidden", L"", L".hidden"},
      {L"/x/dir.d/file", L"/x/dir.d", L"file", L"", L"file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(WideToUtf8(c.path));
    EXPECT_EQ(PathFolder(c.path), c.folder);
    EXPECT_EQ(PathFileName(c.path), c.name);
    EXPECT_EQ(PathExtension(c.path), c.extension);
    EXPECT_EQ(PathStem(c.path), c.stem);
  }
  // Separators on both sides of the joint become one, a root keeps its slash, and an empty folder
  // adds none, which would turn a relative name into an absolute one.
  EXPECT_EQ(PathJoin(L"a/", L"\\b"), L"a/b");
  EXPECT_EQ(PathJoin(L"/", L"b"), L"/b");
  EXPECT_EQ(PathJoin(L"", L"b"), L"b");
  EXPECT_EQ(PathJoin(L"a\\x", L"b\\c"), L"a/x/b/c");
  EXPECT_EQ(PathReplaceExtension(L"a/b.jpg", L".txt"), L"a/b.txt");

  wchar_t dir[_MAX_DIR], name[_MAX_FNAME], extension[_MAX_EXT], drive[_MAX_DRIVE];
  // Unlike PathFolder, this split keeps the separators as given and leaves the trailing one on the
  // folder. "C" has no colon after it, so it counts as part of the folder and the drive stays
  // empty.
  _wsplitpath(L"C\\dir\\file.name.bmp", drive, dir, name, extension);
  EXPECT_STREQ(drive, L"");
  EXPECT_STREQ(dir, L"C\\dir\\");
  EXPECT_STREQ(name, L"file.name");
  EXPECT_STREQ(extension, L".bmp");
}

class FileSystem : public TempFolderTest {};

TEST_F(FileSystem, FileOperationsReportWindowsErrors) {
  const std::wstring folder = Path(L"sub");
  ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
  EXPECT_FALSE(CreateDirectoryW(folder.c_str(), nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  // A missing parent is reported as a path error and is not created on the way.
  EXPECT_FALSE(CreateDirectoryW(Path(L"missing/sub").c_str(), nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  EXPECT_EQ(GetFileAttributesW(folder.c_str()) & FILE_ATTRIBUTE_DIRECTORY, static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));

  // Windows-style paths with "\" reach the same files.
  const std::wstring source = folder + L"\\a.txt";
  WriteFileBytes(WideToUtf8(folder + L"/a.txt"), "first");
  EXPECT_TRUE(PathFileExistsW(source.c_str()));
  EXPECT_EQ(GetFileAttributesW(source.c_str()) & FILE_ATTRIBUTE_DIRECTORY, 0u);

  const std::wstring copy = Path(L"b.txt");
  // TRUE means fail if the target exists, so the first copy works and the same call repeated is
  // refused.
  ASSERT_TRUE(CopyFileW(source.c_str(), copy.c_str(), TRUE));
  EXPECT_FALSE(CopyFileW(source.c_str(), copy.c_str(), TRUE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));
  // The source is changed between the copies, so that "second" in the target proves the overwrite
  // took place.
  WriteFileBytes(WideToUtf8(folder + L"/a.txt"), "second");
  EXPECT_TRUE(CopyFileW(source.c_str(), copy.c_str(), FALSE));
  EXPECT_EQ(ReadFileBytes(WideToUtf8(copy)), "second");
  EXPECT_FALSE(CopyFileW(Path(L"none").c_str(), copy.c_str(), FALSE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

  const std::wstring moved = Path(L"c.txt");
  WriteFileBytes(WideToUtf8(moved), "old");
  // Without the replace flag an existing target is refused and keeps its content; the source must
  // survive too, since the next move uses it.
  EXPECT_FALSE(MoveFileExW(copy.c_str(), moved.c_str(), 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  EXPECT_EQ(ReadFileBytes(WideToUtf8(moved)), "old");
  EXPECT_TRUE(MoveFileExW(copy.c_str(), moved.c_str(), MOVEFILE_REPLACE_EXISTING));
  EXPECT_EQ(ReadFileBytes(WideToUtf8(moved)), "second");
  EXPECT_FALSE(PathFileExistsW(copy.c_str()));

  // The folder still holds a.txt here, so it can go only after the file is deleted below.
  EXPECT_FALSE(RemoveDirectoryW(folder.c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DIR_NOT_EMPTY));
  EXPECT_TRUE(DeleteFileW(source.c_str()));
  EXPECT_FALSE(DeleteFileW(source.c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(GetFileAttributesW(source.c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_TRUE(RemoveDirectoryW(folder.c_str()));
}

TEST_F(FileSystem, AnsiNamesAreUtf8OnDisk) {
  // The separator is a backslash and the name is in code page bytes; the folder must appear on
  // disk under the UTF-8 form of the same name.
  const std::string ansiPath = WideToAnsi(folder_) + "\\\xD6\xD0\xCE\xC4.txt";  // 中文.txt in GBK
  ASSERT_TRUE(CreateDirectoryA(ansiPath.c_str(), nullptr));
  EXPECT_TRUE(std::filesystem::is_directory(NarrowPath(L"\u4E2D\u6587.txt")));
  EXPECT_TRUE(PathFileExistsA(ansiPath.c_str()));
}

TEST_F(FileSystem, FoldersComeFromTheEnvironment) {
  ScopedEnvironment environment;
  // The value already ends in "/", and the result must not end in two.
  environment.Set("TMPDIR", WideToUtf8(folder_) + "/");
  wchar_t buffer[MAX_PATH];
  DWORD length = GetTempPathW(MAX_PATH, buffer);
  EXPECT_EQ(std::wstring(buffer), folder_ + L"/");
  EXPECT_EQ(length, folder_.size() + 1);
  // The needed size counts the terminator, while the length returned on success does not, hence
  // the 1 added.
  EXPECT_EQ(GetTempPathW(3, buffer), length + 1) << "a short buffer gets the size needed";

  environment.Set("XDG_CONFIG_HOME", NarrowPath(L"config"));
  EXPECT_EQ(GetConfigFolder(), Path(L"config"));
  environment.Set("HOME", NarrowPath(L"home"));
  // No user-dirs.dirs exists yet, so the answer falls back to Desktop under HOME.
  EXPECT_EQ(GetDesktopFolder(), Path(L"home/Desktop"));
  std::filesystem::create_directories(NarrowPath(L"config"));
  // Read as `xdg-user-dir DESKTOP` reads the file: a shell sources it.
  const struct {
    const char* what;
    std::string file;
    std::wstring desktop;
  } files[] = {
      {"Chinese desktop", "# comment\nXDG_DESKTOP_DIR=\"$HOME/\xE6\xA1\x8C\xE9\x9D\xA2\"\n", Path(L"home/\u684C\u9762")},
      {"braced HOME, indented, the last line wins",
       "XDG_DESKTOP_DIR=\"$HOME/first\"\n  XDG_DESKTOP_DIR=\"${HOME}/my desk\"\n", Path(L"home/my desk")},
      {"absolute path with an escaped quote", "XDG_DESKTOP_DIR=\"/srv/d\\\"q\"\n", L"/srv/d\"q"},
      {"relative path is not taken", "XDG_DESKTOP_DIR=\"Desk\"\n", Path(L"home/Desktop")},
      {"other folders only", "XDG_DOWNLOAD_DIR=\"$HOME/dl\"\n", Path(L"home/Desktop")},
  };
  // The file is rewritten for each case, so an answer remembered from an earlier case would fail
  // the next one.
  for (const auto& c : files) {
    SCOPED_TRACE(c.what);
    WriteFileBytes(NarrowPath(L"config/user-dirs.dirs"), c.file);
    EXPECT_EQ(GetDesktopFolder(), c.desktop);
  }

  // Asked for with its create flag, a missing Desktop is made, as Windows does.
  WriteFileBytes(NarrowPath(L"config/user-dirs.dirs"), "XDG_DESKTOP_DIR=\"$HOME/\xE6\xA1\x8C\xE9\x9D\xA2\"\n");
  // The test has not created "home" itself, so the missing parent has to be made along with the
  // Desktop.
  wchar_t desktop[MAX_PATH] = {};
  ASSERT_TRUE(SHGetSpecialFolderPathW(nullptr, desktop, CSIDL_DESKTOPDIRECTORY, TRUE));
  EXPECT_EQ(std::wstring(desktop), Path(L"home/\u684C\u9762"));
  EXPECT_TRUE(std::filesystem::is_directory(NarrowPath(L"home/\u684C\u9762")));
}

TEST_F(FileSystem, PrivateTempFolderIsClosedToOthersAndNeverSquatted) {
  ScopedEnvironment environment;
  environment.Set("TMPDIR", WideToUtf8(folder_));
  // Someone else prepared the usual name with open permissions.
  std::string usual = NarrowPath(L"zrocr-" + std::to_wstring(geteuid()));
  ASSERT_EQ(mkdir(usual.c_str(), 0777), 0);
  // mkdir's mode is reduced by the umask, for example 0777 to 0755 under 022; chmod sets the open
  // bits regardless.
  chmod(usual.c_str(), 0777);

  // The open folder is passed over for one with another name, not tightened and used. An empty
  // result would mean that no folder could be had.
  std::wstring privateFolder = GetPrivateTempFolder();
  ASSERT_FALSE(privateFolder.empty());
  EXPECT_NE(WideToUtf8(privateFolder), usual);
  struct stat info {};
  ASSERT_EQ(stat(WideToUtf8(privateFolder).c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);

  // The same prefix and extension must give two different files. The file already exists on
  // return, which keeps its name taken.
  std::wstring first = CreateUniqueTempFile(L"capture", L".jpg");
  std::wstring second = CreateUniqueTempFile(L"capture", L".jpg");
  EXPECT_NE(first, second);
  EXPECT_EQ(PathFolder(first), privateFolder);
  EXPECT_EQ(PathExtension(first), L".jpg");
  EXPECT_TRUE(PathFileExistsW(first.c_str()));
  std::wstring folder = CreateUniqueTempFolder(L"pages");
  EXPECT_TRUE(PathIsDirectoryW(folder.c_str()));
}

TEST_F(FileSystem, CurrentDirectoryFollowsSetCurrentDirectory) {
  // The current directory belongs to the whole process, so it is put back at the end for the tests
  // that follow.
  const auto previous = std::filesystem::current_path();
  ASSERT_TRUE(SetCurrentDirectoryW(folder_.c_str()));
  wchar_t buffer[MAX_PATH];
  ASSERT_GT(GetCurrentDirectoryW(MAX_PATH, buffer), 0u);
  // Both sides are made canonical because the system may report the folder with its symbolic links
  // resolved.
  EXPECT_EQ(std::filesystem::canonical(WideToUtf8(buffer)), std::filesystem::canonical(WideToUtf8(folder_)));
  EXPECT_FALSE(SetCurrentDirectoryW(Path(L"missing").c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  std::filesystem::current_path(previous);
}

}  // namespace
