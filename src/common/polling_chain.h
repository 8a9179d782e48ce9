#pragma once

#include "common/scheduler.h"
#include "common/worker_thread.h"

#include <atomic>
#include <functional>
#include <memory>

// A polling chain: news fetch, earthquake check, media poll. start() begins one
// poll on a new detached worker; the worker runs `work`, hands what the UI
// thread must do with the result to it with after(0, …), and as its last act
// registers the next start() with after(period, …). So at most one worker is
// alive, the period counts from the end of one poll, and once the window has
// closed the scheduler drops the re-arming and the chain ends by itself.
//
// Every failure of `work` is caught: that poll is lost, never the chain. When
// no thread can be had, the next start() is registered instead.
//
// The worker holds the chain and what `work` captured (values and shared
// handles), never the window.
class PollingChain : public std::enable_shared_from_this<PollingChain> {
public:
    // Runs on the worker; gives what to run on the UI thread, or nothing.
    using Work = std::function<Scheduler::Action()>;
    // Starts a thread for one poll; false when none could be had.
    using Launcher = std::function<bool(std::function<void()>)>;

    static std::shared_ptr<PollingChain> create(std::shared_ptr<Scheduler> scheduler, int period_ms,
                                                Work work, Launcher launch = start_detached_worker);

    void start();

    // Polls that have ended, counted on the UI thread once their result has
    // been put on screen (or failed): a test waits for "N polls done" instead
    // of sleeping.
    int finished_runs() const { return finished_.load(); }

private:
    PollingChain(std::shared_ptr<Scheduler> scheduler, int period_ms, Work work, Launcher launch);
    void run();
    void rearm();

    const std::shared_ptr<Scheduler> scheduler_;
    const int period_ms_;
    const Work work_;
    const Launcher launch_;
    std::atomic<int> finished_{0};
};
