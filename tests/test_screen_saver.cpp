/*
 * Checks the freedesktop screen-power backend against a test screen saver service on a private
 * session bus. initTestCase starts the bus once for the whole run. init registers a fresh
 * TestScreenSaver before each test and cleanup removes it, so every test begins with an empty call
 * record and no inhibitions held. make_app builds the dashboard on offline backends except for
 * screen power, which gets its own connection to the private bus. Each test drives full screen or
 * an alert through the application, then waits for the service's recorded calls and inhibition
 * count to match.
 */
#include "support/test_screen_saver.h"
#include "app/dashboard_app.h"
#include "app/quake_monitor.h"
#include "app/report_window.h"
#include "platform/freedesktop/screen_power_freedesktop.h"
#include "support/offline_backends.h"
#include "support/private_bus.h"
#include "support/test_main.h"

#include <QPointer>
#include <QPushButton>
#include <QtTest>

// The desktop's screen saver service (org.freedesktop.ScreenSaver), here a test
// service on a private bus: alerts wake it, full screen holds it off.

class TestScreenSaverService : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void alert_wakes_the_screen_data();
    void alert_wakes_the_screen();
    void full_screen_inhibits_blanking();
    void leaving_before_the_cookie_arrives();
    void released_when_the_window_goes();
    void no_service_no_harm();

private:
    std::unique_ptr<DashboardApp> make_app();

    // The bus outlives every test, while service_ is replaced per test, so tests never see calls
    // recorded by an earlier one.
    std::unique_ptr<PrivateBus> bus_;
    std::unique_ptr<TestScreenSaver> service_;
};

void TestScreenSaverService::initTestCase()
{
    bus_ = std::make_unique<PrivateBus>();
    QVERIFY2(bus_->ok(), qPrintable(bus_->error()));
}

void TestScreenSaverService::init()
{
    // A new service per test keeps calls() and inhibitions() starting empty; a test may also drop
    // it early, as no_service_no_harm does, and cleanup's reset is then harmless.
    service_ = std::make_unique<TestScreenSaver>(bus_->address());
    QVERIFY2(service_->ok(), qPrintable(service_->error()));
}

void TestScreenSaverService::cleanup()
{
    service_.reset();
}

std::unique_ptr<DashboardApp> TestScreenSaverService::make_app()
{
    Backends backends = offline_backends();
    // Only screen power talks to the private bus, over a connection of its own; every other
    // backend stays offline.
    backends.screen_power = make_freedesktop_screen_power(bus_->connect());
    auto app = std::make_unique<DashboardApp>(backends);
    app->show();
    return app;
}

void TestScreenSaverService::alert_wakes_the_screen_data()
{
    QTest::addColumn<bool>("full");
    QTest::newRow("full screen") << true;
    QTest::newRow("pop-up") << false;
}

void TestScreenSaverService::alert_wakes_the_screen()
{
    QFETCH(bool, full);
    const auto app = make_app();
    if (full)
        app->show_emergency_full(QStringLiteral("千葉県北西部"), QStringLiteral("55"));
    else
        app->show_emergency_popup(QStringLiteral("千葉県北西部"), QStringLiteral("30"));
    // Full screen and pop-up must each end in exactly one SimulateUserActivity call; the call
    // reaches the service only after the event loop turns, so the comparison is retried.
    QTRY_COMPARE(service_->calls(), QStringList{"SimulateUserActivity"});
}

void TestScreenSaverService::full_screen_inhibits_blanking()
{
    const auto app = make_app();
    app->toggle_fullscreen(true);
    // inhibitions() counts cookies the service still holds, so 1 means blanking is held off once.
    QTRY_COMPARE(service_->inhibitions(), 1);
    QCOMPARE(service_->calls(), QStringList{"Inhibit Lumaroo"});
    // Once is enough, however often full screen is asked for.
    app->toggle_fullscreen(true);
    app->toggle_fullscreen(false);
    QTRY_COMPARE(service_->inhibitions(), 0);
    QCOMPARE(service_->calls(), (QStringList{"Inhibit Lumaroo", "UnInhibit 1"}));
    // A second hold gets a new cookie, 2, and its release must hand back that one, not the first,
    // as the expected call list shows.
    app->toggle_fullscreen(true);
    QTRY_COMPARE(service_->inhibitions(), 1);
    app->toggle_fullscreen(false);
    QTRY_COMPARE(service_->calls(),
                 (QStringList{"Inhibit Lumaroo", "UnInhibit 1", "Inhibit Lumaroo", "UnInhibit 2"}));
    QCOMPARE(service_->inhibitions(), 0);
}

void TestScreenSaverService::leaving_before_the_cookie_arrives()
{
    // Full screen and back within one turn of the event loop: the cookie comes
    // after the release was wanted, and is handed back at once.
    const auto app = make_app();
    // Both toggles run before any reply arrives; the expected result is still one Inhibit followed
    // by UnInhibit of the cookie it returned.
    app->toggle_fullscreen(true);
    app->toggle_fullscreen(false);
    QTRY_COMPARE(service_->calls(), (QStringList{"Inhibit Lumaroo", "UnInhibit 1"}));
    QCOMPARE(service_->inhibitions(), 0);
}

void TestScreenSaverService::released_when_the_window_goes()
{
    auto app = make_app();
    app->toggle_fullscreen(true);
    QTRY_COMPARE(service_->inhibitions(), 1);
    // Destroying the application while full screen must release the cookie; the release travels
    // over the bus, hence the retried check.
    app->close();
    app.reset();
    QTRY_COMPARE(service_->inhibitions(), 0);
}

void TestScreenSaverService::no_service_no_harm()
{
    // A desktop without the service: errors come back, nothing waits for them.
    service_.reset();
    const auto app = make_app();
    app->toggle_fullscreen(true);
    app->show_emergency_full(QStringLiteral("千葉県北西部"), QStringLiteral("55"));
    QPointer<AlertWindow> alert = app->quake_monitor().alert_window();
    QVERIFY(alert && alert->isVisible());
    alert->close();
    QTRY_VERIFY(alert.isNull());
    // Leaving full screen must still clear is_fullscreen although no cookie was ever granted.
    app->toggle_fullscreen(false);
    QVERIFY(!app->is_fullscreen);
}

LUMAROO_TEST_MAIN(TestScreenSaverService)
#include "test_screen_saver.moc"
