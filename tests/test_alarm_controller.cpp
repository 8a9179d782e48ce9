/*
 * Drives DashboardApp with alarm sound, screen power and media pause back-ends that all append to
 * one shared log, then compares the log after a scripted run. Each row of alarms lists steps that
 * open alerts, either directly or by feeding test messages to the quake monitor, close their
 * windows or quit. The row expects the exact order of wake, play, pause, stop and resume that
 * results. init builds a fresh log, clock and app before every test function and every data row,
 * and cleanup destroys the app. The last test checks that keep_awake follows full-screen mode.
 */
#include "app/dashboard_app.h"
#include "app/early_warning_window.h"
#include "app/quake_monitor.h"
#include "app/report_window.h"
#include "app/tsunami_window.h"
#include "common/screen_power.h"
#include "media/media_pause.h"
#include "quake/alarm_sound.h"
#include "support/offline_backends.h"
#include "support/quake_messages.h"
#include "support/test_clock.h"
#include "support/test_main.h"

#include <QPointer>
#include <QPushButton>
#include <QtTest>

#include <memory>

// What an alert does beyond its window, for every kind of alert window: the
// window's back-ends here are ones that record what they are asked to do (the
// real ones are checked against a sound server, an X server, a screen saver
// service and a media player in their own tests).

namespace {

using Log = std::shared_ptr<QStringList>;

// Any value outside the four cases is logged as "play " with nothing after it.
QString kind_name(AlertKind kind)
{
    switch (kind) {
    case AlertKind::Popup:
        return QStringLiteral("Popup");
    case AlertKind::Full:
        return QStringLiteral("Full");
    case AlertKind::EarlyWarning:
        return QStringLiteral("EarlyWarning");
    case AlertKind::Tsunami:
        return QStringLiteral("Tsunami");
    }
    return {};
}

// All three recorders hold the same log, so the order of entries across sound, screen and media
// shows the order of the calls.
class RecordedSound final : public AlarmSound {
public:
    explicit RecordedSound(Log log) : log_(std::move(log)) {}
    void play(AlertKind kind) override { log_->append(QStringLiteral("play ") + kind_name(kind)); }
    void stop() override { log_->append(QStringLiteral("stop")); }

private:
    Log log_;
};

class RecordedScreen final : public ScreenPower {
public:
    explicit RecordedScreen(Log log) : log_(std::move(log)) {}
    void wake() override { log_->append(QStringLiteral("wake")); }
    void keep_awake(bool on) override
    {
        log_->append(on ? QStringLiteral("awake on") : QStringLiteral("awake off"));
    }

private:
    Log log_;
};

class RecordedPause final : public MediaPause {
public:
    explicit RecordedPause(Log log) : log_(std::move(log)) {}
    void pause() override { log_->append(QStringLiteral("pause")); }
    void resume() override { log_->append(QStringLiteral("resume")); }

private:
    Log log_;
};

}  // namespace

class TestAlarmController : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void alarms_data();
    void alarms();
    void full_screen_keeps_the_screen_awake();

private:
    // Brings a message of tests/data (see messages::changed) to the monitor
    // as JMA issued it, a second later.
    void bring(const QString &recipe);

    // A new log is made in each init, so each row starts from an empty one.
    Log log_;
    std::shared_ptr<TestClock> clock_;
    std::unique_ptr<DashboardApp> app_;
};

void TestAlarmController::init()
{
    log_ = std::make_shared<QStringList>();
    clock_ = TestClock::create();
    Backends backends = offline_backends();
    // The app reads time from the test clock, so bring can set it from each message's issue time.
    backends.now = clock_->function();
    backends.steady_ms = clock_->steady_function();
    backends.alarm_sound = std::make_shared<RecordedSound>(log_);
    backends.screen_power = std::make_shared<RecordedScreen>(log_);
    backends.media_pause = std::make_shared<RecordedPause>(log_);
    app_ = std::make_unique<DashboardApp>(backends);
    app_->show();
    // The app must be on screen before any step or key click reaches it.
    QVERIFY(QTest::qWaitForWindowExposed(app_.get()));
}

void TestAlarmController::cleanup()
{
    app_.reset();
}

void TestAlarmController::bring(const QString &recipe)
{
    const QuakeMessage message = messages::message_of(messages::changed(recipe));
    clock_->set(message.issue_time.addSecs(1));
    app_->quake_monitor().take_message(message);
}

void TestAlarmController::alarms_data()
{
    // Steps: "full" and "popup" given directly (each replaces the alert on
    // screen), "early" (an early warning for Tokyo) and "tsunami" (a tsunami
    // warning for Tokyo's coasts) beside it, "5弱" and "5強" a pushed report of
    // one quake for Tokyo, the second stronger, "close N" closes the window of
    // step N, "quit" closes the main window.
    QTest::addColumn<QStringList>("steps");
    // The whole log, in order. For example, "full" then "close 0" gives wake, play Full and pause
    // when the alert opens, then stop and resume when its window closes.
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("pop-up: chime and wake, the music plays on")
        << QStringList{"popup", "close 0"} << QStringList{"wake", "play Popup", "stop"};
    QTest::newRow("full screen: the music pauses until 閉じる")
        << QStringList{"full", "close 0"} << QStringList{"wake", "play Full", "pause", "stop", "resume"};
    QTest::newRow("early warning pauses too")
        << QStringList{"early", "close 0"}
        << QStringList{"wake", "play EarlyWarning", "pause", "stop", "resume"};
    QTest::newRow("tsunami: chime and wake, the music plays on")
        << QStringList{"tsunami", "close 0"} << QStringList{"wake", "play Tsunami", "stop"};
    // The second full alert stops the first chime and plays again but does not pause a second
    // time, and resume waits for the last window.
    QTest::newRow("a newer full-screen alert: the music stays paused across the change")
        << QStringList{"full", "full", "close 1"}
        << QStringList{"wake", "play Full", "pause", "stop", "wake", "play Full", "stop", "resume"};
    QTest::newRow("pop-up replaced by a full-screen alert")
        << QStringList{"popup", "full", "close 1"}
        << QStringList{"wake", "play Popup", "stop", "wake", "play Full", "pause", "stop", "resume"};
    // Closing the older early warning logs nothing, because the full-screen alert still holds both
    // the chime and the pause.
    QTest::newRow("an older window closing leaves the newer one sounding and the music paused")
        << QStringList{"early", "full", "close 0", "close 1"}
        << QStringList{"wake", "play EarlyWarning", "pause", "wake", "play Full", "stop", "resume"};
    QTest::newRow("shown again when stronger: sounds again, resumes once at 閉じる")
        << QStringList{"5弱", "5強", "close 0"}
        << QStringList{"wake", "play Full", "pause", "wake", "play Full", "stop", "resume"};
    // With the app destroyed while the alert is up, the log ends with resume and no stop.
    QTest::newRow("the main window goes during an alert: the music plays on")
        << QStringList{"full", "quit"} << QStringList{"wake", "play Full", "pause", "resume"};
}

void TestAlarmController::alarms()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, expected);
    // QPointer turns null once a window is deleted. The N in "close N" counts only the steps that
    // open an alert, since only those append; in "early, full, close 0, close 1", 0 is the early
    // warning and 1 the full alert.
    QList<QPointer<QWidget>> windows;
    for (const QString &step : steps) {
        if (step == QLatin1String("full") || step == QLatin1String("popup")) {
            if (step == QLatin1String("full"))
                app_->show_emergency_full(QStringLiteral("千葉県北西部"), QStringLiteral("55"));
            else
                app_->show_emergency_popup(QStringLiteral("千葉県北西部"), QStringLiteral("30"));
            windows << app_->quake_monitor().alert_window();
        } else if (step == QLatin1String("early")) {
            bring(QStringLiteral("556-tokyo-serial1.json"));
            windows << app_->quake_monitor().early_warning_window();
        } else if (step == QLatin1String("tsunami")) {
            bring(QStringLiteral("552-02-jma-2025-07-30-0940-kamchatka-warning-upgraded.json"));
            windows << app_->quake_monitor().tsunami_window();
        } else if (step == QStringLiteral("5弱")) {
            bring(QStringLiteral("551-tokyo-5plus-ws.json#scale=45"));
            windows << app_->quake_monitor().alert_window();
        } else if (step == QStringLiteral("5強")) {
            bring(QStringLiteral("551-tokyo-5plus-ws.json#issued=2021/10/07 22:52:00"));
            windows << app_->quake_monitor().alert_window();
        } else if (step.startsWith(QLatin1String("close "))) {
            // value() gives a null pointer for an index out of range, which the QVERIFY then
            // reports.
            QPointer<QWidget> w = windows.value(step.mid(6).toInt());
            QVERIFY(w);
            w->close();
            // Waits for the window to be deleted, not only hidden, before the next step.
            QTRY_VERIFY(w.isNull());
        } else if (step == QLatin1String("quit")) {
            app_->close();
            // The app is destroyed at once; cleanup's later reset then acts on an empty pointer.
            app_.reset();
        }
    }
    // QTRY_COMPARE retries, so entries that arrive through the event loop after the last step
    // still count.
    QTRY_COMPARE(*log_, expected);
}

void TestAlarmController::full_screen_keeps_the_screen_awake()
{
    app_->toggle_fullscreen(true);
    // Comparing straight after each action, without waiting, requires keep_awake to be called
    // before the action returns.
    QCOMPARE(*log_, QStringList{"awake on"});
    // Escape leaves full screen, and the display may blank again.
    app_->activateWindow();
    // The key click goes to the active window, so the app must be active first.
    QVERIFY(QTest::qWaitForWindowActive(app_.get()));
    QTest::keyClick(app_.get(), Qt::Key_Escape);
    QCOMPARE(*log_, (QStringList{"awake on", "awake off"}));
    // Two clicks turn full screen on and off again, adding one more on/off pair.
    QTest::mouseClick(app_->fullscreen_btn, Qt::LeftButton);
    QTest::mouseClick(app_->fullscreen_btn, Qt::LeftButton);
    QCOMPARE(*log_, (QStringList{"awake on", "awake off", "awake on", "awake off"}));
}

LUMAROO_TEST_MAIN(TestAlarmController)
#include "test_alarm_controller.moc"
