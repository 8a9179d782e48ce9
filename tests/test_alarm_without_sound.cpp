#include "app/dashboard_app.h"
#include "app/quake_monitor.h"
#include "app/report_window.h"
#include "platform/sound_platform.h"
#include "support/offline_backends.h"
#include "support/test_main.h"

#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

// With no sound server to be had, an alert still shows, closes and leaves the
// window working.

class TestAlarmWithoutSound : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void alerts_show_without_sound_data();
    void alerts_show_without_sound();

private:
    QTemporaryDir dir_;
};

void TestAlarmWithoutSound::initTestCase()
{
    QVERIFY(dir_.isValid());
    // A socket nobody listens on: the client library finds no server and, told
    // where to look, starts none.
    qputenv("PULSE_SERVER", ("unix:" + dir_.filePath(QStringLiteral("nobody"))).toUtf8());
    qputenv("PULSE_CLIENTCONFIG", dir_.filePath(QStringLiteral("client.conf")).toUtf8());
}

void TestAlarmWithoutSound::alerts_show_without_sound_data()
{
    QTest::addColumn<bool>("full");
    QTest::newRow("full screen") << true;
    QTest::newRow("pop-up") << false;
}

void TestAlarmWithoutSound::alerts_show_without_sound()
{
    QFETCH(bool, full);
    Backends backends = offline_backends();
    backends.alarm_sound = make_platform_alarm_sound();
    DashboardApp app(backends);
    app.show();
    QVERIFY(QTest::qWaitForWindowExposed(&app));
    if (full)
        app.show_emergency_full(QStringLiteral("千葉県北西部"), QStringLiteral("50"));
    else
        app.show_emergency_popup(QStringLiteral("千葉県北西部"), QStringLiteral("30"));
    QPointer<AlertWindow> alert = app.quake_monitor().alert_window();
    QVERIFY(alert);
    QVERIFY(QTest::qWaitForWindowExposed(alert));
    // The event loop runs on: the clock keeps ticking under the alert.
    const QString time = app.time_label->text();
    QTRY_VERIFY_WITH_TIMEOUT(app.time_label->text() != time, 5'000);
    const QString name = full ? QStringLiteral("emergency_full") : QStringLiteral("emergency_popup");
    QTest::mouseClick(alert->findChild<QPushButton *>(name + QStringLiteral("_close_btn")), Qt::LeftButton);
    QTRY_VERIFY(alert.isNull());
}

LUMAROO_TEST_MAIN(TestAlarmWithoutSound)
#include "test_alarm_without_sound.moc"
