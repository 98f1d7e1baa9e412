/*
 * Tests events, mutexes, critical sections and process-owned temp folders under contention.
 * Threads of this process cover the unnamed objects. Named mutexes and owned folders need a second
 * process, so a helper program is started that reports through files in the test's folder. Some
 * tests kill that helper to see what its death releases and what the next user has to clean up.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "TestSupport.h"
#include "platform/codepage.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/sync.h"
#include "platform/thread.h"
#include "platform/time.h"

namespace {

TEST(Sync, EventsWakeWaitersAsTheirResetModeSays) {
  // The second argument selects manual reset and the third the initial state, so autoReset starts
  // unsignalled and manual starts signalled.
  HANDLE autoReset = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  HANDLE manual = CreateEventW(nullptr, TRUE, TRUE, nullptr);
  EXPECT_EQ(WaitForSingleObject(autoReset, 20), WAIT_TIMEOUT);
  SetEvent(autoReset);
  EXPECT_EQ(WaitForSingleObject(autoReset, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(autoReset, 0), WAIT_TIMEOUT) << "an auto-reset event lets one wait through";
  EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_OBJECT_0);
  ResetEvent(manual);
  EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_TIMEOUT);

  // A waiter on another thread is woken by SetEvent.
  std::thread setter([&] {
    // The pause gives the main thread time to block first. If it has not, the wait still succeeds,
    // because an auto-reset event stays set until a wait takes it.
    Sleep(30);
    SetEvent(autoReset);
  });
  EXPECT_EQ(WaitForSingleObject(autoReset, 5000), WAIT_OBJECT_0);
  setter.join();

  // Both events are unsignalled at this point: the last wait consumed autoReset, and manual was
  // reset. A wait for any one returns the index of the signalled handle, here 1 for manual.
  HANDLE both[] = {autoReset, manual};
  EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 0), WAIT_TIMEOUT);
  SetEvent(manual);
  EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 0), WAIT_OBJECT_0 + 1);
  // Waiting for all needs both at once. This timeout must leave manual signalled, since only
  // autoReset is set before the next wait succeeds.
  EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, 0), WAIT_TIMEOUT);
  SetEvent(autoReset);
  EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, 0), WAIT_OBJECT_0);
  CloseHandle(autoReset);
  CloseHandle(manual);
  EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_FAILED);
}

TEST(Sync, MutexIsRecursiveAndOwnedByOneThread) {
  // Created as owned, so the wait below raises the ownership count to 2. Two releases are then
  // needed, and the third fails.
  HANDLE mutex = CreateMutexW(nullptr, TRUE, nullptr);
  EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);  // twice owned now
  DWORD otherWait = 0, otherRelease = 0;
  std::thread([&] {
    otherWait = WaitForSingleObject(mutex, 20);
    // The last error is kept per thread, so it has to be read here and not after the join.
    otherRelease = ReleaseMutex(mutex) ? 0 : GetLastError();
  }).join();
  EXPECT_EQ(otherWait, WAIT_TIMEOUT);
  EXPECT_EQ(otherRelease, static_cast<DWORD>(ERROR_NOT_OWNER));
  EXPECT_TRUE(ReleaseMutex(mutex));
  EXPECT_TRUE(ReleaseMutex(mutex));
  EXPECT_FALSE(ReleaseMutex(mutex));
  std::thread([&] { otherWait = WaitForSingleObject(mutex, 1000); ReleaseMutex(mutex); }).join();
  EXPECT_EQ(otherWait, WAIT_OBJECT_0);

  // A thread that ends holding the mutex leaves it abandoned, not locked forever.
  std::thread([&] { WaitForSingleObject(mutex, 0); }).join();
  EXPECT_EQ(WaitForSingleObject(mutex, 5000), WAIT_ABANDONED);
  EXPECT_TRUE(ReleaseMutex(mutex)) << "the waiter owns it now";
  // The abandoned state is reported once. After a normal release, the next wait gets the plain
  // result.
  EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);
  ReleaseMutex(mutex);
  CloseHandle(mutex);

  CRITICAL_SECTION section;
  InitializeCriticalSection(&section);
  // A plain int on purpose: without mutual exclusion, increments would be lost and the total would
  // fall short of 4 x 10000. Entering twice also checks that the section is recursive.
  int counter = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 10000; ++i) {
        EnterCriticalSection(&section);
        EnterCriticalSection(&section);
        ++counter;
        LeaveCriticalSection(&section);
        LeaveCriticalSection(&section);
      }
    });
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(counter, 40000);
  DeleteCriticalSection(&section);
}

class NamedMutex : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    SetNamedMutexFolderForTesting(folder_);
    // The name holds a slash and a non-ASCII character, neither of which may upset the lock files
    // made for it. The process id keeps parallel runs apart.
    name_ = L"Single Instance \u4E2D/" + std::to_wstring(getpid());
  }
  void TearDown() override {
    SetNamedMutexFolderForTesting(L"");
    TempFolderTest::TearDown();
  }
  // Runs the helper process against the same mutex and returns what it saw.
  std::string Probe() {
    std::wstring out = Path(L"probe.txt");
    // Starts at 99 so that an exit code that was not filled in cannot pass for success.
    DWORD code = 99;
    EXPECT_TRUE(RunProcess({Utf8ToWide(ZROCR_PLATFORM_HELPER), {L"probe", folder_, name_, out}}, &code));
    EXPECT_EQ(code, 0u);
    return ReadFileBytes(WideToUtf8(out));
  }
  // A helper process that has created the mutex and holds it; null when it did not.
  HANDLE StartHolder() {
    std::wstring ready = Path(L"ready.txt");
    DWORD pid = 0;
    HANDLE holder = StartProcess({Utf8ToWide(ZROCR_PLATFORM_HELPER), {L"hold", folder_, name_, ready}}, &pid);
    // Polls for up to 500 x 10 ms, about 5 seconds. A file that does not exist yet reads as empty,
    // so the loop needs no separate check for it.
    for (int i = 0; holder && i < 500 && ReadFileBytes(WideToUtf8(ready)).empty(); ++i) Sleep(10);
    EXPECT_EQ(ReadFileBytes(WideToUtf8(ready)), "created");
    return holder;
  }
  std::wstring name_;
};

TEST_F(NamedMutex, HeldInOneProcessIsRefusedToAnother) {
  HANDLE mutex = CreateMutexW(nullptr, TRUE, name_.c_str());
  ASSERT_NE(mutex, nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));

  // Asking for ownership of an existing mutex adds no ownership: below, a single ReleaseMutex is
  // enough for the probe to acquire it.
  HANDLE again = CreateMutexW(nullptr, TRUE, name_.c_str());
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  DWORD otherThread = 0;
  std::thread([&] { otherThread = WaitForSingleObject(again, 20); }).join();
  EXPECT_EQ(otherThread, WAIT_TIMEOUT) << "the same object, owned by this thread";

  // The first word tells whether the probe created the mutex or found it, the second whether its
  // wait succeeded. The name lives on until both handles here are closed, and only then does the
  // probe report "created".
  EXPECT_EQ(Probe(), "exists timeout");
  ASSERT_TRUE(ReleaseMutex(mutex));
  EXPECT_EQ(Probe(), "exists acquired");
  CloseHandle(again);
  CloseHandle(mutex);
  EXPECT_EQ(Probe(), "created acquired");
}

// The lock files of a named mutex go with its last holder, whether that closes it, ends
// with it open, or is killed (then the next process that uses the folder removes them).
TEST_F(NamedMutex, LockFilesGoWithTheLastHolder) {
  // Filters by extension because the probe's and holder's report files lie in the same folder. One
  // mutex accounts for two files, .exists and .owner.
  auto lockFiles = [&] {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(WideToUtf8(folder_)))
      if (entry.path().extension() == ".exists" || entry.path().extension() == ".owner")
        names.push_back(entry.path().filename().string());
    return names;
  };
  HANDLE mutex = CreateMutexW(nullptr, FALSE, name_.c_str());
  ASSERT_NE(mutex, nullptr);
  EXPECT_EQ(lockFiles().size(), 2u);
  EXPECT_EQ(Probe(), "exists acquired");
  EXPECT_EQ(lockFiles().size(), 2u) << "still held here";
  CloseHandle(mutex);
  EXPECT_TRUE(lockFiles().empty()) << "the probe ended with the mutex open";

  HANDLE holder = StartHolder();
  ASSERT_NE(holder, nullptr);
  // A killed process cannot tidy up, so its two files remain. Waiting for its end comes first, as
  // the count below is meaningful only once it is gone.
  ASSERT_TRUE(TerminateProcess(holder, 1));
  EXPECT_EQ(WaitForSingleObject(holder, 5000), WAIT_OBJECT_0);
  CloseHandle(holder);
  EXPECT_EQ(lockFiles().size(), 2u);
  // With another name the probe uses a different mutex in the same folder. It must remove the dead
  // holder's files as well as its own.
  name_ += L"-other";
  EXPECT_EQ(Probe(), "created acquired");
  EXPECT_TRUE(lockFiles().empty());
}

class OwnedTempFolder : public TempFolderTest {};

// A folder owned by a process stays while the process lives, and the next clean-up
// after the process was killed removes it with what it held.
TEST_F(OwnedTempFolder, OutlivesItsOwnerOnlyUntilTheNextCleanUp) {
  std::wstring ready = Path(L"ready.txt");
  DWORD pid = 0;
  HANDLE owner = StartProcess({Utf8ToWide(ZROCR_PLATFORM_HELPER), {L"own-folder", ready}}, &pid);
  ASSERT_NE(owner, nullptr);
  for (int i = 0; i < 500 && ReadFileBytes(WideToUtf8(ready)).empty(); ++i) Sleep(10);
  // The helper writes the path of its folder into the ready file, which also signals that the
  // folder exists.
  const std::string folder = ReadFileBytes(WideToUtf8(ready));
  ASSERT_FALSE(folder.empty());
  WriteFileBytes(folder + "/scribon-1.jpg", "picture");
  // Run once while the owner lives and once after its death, so that the owner's state is the only
  // difference between keeping and removing the folder.
  RemoveOrphanedTempFolders(L"owned-test");
  EXPECT_TRUE(std::filesystem::exists(folder + "/scribon-1.jpg")) << "its owner lives";
  ASSERT_TRUE(TerminateProcess(owner, 9));
  EXPECT_EQ(WaitForSingleObject(owner, 5000), WAIT_OBJECT_0);
  CloseHandle(owner);
  RemoveOrphanedTempFolders(L"owned-test");
  EXPECT_FALSE(std::filesystem::exists(folder));
}

TEST_F(NamedMutex, DiesWithItsHolder) {
  HANDLE holder = StartHolder();
  ASSERT_NE(holder, nullptr);

  HANDLE mutex = CreateMutexW(nullptr, FALSE, name_.c_str());
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  EXPECT_EQ(WaitForSingleObject(mutex, 50), WAIT_TIMEOUT);
  ASSERT_TRUE(TerminateProcess(holder, 1));
  EXPECT_EQ(WaitForSingleObject(holder, 5000), WAIT_OBJECT_0);
  // The result is a plain WAIT_OBJECT_0, unlike the WAIT_ABANDONED that a thread ending in the
  // same process leaves behind.
  EXPECT_EQ(WaitForSingleObject(mutex, 5000), WAIT_OBJECT_0) << "the holder's death releases the mutex";
  ReleaseMutex(mutex);
  CloseHandle(mutex);
  CloseHandle(holder);
}

}  // namespace
