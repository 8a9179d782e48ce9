#pragma once

#include <QDateTime>

#include <functional>
#include <memory>
#include <mutex>

// A clock a test sets and moves: what Backends::now reads instead of the
// system's, so that "ten minutes ago", countdowns and "a minute without
// contact" need no waiting. Any thread.
class TestClock : public std::enable_shared_from_this<TestClock> {
public:
    static std::shared_ptr<TestClock> create(const QDateTime &start = QDateTime::currentDateTime())
    {
        return std::shared_ptr<TestClock>(new TestClock(start));
    }

    QDateTime now() const
    {
        std::lock_guard lock(mutex_);
        return now_;
    }
    void set(const QDateTime &time)
    {
        std::lock_guard lock(mutex_);
        now_ = time.toLocalTime();
    }
    // Moves the time of day and the steady clock alike; set() moves only the
    // former, as a clock set by hand does.
    void advance_s(qint64 seconds)
    {
        std::lock_guard lock(mutex_);
        now_ = now_.addSecs(seconds);
        steady_ms_ += seconds * 1000;
    }
    qint64 steady_ms() const
    {
        std::lock_guard lock(mutex_);
        return steady_ms_;
    }
    // For Backends::now; it keeps the clock alive.
    std::function<QDateTime()> function()
    {
        return [self = shared_from_this()] { return self->now(); };
    }
    // For Backends::steady_ms.
    std::function<qint64()> steady_function()
    {
        return [self = shared_from_this()] { return self->steady_ms(); };
    }

private:
    explicit TestClock(const QDateTime &start) : now_(start.toLocalTime()) {}

    mutable std::mutex mutex_;
    QDateTime now_;
    qint64 steady_ms_ = 0;
};
