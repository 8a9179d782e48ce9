#include "app/dashboard_app.h"
#include "app/pointer_hider.h"
#include "support/offline_backends.h"
#include "support/test_main.h"

#include <QCursor>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

#include <memory>

// The mouse pointer over the full-screen display, with the rest before it
// hides shortened from 3 s. What the pointer did is read from the hider's
// signal as a sequence, so that a slow machine, on which the next rest may
// already be over when a check runs, sees the same as a fast one.

namespace {

constexpr int k_idle_ms = 100;

bool pointer_hidden()
{
    const QCursor *cursor = QGuiApplication::overrideCursor();
    return cursor && cursor->shape() == Qt::BlankCursor;
}

// true: hidden, false: shown again; in the order it happened.
QList<bool> seen(const QSignalSpy &spy)
{
    QList<bool> changes;
    for (const QList<QVariant> &arguments : spy)
        changes << arguments.at(0).toBool();
    return changes;
}

}  // namespace

class TestPointerHider : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void three_seconds_by_default();
    void hidden_after_rest_in_full_screen();
    void back_when_used_data();
    void back_when_used();
    void back_on_leaving_full_screen();

private:
    QPoint window_centre() const;

    std::unique_ptr<DashboardApp> app_;
    std::unique_ptr<QSignalSpy> changes_;
};

void TestPointerHider::init()
{
    Backends backends = offline_backends();
    backends.periods.pointer_idle_ms = k_idle_ms;
    app_ = std::make_unique<DashboardApp>(backends);
    changes_ = std::make_unique<QSignalSpy>(&app_->pointer_hider(), &PointerHider::pointer_hidden_changed);
    app_->show();
    QVERIFY(QTest::qWaitForWindowExposed(app_.get()));
}

void TestPointerHider::cleanup()
{
    changes_.reset();
    app_.reset();
    // Whatever a test left, the next one starts with the pointer shown.
    QVERIFY(!QGuiApplication::overrideCursor());
}

QPoint TestPointerHider::window_centre() const
{
    const QWindow *window = app_->windowHandle();
    return window->geometry().center() - window->geometry().topLeft();
}

void TestPointerHider::three_seconds_by_default()
{
    QCOMPARE(Periods().pointer_idle_ms, 3'000);
}

void TestPointerHider::hidden_after_rest_in_full_screen()
{
    app_->toggle_fullscreen(true);
    QVERIFY(!pointer_hidden());
    QTRY_COMPARE(seen(*changes_), QList<bool>{true});
    QVERIFY(pointer_hidden());
}

void TestPointerHider::back_when_used_data()
{
    QTest::addColumn<QString>("use");
    QTest::newRow("moved") << "move";
    QTest::newRow("pressed") << "press";
}

void TestPointerHider::back_when_used()
{
    QFETCH(QString, use);
    app_->toggle_fullscreen(true);
    QTRY_COMPARE(seen(*changes_), QList<bool>{true});
    changes_->clear();
    QWindow *window = app_->windowHandle();
    if (use == QLatin1String("move")) {
        QTest::mouseMove(window, window_centre() + QPoint(7, 3));
    } else {
        QTest::mousePress(window, Qt::LeftButton, {}, window_centre() + QPoint(-5, 2));
        QTest::mouseRelease(window, Qt::LeftButton, {}, window_centre() + QPoint(-5, 2));
    }
    // Shown at once, and hidden again after the next rest.
    QTRY_COMPARE(seen(*changes_), (QList<bool>{false, true}));
    QVERIFY(pointer_hidden());
}

void TestPointerHider::back_on_leaving_full_screen()
{
    app_->toggle_fullscreen(true);
    QTRY_VERIFY(pointer_hidden());
    app_->toggle_fullscreen(false);
    QVERIFY(!QGuiApplication::overrideCursor());
}

LUMAROO_TEST_MAIN(TestPointerHider)
#include "test_pointer_hider.moc"
