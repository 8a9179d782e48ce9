/*
 * Hides the pointer once the mouse has rested, using a single-shot timer and an event filter on
 * the application object. Moves, presses and wheel turns show the pointer again and restart the
 * timer. `hidden_` keeps each pushed blank cursor matched by exactly one restore.
 */
#include "app/pointer_hider.h"

#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QTimer>

PointerHider::PointerHider(int idle_ms) : timer_(new QTimer(this))
{
    timer_->setSingleShot(true);
    timer_->setInterval(idle_ms);
    connect(timer_, &QTimer::timeout, this, [this] {
        // Checked so that only one override cursor is ever pushed.
        if (!active_ || hidden_)
            return;
        // Over the program's own windows only; child widgets' cursors (the
        // pointing hand over buttons) give way to it too.
        QGuiApplication::setOverrideCursor(QCursor(Qt::BlankCursor));
        hidden_ = true;
        Q_EMIT pointer_hidden_changed(true);
    });
}

PointerHider::~PointerHider()
{
    // Pops the blank cursor if it is still pushed, so the pointer is not left hidden.
    set_active(false);
}

void PointerHider::set_active(bool active)
{
    if (active == active_)
        return;
    active_ = active;
    if (active_) {
        // Every window's mouse events pass the application object first.
        QCoreApplication::instance()->installEventFilter(this);
        timer_->start();
    } else {
        QCoreApplication::instance()->removeEventFilter(this);
        timer_->stop();
        show_pointer();
    }
}

void PointerHider::pointer_used()
{
    show_pointer();
    // Each use restarts the full wait: with 3000 ms, a move at 2 s moves hiding to 5 s.
    timer_->start();
}

void PointerHider::show_pointer()
{
    if (!hidden_)
        return;
    QGuiApplication::restoreOverrideCursor();
    hidden_ = false;
    Q_EMIT pointer_hidden_changed(false);
}

bool PointerHider::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::Wheel:
        pointer_used();
        break;
    default:
        break;
    }
    // Only watches: every event still goes on to its window.
    return QObject::eventFilter(watched, event);
}
