#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <mutex>

// The one way work is paced: after(ms, receiver, action) runs `action` once on
// the thread of the context object, no sooner than `ms` milliseconds later,
// unless `receiver` (the object the action works on) has gone by then, as
// QTimer::singleShot with a context object does. It may be called from any
// thread and never blocks for long. Workers keep a shared_ptr to the scheduler
// and a guarded pointer to their receiver, never a plain pointer: once close()
// has run, or once the receiver is gone, a late call is dropped.
class Scheduler : public std::enable_shared_from_this<Scheduler> {
public:
    using Action = std::function<void()>;

    static std::shared_ptr<Scheduler> create(QObject *context);

    // Delay 0 runs at the next turn of the event loop, before any positive delay
    // that the same thread registers afterwards. `receiver` lives on the
    // context's thread; from another thread, pass the guarded pointer taken on
    // that thread while the receiver was certainly alive.
    void after(int ms, QObject *receiver, Action action);
    void after(int ms, QPointer<QObject> receiver, Action action);

    // Called on the context's thread when the window goes away.
    void close();
    bool is_closed() const;

private:
    explicit Scheduler(QObject *context);
    void arm(int ms, const QPointer<QObject> &receiver, Action action);

    mutable std::mutex mutex_;
    QObject *context_;
    bool closed_ = false;
};
