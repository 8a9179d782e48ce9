#include "app/dashboard_app.h"
#include "app/quake_monitor.h"
#include "app/report_window.h"
#include "platform/x11/screen_power_x11.h"
#include "support/offline_backends.h"
#include "support/private_x_server.h"
#include "support/test_main.h"

#include <QApplication>
#include <QPointer>
#include <QtTest>

#include <xcb/screensaver.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <optional>

// The X server's own screen saver, on an Xvfb this test starts and puts the
// application on: an alert wakes a blanked screen, full screen holds blanking
// off. What the server says is read through the XScreenSaver extension on a
// connection of the test's own.

namespace {

const PrivateXServer *g_server = nullptr;

struct SaverInfo {
    bool blanked;
    quint32 idle_ms;  // since the last user input, as the server counts it
};

}  // namespace

class TestScreenPowerX11 : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void alert_wakes_a_blanked_screen_data();
    void alert_wakes_a_blanked_screen();
    void full_screen_holds_blanking_off();

private:
    std::optional<SaverInfo> info();
    // The server blanks after `seconds` without input.
    void set_timeout(int seconds);
    void wait_until_blanked();
    std::unique_ptr<DashboardApp> make_app(std::chrono::milliseconds period = k_x11_keep_awake_period);

    xcb_connection_t *connection_ = nullptr;
    xcb_window_t root_ = 0;
};

void TestScreenPowerX11::initTestCase()
{
    if (g_server->missing())
        QSKIP("Xvfb is not installed");
    QVERIFY2(g_server->ok(), g_server->error().c_str());
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    connection_ = xcb_connect(g_server->display().c_str(), nullptr);
    QVERIFY(connection_ && !xcb_connection_has_error(connection_));
    root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
    QVERIFY(xcb_get_extension_data(connection_, &xcb_screensaver_id)->present);
}

void TestScreenPowerX11::cleanupTestCase()
{
    if (connection_)
        xcb_disconnect(connection_);
}

void TestScreenPowerX11::init()
{
    set_timeout(1);
}

void TestScreenPowerX11::cleanup()
{
    set_timeout(0);
}

std::optional<SaverInfo> TestScreenPowerX11::info()
{
    xcb_screensaver_query_info_reply_t *reply = xcb_screensaver_query_info_reply(
        connection_, xcb_screensaver_query_info(connection_, root_), nullptr);
    if (!reply)
        return std::nullopt;
    const SaverInfo result{reply->state == XCB_SCREENSAVER_STATE_ON, reply->ms_since_user_input};
    std::free(reply);
    return result;
}

void TestScreenPowerX11::set_timeout(int seconds)
{
    xcb_set_screen_saver(connection_, int16_t(seconds), 0, XCB_BLANKING_PREFERRED, XCB_EXPOSURES_ALLOWED);
    xcb_force_screen_saver(connection_, XCB_SCREEN_SAVER_RESET);
    xcb_flush(connection_);
}

void TestScreenPowerX11::wait_until_blanked()
{
    QTRY_VERIFY_WITH_TIMEOUT(info() && info()->blanked, 15'000);
}

std::unique_ptr<DashboardApp> TestScreenPowerX11::make_app(std::chrono::milliseconds period)
{
    Backends backends = offline_backends();
    backends.screen_power = make_x11_screen_power(period);
    auto app = std::make_unique<DashboardApp>(backends);
    app->show();
    return app;
}

void TestScreenPowerX11::alert_wakes_a_blanked_screen_data()
{
    QTest::addColumn<bool>("full");
    QTest::newRow("full screen") << true;
    QTest::newRow("pop-up") << false;
}

void TestScreenPowerX11::alert_wakes_a_blanked_screen()
{
    QFETCH(bool, full);
    const auto app = make_app();
    QVERIFY(QTest::qWaitForWindowExposed(app.get()));
    wait_until_blanked();
    const quint32 idle_before = info()->idle_ms;
    QVERIFY(idle_before >= 1'000);

    if (full)
        app->show_emergency_full(QStringLiteral("千葉県北西部"), QStringLiteral("55"));
    else
        app->show_emergency_popup(QStringLiteral("千葉県北西部"), QStringLiteral("30"));
    // Awake, and the idle time back near zero, as after a touch of the mouse.
    QTRY_VERIFY(info() && !info()->blanked && info()->idle_ms < 500);
    QPointer<AlertWindow> alert = app->quake_monitor().alert_window();
    QVERIFY(alert && alert->isVisible());
}

void TestScreenPowerX11::full_screen_holds_blanking_off()
{
    // Reset every 200 ms against a time-out of one second.
    const auto app = make_app(std::chrono::milliseconds(200));
    QVERIFY(QTest::qWaitForWindowExposed(app.get()));
    wait_until_blanked();
    app->toggle_fullscreen(true);
    // Held off through several time-outs: the idle time falls back again and
    // again, and the screen never blanks meanwhile.
    int resets = 0;
    quint32 last_idle = 0;
    bool blanked = false;
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            const std::optional<SaverInfo> now = info();
            if (!now)
                return false;
            if (now->idle_ms < last_idle)
                ++resets;
            last_idle = now->idle_ms;
            blanked = blanked || (resets > 0 && now->blanked);
            return resets >= 15;  // three seconds of resets
        }(),
        15'000);
    QVERIFY(!blanked);

    // Windowed again: the screen may blank, and does.
    app->toggle_fullscreen(false);
    wait_until_blanked();
}

int main(int argc, char *argv[])
{
    keep_workers_joinable();
    // Before the application object, so that Qt connects to it; destroyed after it.
    PrivateXServer server;
    if (server.ok())
        server.use_for_qt();
    g_server = &server;
    int status = 0;
    {
        QApplication app(argc, argv);
        TestScreenPowerX11 test;
        status = finish_test_program(QTest::qExec(&test, argc, argv));
    }
    return status;
}

#include "test_screen_power_x11.moc"
