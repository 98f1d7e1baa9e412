// Ending processes by program name touches only the uniquely named decoys this test starts.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <random>
#include <thread>

#include "ProcessRoutines.h"
#include "TestSupport.h"
#include "platform/codepage.h"

// Starts real processes under random names and checks which of them KillProcessByName ends. A
// Decoy is a copy of /bin/sleep run under the wanted file name. As a child of this process it must
// be reaped with waitpid, which Ended() does while polling and the destructor does for one still
// running.
extern char** environ;

namespace {

using namespace updater_test;

class Decoy {
 public:
  Decoy(const fs::path& folder, const std::string& name) {
    fs::path program = folder / name;
    fs::copy_file("/bin/sleep", program);
    std::string path = program.string();
    char seconds[] = "30";
    char* argv[] = {path.data(), seconds, nullptr};
    if (posix_spawn(&pid_, path.c_str(), nullptr, nullptr, argv, environ) != 0) pid_ = -1;
  }
  ~Decoy() {
    // The check for a positive pid matters: kill with -1 would signal every process this user may
    // signal.
    if (pid_ > 0 && !Ended(0)) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  // True when the decoy ended within the given time.
  bool Ended(int milliseconds) {
    if (ended_) return true;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    do {
      // A child can be reaped only once, so ended_ keeps the answer for later calls.
      if (waitpid(pid_, nullptr, WNOHANG) == pid_) return ended_ = true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    } while (std::chrono::steady_clock::now() < deadline);
    return false;
  }
  bool started() const { return pid_ > 0; }

 private:
  pid_t pid_ = -1;
  bool ended_ = false;
};

std::string UniqueName() {
  std::mt19937_64 generator{std::random_device{}()};
  char text[16];
  // "zrd" and ten hex digits make 13 characters, which fit the buffer and the 15 that Linux keeps
  // of a process name.
  std::snprintf(text, sizeof text, "zrd%010llx", static_cast<unsigned long long>(generator() & 0xFFFFFFFFFFull));
  return text;
}

TEST(KillProcessByName, EndsOnlyTheNamedProgramWithoutRegardToCase) {
  TempFolder folder;
  std::string target = UniqueName(), bystander = UniqueName();
  Decoy first(folder.path(), target);
  fs::create_directories(folder.path() / "other");
  Decoy second(folder.path() / "other", target);
  Decoy third(folder.path(), bystander);
  ASSERT_TRUE(first.started() && second.started() && third.started());
  std::this_thread::sleep_for(std::chrono::milliseconds(100));

  std::string upper = target;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_TRUE(KillProcessByName(Utf8ToWide(upper)));
  EXPECT_TRUE(first.Ended(3000));
  EXPECT_TRUE(second.Ended(3000));
  EXPECT_FALSE(third.Ended(300));
}

TEST(KillProcessByName, NoMatchOrNoName) {
  EXPECT_FALSE(KillProcessByName(Utf8ToWide(UniqueName())));
  EXPECT_FALSE(KillProcessByName(L""));
}

}  // namespace
