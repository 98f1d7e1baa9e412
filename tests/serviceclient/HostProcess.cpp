/*
 * Starts the host program with its standard input and output on two pipes and turns what it prints
 * into a name-to-value map. Both pipe ends kept here carry the protocol: the open input holds the
 * program, and closing it in Release lets it finish. Results can be read during the hold or after
 * it, and output_ gathers the text from both Results and ExitCode. ExitCode ends the hold, drains
 * the output and reaps the child, and the destructor does the same when no caller has.
 */
#include "HostProcess.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

extern char** environ;

HostProcess::HostProcess(const std::string& programFolder, std::vector<std::string> arguments,
                         const std::vector<std::pair<std::string, std::string>>& environment) {
  const std::string program = programFolder + "/helmclient_host";
  std::filesystem::copy_file(ZROCR_TEST_BINARY_DIR "/helmclient_host", program,
                             std::filesystem::copy_options::overwrite_existing);
  int toChild[2], fromChild[2];
  if (pipe(toChild) != 0 || pipe(fromChild) != 0) return;

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, toChild[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, fromChild[1], STDOUT_FILENO);
  // A child that kept the writing end of its own input would never see that input end, so Release
  // could not end the hold.
  posix_spawn_file_actions_addclose(&actions, toChild[1]);
  posix_spawn_file_actions_addclose(&actions, fromChild[0]);
  posix_spawn_file_actions_addchdir_np(&actions, programFolder.c_str());

  std::vector<std::string> environmentText;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text = *entry;
    bool replaced = false;
    // The "=" in the prefix keeps an override of PATH from also dropping PATH_EXTRA=x.
    for (const auto& [name, value] : environment) replaced = replaced || text.rfind(name + "=", 0) == 0;
    if (!replaced) environmentText.push_back(text);
  }
  for (const auto& [name, value] : environment)
    if (!value.empty()) environmentText.push_back(name + "=" + value);
  std::vector<char*> environmentPointers;
  // Pointers are taken only after environmentText is complete, because another push_back could
  // move the strings.
  for (auto& entry : environmentText) environmentPointers.push_back(entry.data());
  environmentPointers.push_back(nullptr);

  arguments.insert(arguments.begin(), program);
  std::vector<char*> argv;
  for (auto& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);

  if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environmentPointers.data()) != 0) pid_ = -1;
  posix_spawn_file_actions_destroy(&actions);
  // While this process held the child's writing end, read would never report the end of the
  // output.
  close(toChild[0]);
  close(fromChild[1]);
  input_ = toChild[1];
  outputPipe_ = fromChild[0];
}

HostProcess::~HostProcess() {
  Release();
  ExitCode();
}

std::map<std::string, std::string> HostProcess::Results() {
  // A held program prints its results and then waits; the results end with the
  // flushed block, so read until the output stops growing at a line end.
  char buffer[4096];
  for (;;) {
    const ssize_t count = outputPipe_ >= 0 ? read(outputPipe_, buffer, sizeof(buffer)) : 0;
    if (count <= 0) break;
    output_.append(buffer, static_cast<size_t>(count));
    if (input_ >= 0 && output_.find("@@end=1\n") != std::string::npos) break;
  }
  std::map<std::string, std::string> results;
  std::istringstream lines(output_);
  for (std::string line; std::getline(lines, line);) {
    const size_t start = line.find("@@");
    if (start == std::string::npos) continue;
    const size_t equals = line.find('=', start);
    if (equals == std::string::npos) continue;
    // The first "=" after the "@@" splits the line: "x @@url=a=b" gives "url" with "a=b". A later
    // line of the same name wins.
    results[line.substr(start + 2, equals - start - 2)] = line.substr(equals + 1);
  }
  return results;
}

void HostProcess::Release() {
  if (input_ < 0) return;
  close(input_);
  input_ = -1;
}

int HostProcess::ExitCode() {
  if (pid_ <= 0) return exitCode_;
  // The input is closed before draining, since a held program would otherwise never end its
  // output. Draining comes before waitpid because a child blocked on a full pipe cannot exit.
  Release();
  char buffer[4096];
  while (outputPipe_ >= 0) {
    const ssize_t count = read(outputPipe_, buffer, sizeof(buffer));
    if (count <= 0) break;
    output_.append(buffer, static_cast<size_t>(count));
  }
  if (outputPipe_ >= 0) close(outputPipe_);
  outputPipe_ = -1;
  int status = 0;
  waitpid(pid_, &status, 0);
  pid_ = -1;
  // A child ended by signal 9 gives 137.
  exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return exitCode_;
}

void PlaceLibraries(const std::string& programFolder) {
  for (const char* library : {"libHelmclient.so", "libzrplatform.so", "webreq.so"})
    std::filesystem::create_symlink(std::string(ZROCR_PROGRAM_DIR "/") + library, programFolder + "/" + library);
}

void WriteServiceSettings(const std::string& programFolder, const std::string& serviceUrl,
                          const std::string& cipherKey, const std::string& signText) {
  std::ofstream settings(programFolder + "/settings.ini");
  settings << "[service]\r\nurl=" << serviceUrl << "\r\n";
  if (!cipherKey.empty()) settings << "cipher_key=" << cipherKey << "\r\n";
  if (!signText.empty()) settings << "sign_text=" << signText << "\r\n";
}
