// The library's threads that may open windows: the start-up thread (the upgrade window)
// and the upgrade thread (the new-version window). Such a thread uses the service client
// object and, through its windows, the toolkit's process-wide state, which the exit
// handlers destroy; so when the object ends, and at exit, their windows are closed and
// the threads joined first.
#pragma once

#include <chrono>
#include <functional>

namespace Talk2Svr {

// Runs the work on a thread of its own, tracked until it ends. The first call arranges
// EndWindowThreads to run at exit, before the state made so far is destroyed.
void StartWindowThread(std::function<void()> work);

// True while they are being ended: a thread opens no further window.
bool WindowThreadsEnding();

// Closes the windows of every tracked thread still running until each has ended, then
// joins it; a thread that has not ended within the limit is left running. Messages sent
// to the calling thread are handled meanwhile. At exit no window opens afterwards either.
// True when all ended.
bool EndWindowThreads(std::chrono::milliseconds limit, bool atExit);

// What the library waits at most for its threads to end.
constexpr std::chrono::milliseconds kWindowThreadsWait{5000};

}  // namespace Talk2Svr
