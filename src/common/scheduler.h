#pragma once

#include <QObject>

#include <functional>
#include <memory>
#include <mutex>

// The one way work is paced: after(ms, action) runs `action` once on the thread
// of the context object, no sooner than `ms` milliseconds later. It may be called
// from any thread and never blocks for long. Workers keep a shared_ptr to the
// scheduler, never a pointer to the window: once close() has run, every late
// call is dropped, so a worker that outlives the window cannot reach it.
class Scheduler : public std::enable_shared_from_this<Scheduler> {
public:
    using Action = std::function<void()>;

    static std::shared_ptr<Scheduler> create(QObject *context);

    // Delay 0 runs at the next turn of the event loop, before any positive delay
    // that the same thread registers afterwards.
    void after(int ms, Action action);

    // Called on the context's thread when the window goes away.
    void close();
    bool is_closed() const;

private:
    explicit Scheduler(QObject *context);
    void arm(int ms, Action action);

    mutable std::mutex mutex_;
    QObject *context_;
    bool closed_ = false;
};
