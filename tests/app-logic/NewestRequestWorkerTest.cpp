// The chosen picture's preparation: one at a time, only the newest request worked on
// once the running one ends, and only the newest result taken.
#include "workflow/NewestRequestWorker.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// Work that waits for the test to let it end, and a record of what was worked on and handed.
struct HeldWork {
  // Guards the fields that the worker's threads and the test both touch: released, worked, handed
  // and the running counts.
  std::mutex lock;
  std::condition_variable changed;
  bool released = false;
  std::vector<std::string> worked;
  std::vector<std::pair<std::string, unsigned>> handed;
  // ReleaseAndFinish has to join these before the object goes, since destroying a joinable
  // std::thread ends the program.
  std::vector<std::thread> threads;
  int running = 0, mostAtOnce = 0;

  CNewestRequestWorker<std::string, std::string> worker{
      [this](std::function<void()> run) { threads.emplace_back(std::move(run)); },
      [this](const std::string& request) {
        std::unique_lock<std::mutex> guard(lock);
        worked.push_back(request);
        mostAtOnce = std::max(mostAtOnce, ++running);
        changed.notify_all();
        // Waiting gives up the lock, so a second piece of work started by mistake could get in and
        // raise mostAtOnce to 2.
        changed.wait(guard, [&] { return released; });
        --running;
        return request + " done";
      },
      [this](std::string&& result, unsigned number) {
        std::lock_guard<std::mutex> guard(lock);
        handed.emplace_back(result, number);
        changed.notify_all();
      }};

  void WaitUntilWorking(size_t count) {
    std::unique_lock<std::mutex> guard(lock);
    changed.wait(guard, [&] { return worked.size() >= count; });
  }
  void ReleaseAndFinish() {
    {
      std::lock_guard<std::mutex> guard(lock);
      released = true;
    }
    changed.notify_all();
    for (std::thread& thread : threads) thread.join();
  }
};

TEST(NewestRequestWorker, ChoicesMadeDuringWorkLeaveOnlyTheLastToBeWorkedOnAndTaken) {
  HeldWork work;
  const unsigned first = work.worker.Ask("first");
  // Without this wait the later requests could replace "first" before its work began, and the
  // expected order would depend on timing.
  work.WaitUntilWorking(1);
  work.worker.Ask("second");
  const unsigned third = work.worker.Ask("third");
  EXPECT_TRUE(work.worker.Pending());
  work.ReleaseAndFinish();

  // "second" was replaced while "first" was still running, so it is never worked on.
  EXPECT_EQ(work.worked, (std::vector<std::string>{"first", "third"}));
  EXPECT_EQ(work.mostAtOnce, 1);
  ASSERT_EQ(work.handed.size(), 2u);
  EXPECT_EQ(work.handed[0], std::make_pair(std::string("first done"), first));
  EXPECT_EQ(work.handed[1], std::make_pair(std::string("third done"), third));
  // The result was handed over, but a newer request exists, so it is refused and the newer one
  // stays pending. A result can be taken once.
  EXPECT_FALSE(work.worker.Take(first));
  EXPECT_TRUE(work.worker.Pending());
  EXPECT_TRUE(work.worker.Take(third));
  EXPECT_FALSE(work.worker.Take(third));
  EXPECT_FALSE(work.worker.Pending());
}

TEST(NewestRequestWorker, AForgottenRequestIsNeitherPendingNorTaken) {
  HeldWork work;
  const unsigned first = work.worker.Ask("first");
  work.WaitUntilWorking(1);
  work.worker.Forget();
  EXPECT_FALSE(work.worker.Pending());
  work.ReleaseAndFinish();
  // Forgetting does not stop work that has begun: its result still arrives, and Take is what turns
  // it away.
  ASSERT_EQ(work.handed.size(), 1u);
  EXPECT_FALSE(work.worker.Take(first));
  EXPECT_FALSE(work.worker.Pending());
}

}  // namespace
