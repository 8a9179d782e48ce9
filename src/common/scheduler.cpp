#include "common/scheduler.h"

#include <QMetaObject>
#include <QTimer>

std::shared_ptr<Scheduler> Scheduler::create(QObject *context)
{
    return std::shared_ptr<Scheduler>(new Scheduler(context));
}

Scheduler::Scheduler(QObject *context) : context_(context) {}

void Scheduler::after(int ms, QObject *receiver, Action action)
{
    after(ms, QPointer<QObject>(receiver), std::move(action));
}

void Scheduler::after(int ms, QPointer<QObject> receiver, Action action)
{
    std::lock_guard lock(mutex_);
    if (closed_ || !action)
        return;
    // Posting under the lock: close() takes the same lock on the context's thread
    // before the context is destroyed, so the context is alive while we post.
    // Events still queued when it dies are discarded with it. The receiver is
    // only looked at on the context's thread, where it lives.
    QMetaObject::invokeMethod(
        context_,
        [self = shared_from_this(), ms, receiver = std::move(receiver),
         action = std::move(action)]() mutable { self->arm(ms, receiver, std::move(action)); },
        Qt::QueuedConnection);
}

void Scheduler::arm(int ms, const QPointer<QObject> &receiver, Action action)
{
    if (is_closed() || !receiver)
        return;
    if (ms <= 0) {
        action();
        return;
    }
    // A child of the receiver, so a pending timer and what its action holds go
    // with it instead of lingering until the delay runs out.
    auto *timer = new QTimer(receiver);
    timer->setSingleShot(true);
    // Coarse timers may fire up to 5 % early; an action never runs before its delay.
    timer->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer, &QTimer::timeout, receiver,
                     [self = shared_from_this(), timer, action = std::move(action)] {
                         timer->deleteLater();
                         if (!self->is_closed())
                             action();
                     });
    timer->start(ms);
}

void Scheduler::close()
{
    std::lock_guard lock(mutex_);
    closed_ = true;
}

bool Scheduler::is_closed() const
{
    std::lock_guard lock(mutex_);
    return closed_;
}
