#pragma once

#include "common/scheduler.h"
#include "common/worker_handoff.h"
#include "common/worker_thread.h"

#include <QPointer>

#include <any>
#include <atomic>
#include <functional>
#include <memory>

// A polling chain: news fetch, earthquake check, media poll. start() begins one
// poll on a new detached worker; the worker runs `work`, hands its result to
// `show` on the UI thread with after(0, …), and as its last act registers the
// next start() with after(period, …). So at most one worker is alive, the
// period counts from the end of one poll, and once the receiver (the object
// `show` works on) or the window has gone, the chain ends by itself.
//
// Every failure of `work` or `show` is caught: that poll is lost, never the
// chain. When no thread can be had, the next start() is registered instead.
//
// The worker runs `work` with what it captured (values and shared handles) and
// holds the chain; `show` stays with the chain and runs on the UI thread only.
class PollingChain : public std::enable_shared_from_this<PollingChain> {
public:
    using Launcher = WorkerLauncher;

    // Call on the UI thread, where `receiver` lives. An empty `show` shows nothing.
    template <class Result>
    static std::shared_ptr<PollingChain> create(std::shared_ptr<Scheduler> scheduler, int period_ms,
                                                QObject *receiver, std::function<Result()> work,
                                                std::function<void(Result)> show,
                                                Launcher launch = start_detached_worker)
    {
        Poll poll = [work = std::move(work)]() -> std::any { return work(); };
        Show shown;
        if (show)
            shown = [show = std::move(show)](std::any &result) {
                show(std::any_cast<Result &&>(std::move(result)));
            };
        return std::shared_ptr<PollingChain>(new PollingChain(
            std::move(scheduler), period_ms, receiver, std::move(poll), std::move(shown), std::move(launch)));
    }

    void start();

    // Polls that have ended, counted on the UI thread once their result has
    // been put on screen (or failed): a test waits for "N polls done" instead
    // of sleeping.
    int finished_runs() const { return finished_.load(); }

private:
    using Poll = std::function<std::any()>;
    using Show = std::function<void(std::any &)>;

    PollingChain(std::shared_ptr<Scheduler> scheduler, int period_ms, QObject *receiver, Poll poll, Show show,
                 Launcher launch);
    void run();
    void rearm();

    const std::shared_ptr<Scheduler> scheduler_;
    const int period_ms_;
    const QPointer<QObject> receiver_;
    const Poll poll_;
    const Show show_;  // UI thread only
    const Launcher launch_;
    std::atomic<int> finished_{0};
};
