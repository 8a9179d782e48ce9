#pragma once

#include <QObject>

class QTimer;

// The mouse pointer over a wall display: while active (the main window in full
// screen) it hides once it has rested for `idle_ms`, over every window of the
// program, and comes back as soon as the mouse moves or is pressed. Inactive,
// nothing is watched and the pointer is left alone. UI thread only.
class PointerHider : public QObject {
    Q_OBJECT
public:
    explicit PointerHider(int idle_ms);
    ~PointerHider() override;

    void set_active(bool active);

Q_SIGNALS:
    void pointer_hidden_changed(bool hidden);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void pointer_used();
    void show_pointer();

    QTimer *timer_;
    bool active_ = false;
    bool hidden_ = false;
};
