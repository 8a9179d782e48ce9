#pragma once

#include "common/scheduler.h"
#include "common/worker_thread.h"

#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

// Starts a thread for one piece of work; false when none could be had.
using WorkerLauncher = std::function<bool(std::function<void()>)>;

// The hop every worker of the program makes: `work` runs on a new worker
// thread, and `then` gets its result on the UI thread, unless `receiver` (the
// object `then` works on, living on the UI thread) has gone by then. The
// worker runs only `work`, which captures the values it needs; `then` travels
// with it untouched. A `work` that throws (a broken reply, out of memory)
// loses its result, nothing else. Call on the UI thread. False when no thread
// could be had: nothing runs then.
template <class Result>
bool run_on_worker(const std::shared_ptr<Scheduler> &scheduler, QObject *receiver,
                   std::function<Result()> work, std::function<void(Result)> then,
                   const WorkerLauncher &launch = start_detached_worker)
{
    QPointer<QObject> guard(receiver);
    return launch([scheduler, guard, work = std::move(work), then = std::move(then)]() mutable {
        std::optional<Result> result;
        try {
            result = work();
        } catch (...) {
        }
        if (!result)
            return;
        try {
            scheduler->after(0, guard, [then = std::move(then), result = std::move(result)]() mutable {
                then(std::move(*result));
            });
        } catch (...) {
            // Out of memory for the hand-over itself: this result is lost.
        }
    });
}
