/*
 * Installs a one-shot watcher on a window. At the window's first Paint event it queues a
 * zero-delay timer, which prints the wall-clock time to stderr, flushes it, and then deletes the
 * watcher.
 */
#include "app/startup_trace.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <cstdio>

namespace {

class FirstFrameWatcher : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            // The paint goes to the screen when the event loop next turns.
            QTimer::singleShot(0, this, [this] {
                const auto now = std::chrono::system_clock::now().time_since_epoch();
                std::fprintf(stderr, "first-frame-epoch-ns %lld\n",
                             static_cast<long long>(
                                 std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
                std::fflush(stderr);
                deleteLater();
            });
            // The filter is removed at once, so later paints, even those before the queued timer
            // fires, queue no second print.
            watched->removeEventFilter(this);
        }
        return false;
    }
};

}  // namespace

void trace_first_frame(QWidget *window)
{
    window->installEventFilter(new FirstFrameWatcher(window));
}
