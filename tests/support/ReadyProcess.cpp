#include "ReadyProcess.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace test_support {

ReadyProcess::ReadyProcess(const std::vector<std::string>& argv) {
  int pipeEnds[2];
  if (argv.empty() || pipe(pipeEnds) != 0) return;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
  std::vector<char*> arguments;
  for (const std::string& argument : argv) arguments.push_back(const_cast<char*>(argument.c_str()));
  arguments.push_back(nullptr);
  if (posix_spawn(&pid_, argv[0].c_str(), &actions, nullptr, arguments.data(), environ) != 0) pid_ = -1;
  posix_spawn_file_actions_destroy(&actions);
  close(pipeEnds[1]);
  // Only the first line is read; the program's later output is not.
  char character;
  while (pid_ > 0 && read(pipeEnds[0], &character, 1) == 1 && character != '\n') firstLine_ += character;
  close(pipeEnds[0]);
}

ReadyProcess::~ReadyProcess() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  waitpid(pid_, nullptr, 0);
}

}  // namespace test_support
