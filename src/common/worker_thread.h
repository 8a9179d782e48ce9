#pragma once

#include <chrono>
#include <functional>

// Every worker thread of the program starts here: the polling chains' workers
// and the media keys' sender.

// Runs `work` on a new detached thread; false when no thread could be had. The
// process never waits for the thread. `work` must not throw.
bool start_detached_worker(std::function<void()> work);

// For test programs only: from now on, threads started above are kept joinable,
// so that wait_for_workers() can tell when every one of them has ended
// completely, thread-local clean-up included. The shipped program never calls it.
void keep_workers_joinable();

// Waits up to `bound` for every thread started since keep_workers_joinable()
// to end, and joins the ones that have. True when none is left.
bool wait_for_workers(std::chrono::milliseconds bound);
