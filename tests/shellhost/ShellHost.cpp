/*
 * Starts the host program through xvfb::Run and substitutes a shell script for the program the
 * extension launches. The script's path goes into the registry, each launch leaves a file of
 * NUL-terminated arguments beside the script, and WaitForStart polls that folder and splits the
 * file into words. The registry key must already exist, so a test registers the host before it
 * redirects the path.
 */
#include "ShellHost.h"

#include <unistd.h>

#include <fstream>
#include <sstream>

#include "TestWindows.h"
#include "XvfbSession.h"
#include "platform/codepage.h"
#include "platform/registry.h"

namespace shell_host {

namespace fs = std::filesystem;

int RunHost(const std::vector<std::string>& arguments, const std::string& host) {
  std::vector<std::string> argv{host};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return xvfb::Run(argv);
}

namespace {

int RunHostToldAfter(std::vector<std::string> argv, const std::vector<std::string>& arguments, std::string* messages) {
  // The shell takes the host's path as $0 and the arguments as $@, so no word is parsed again.
  // Standard error joins the output that xvfb::Run collects, and exec makes the exit status the
  // host's own. Words already in argv come first and wrap the shell.
  for (const char* word : {"/bin/sh", "-c", "exec \"$0\" \"$@\" 2>&1", ZROCR_PROGRAM_DIR "/zrocrmenu-host"})
    argv.push_back(word);
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return xvfb::Run(argv, messages);
}

}  // namespace

int RunHostTold(const std::vector<std::string>& arguments, std::string* messages) {
  return RunHostToldAfter({}, arguments, messages);
}

int RunHostToldWithoutPrivileges(const std::vector<std::string>& arguments, std::string* messages) {
  // Without root, folder permissions already apply, so there is nothing to drop.
  if (geteuid() != 0) return RunHostTold(arguments, messages);
  return RunHostToldAfter({"/usr/bin/setpriv", "--bounding-set=-all", "--inh-caps=-all", "--ambient-caps=-all"},
                          arguments, messages);
}

StartRecorder::StartRecorder(const fs::path& folder) : script_(folder / "record-start.sh") {
  fs::create_directories(folder);
  // Each start writes its own file and renames it into place: the test never reads half.
  std::ofstream(script_) << "#!/bin/sh\n"
                            "out=\"$0.start.$$\"\n"
                            "for word in \"$@\"; do printf '%s\\0' \"$word\"; done > \"$out.part\"\n"
                            "mv \"$out.part\" \"$out\"\n";
  fs::permissions(script_, fs::perms::owner_all);
}

bool StartRecorder::BecomeTheRegisteredProgram() const {
  HKEY key = nullptr;
  // Opens the key without creating it, so this returns false until the extension is registered.
  if (RegOpenKeyExW(HKEY_CLASSES_ROOT, L"CLSID\\{874BBBEB-EA82-44BA-9F1D-4118E926DEE2}\\Settings", 0, KEY_WRITE,
                    &key) != ERROR_SUCCESS)
    return false;
  const std::wstring path = Utf8ToWide(script_.string());
  // The size is in bytes and counts the terminator: 10 characters give (10 + 1) * 2 = 22.
  LSTATUS status = RegSetValueExW(key, L"Path", 0, REG_SZ, reinterpret_cast<const BYTE*>(path.c_str()),
                                  static_cast<DWORD>((path.size() + 1) * 2));
  RegCloseKey(key);
  return status == ERROR_SUCCESS;
}

std::vector<fs::path> StartRecorder::StartFiles() const {
  std::vector<fs::path> files;
  // record-start.sh.start.42 counts as a start; record-start.sh.start.42.part is still being
  // written and does not. The order is whatever the directory yields.
  for (const auto& file : fs::directory_iterator(script_.parent_path()))
    if (file.path().filename().string().find(".start.") != std::string::npos && file.path().extension() != ".part")
      files.push_back(file.path());
  return files;
}

int StartRecorder::Starts() const { return static_cast<int>(StartFiles().size()); }

// A start without arguments also returns an empty list, just as a timeout does.
std::vector<std::string> StartRecorder::WaitForStart(int seconds) {
  std::vector<std::string> words;
  test_windows::WaitFor(
      [&] {
        for (const fs::path& file : StartFiles()) {
          // insert reports false for a file returned earlier, so each start is handed out once.
          if (!taken_.insert(file).second) continue;
          std::ifstream in(file, std::ios::binary);
          std::stringstream text;
          text << in.rdbuf();
          words = SplitAtNul(text.str());
          return true;
        }
        return false;
      },
      std::chrono::seconds(seconds));
  return words;
}

std::vector<std::string> SplitAtNul(const std::string& text) {
  std::vector<std::string> words;
  size_t start = 0;
  // Empty words are kept and text after the last NUL is dropped: "a", NUL, NUL, "b" gives "a" and
  // "".
  for (size_t end; (end = text.find('\0', start)) != std::string::npos; start = end + 1)
    words.push_back(text.substr(start, end - start));
  return words;
}

}  // namespace shell_host
