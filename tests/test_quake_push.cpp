/*
 * Each test builds a DashboardApp through start_app against a local secure WebSocket server and an
 * HTTPS server that answers both the poll path and the history (catch-up) path, with a TestClock
 * feeding the app its wall and steady time. The test sends frames through ws_ and reads the
 * outcome from the app's top-level alert windows (visible_alerts, shown, screen), the monitor's
 * counters (handled_frames, finished_catch_ups, checks().finished_runs()) and the chimes logged by
 * RecordedSound. The servers live for the whole case, so server counters are read as baselines
 * before an action and compared after it. init and cleanup put both servers back to normal mode
 * and empty answers, and cleanup also ends the app, drops sockets and waits for workers, so that
 * nothing from one test reaches the next.
 */
#include "app/dashboard_app.h"
#include "app/early_warning_window.h"
#include "app/quake_monitor.h"
#include "app/tsunami_window.h"
#include "platform/https_client.h"
#include "platform/quake_push_client.h"
#include "quake/alarm_sound.h"
#include "support/alert_runs.h"
#include "support/local_https_server.h"
#include "support/local_websocket_server.h"
#include "support/offline_backends.h"
#include "support/quake_messages.h"
#include "support/test_clock.h"
#include "support/test_data.h"
#include "support/test_main.h"
#include "support/test_pki.h"

#include <QFrame>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <memory>

// The earthquake monitor's push road end to end: a real secure WebSocket
// server and a real HTTPS server (catch-up and poll) on 127.0.0.1, the test
// CA, and a clock of the test's own.

using Reply = LocalHttpsServer::Reply;

namespace {

// Served by the same HTTPS server as the history path; init and cleanup reset both to an empty
// array.
const QString k_poll_path = QStringLiteral("/v2/jma/quake");
// start_app adds the codes and the 20-item limit to this path to form the catch-up URL.
const QString k_history_path = QStringLiteral("/v2/history");
// Generous for a loaded machine: a wait ends as soon as its event happens.
constexpr int k_wait_ms = 20'000;

QByteArray push_fixture(const QString &name)
{
    return test_data(QStringLiteral("quake-push/") + name);
}

// QJsonDocument::object() gives an empty object when the bytes are not a JSON object, so a bad
// fixture shows up as missing members rather than a crash here.
QJsonObject object_of(const QByteArray &json)
{
    return QJsonDocument::fromJson(json).object();
}

// When JMA issued a fixture's message.
QDateTime issued(const QString &name)
{
    // Tests set the clock a second or two after this time so that the message counts as fresh.
    return *service_time(object_of(push_fixture(name))
                             .value(QLatin1String("issue"))
                             .toObject()
                             .value(QLatin1String("time"))
                             .toString());
}

// A /v2/history body of these frames, newest first: `id` instead of `_id`.
QByteArray history_of(const QList<QByteArray> &frames)
{
    // Items keep the order of `frames`, so callers list them newest first as the history serves
    // them.
    QJsonArray items;
    for (const QByteArray &frame : frames) {
        const QJsonDocument doc = QJsonDocument::fromJson(frame);
        // A frame that is not a JSON object goes in as a JSON string, which lets a history hold
        // junk items.
        if (!doc.isObject()) {
            items.append(QString::fromUtf8(frame));
            continue;
        }
        QJsonObject item = doc.object();
        // Messages on the socket carry `_id`; history items carry the same value as `id`.
        if (item.contains(QLatin1String("_id")))
            item.insert(QLatin1String("id"), item.take(QLatin1String("_id")));
        items.append(item);
    }
    return QJsonDocument(items).toJson(QJsonDocument::Compact);
}

// Only the body is set; status, delay, framing and repeat keep the Reply defaults.
Reply body_reply(const QByteArray &body)
{
    Reply r;
    r.body = body;
    return r;
}

// A missing window or label yields a "<no …>" text naming the label, so a failed comparison says
// what was absent; newlines are removed so a wrapped label compares as one line.
QString label_text(const QWidget *window, const QString &name)
{
    const auto *label = window ? window->findChild<QLabel *>(name) : nullptr;
    return label ? label->text().remove(u'\n') : QStringLiteral("<no %1>").arg(name);
}

// Which chimes were played, in order.
class RecordedSound final : public AlarmSound {
public:
    // The log is shared with the test through sounds_, which start_app and every run step clear
    // before reading it.
    explicit RecordedSound(std::shared_ptr<QStringList> log) : log_(std::move(log)) {}
    void play(AlertKind kind) override
    {
        // Indexed by the integer value of AlertKind, so this order has to follow the enum's order.
        static const char *const names[] = {"popup", "full", "eew", "tsunami"};
        log_->append(QLatin1String(names[int(kind)]));
    }
    // Stopping is not logged; only plays are compared.
    void stop() override {}

private:
    std::shared_ptr<QStringList> log_;
};

}  // namespace

// Servers and PKI live for the whole case; the app, clock and baselines are made again for each
// test.
class TestQuakePush : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void pushed_report_alerts_and_the_poll_copy_does_not();
    void early_warning_counts_down_updates_and_cancels();
    void tsunami_warning_for_chiba();
    void test_warning_shows_nothing();
    void dropped_socket_comes_back_with_one_catch_up();
    void catch_up_brings_what_the_socket_missed();
    void catch_up_reads_no_further_than_asked();
    void bad_frames_are_dropped_and_the_connection_stays();
    void fragmented_message_data();
    void fragmented_message();
    void hostile_server_data();
    void hostile_server();
    void unreachable_marker_data();
    void unreachable_marker();
    void runs_through_the_service_data();
    void runs_through_the_service();

private:
    // The area decides which local intensity and tsunami areas the alert windows pick out.
    void start_app(const QDateTime &now, const QString &my_area = QStringLiteral("東京都"));
    // `connections` is a running total of opened connections, not the number open now.
    void wait_connected(int connections = 1);
    QuakeMonitor &monitor() const { return app_->quake_monitor(); }
    const QuakePushClient &client() const { return *monitor().push_client(); }
    QList<QWidget *> visible_alerts() const;
    QWidget *shown(const QString &name) const;
    // Sends a frame and waits until the monitor has handled it.
    void push(const QByteArray &frame);
    // The alert windows on screen and their texts, as alert_runs.h writes them.
    QString screen() const;

    // Created once in initTestCase; both servers take their certificates from it and the app
    // trusts its CA.
    std::unique_ptr<TestPki> pki_;
    std::unique_ptr<LocalHttpsServer> https_;
    std::unique_ptr<LocalWebSocketServer> ws_;
    // Replaced in init so each test starts from a new clock; start_app sets it before the app
    // reads it.
    std::shared_ptr<TestClock> clock_;
    std::unique_ptr<DashboardApp> app_;
    std::shared_ptr<QStringList> sounds_ = std::make_shared<QStringList>();
    // Baselines read in start_app, because the servers and their counts carry over between tests.
    int handshakes_before_ = 0;
    int history_before_ = 0;
};

// A failed PKI or a server that cannot listen stops the whole case here.
void TestQuakePush::initTestCase()
{
    pki_ = std::make_unique<TestPki>();
    QVERIFY2(pki_->ok(), qPrintable(pki_->error()));
    https_ = std::make_unique<LocalHttpsServer>(*pki_);
    QVERIFY(https_->listening());
    ws_ = std::make_unique<LocalWebSocketServer>(*pki_);
    QVERIFY(ws_->listening());
}

void TestQuakePush::init()
{
    ws_->set_mode(LocalWebSocketServer::Mode::Normal);
    https_->set_reply(k_poll_path, body_reply("[]"));
    https_->set_reply(k_history_path, body_reply("[]"));
    clock_ = TestClock::create();
}

// Answers are made fast again before the app goes, so any worker still fetching ends quickly;
// connections are then dropped and awaited before the workers are.
void TestQuakePush::cleanup()
{
    https_->set_reply(k_poll_path, body_reply("[]"));
    https_->set_reply(k_history_path, body_reply("[]"));
    app_.reset();
    ws_->set_mode(LocalWebSocketServer::Mode::Normal);
    ws_->drop_connections();
    QTRY_COMPARE(ws_->open_connections(), 0);
    QVERIFY(wait_for_workers(std::chrono::seconds(20)));
}

void TestQuakePush::cleanupTestCase()
{
    ws_.reset();
    https_.reset();
}

// Builds a fresh app on the shared servers with shortened timings; the previous app, if any, is
// replaced.
void TestQuakePush::start_app(const QDateTime &now, const QString &my_area)
{
    // Read before the app exists so its first handshake and catch-up are counted after these
    // baselines.
    handshakes_before_ = ws_->handshakes();
    history_before_ = https_->request_count(k_history_path);
    // The clock is set before construction so the first reads by the app see `now`.
    clock_->set(now);
    Backends b = offline_backends();
    b.quake_url = https_->url(k_poll_path + QStringLiteral("?limit=1")).toString();
    b.quake_push_url = ws_->url().toString();
    // The catch-up asks for codes 551, 552 and 556 and at most 20 items;
    // catch_up_reads_no_further_than_asked depends on that limit.
    b.quake_history_url =
        https_->url(k_history_path + QStringLiteral("?codes=551&codes=552&codes=556&limit=20")).toString();
    b.https = std::make_shared<const HttpsClient>(QList<QSslCertificate>{pki_->ca_certificate()});
    b.now = clock_->function();
    b.steady_ms = clock_->steady_function();
    sounds_->clear();
    b.alarm_sound = std::make_shared<RecordedSound>(sounds_);
    // A 40 ms poll period lets tests wait for several finished checks in little time.
    b.periods.quake_ms = 40;
    // Back-off starts at 200 ms, so dropped_socket_comes_back_with_one_catch_up expects the first
    // delay in 200–250 ms and the second in 400–500 ms; a silent socket is given up after 3 s.
    b.push_timings = PushTimings{
        .first_retry_ms = 200, .max_retry_ms = 2'000, .ping_ms = 300, .dead_ms = 3'000, .stable_ms = 60'000};
    // A 20 ms alert tick makes countdowns and timed closes follow clock moves quickly.
    b.periods.alert_tick_ms = 20;
    app_ = std::make_unique<DashboardApp>(b);
    // The area is set after construction and before the window is shown.
    app_->config->set_my_area(my_area);
    app_->show();
}

// A connection only counts as ready once it is open and its catch-up has finished, one catch-up
// per connection, so later counts start from a settled state.
void TestQuakePush::wait_connected(int connections)
{
    QTRY_VERIFY_WITH_TIMEOUT(client().connections() >= connections && client().is_open(), k_wait_ms);
    QTRY_VERIFY_WITH_TIMEOUT(monitor().finished_catch_ups() >= connections, k_wait_ms);
}

// Only direct children of the app that are AlertWindows and visible; a closed window drops out
// even before it is deleted.
QList<QWidget *> TestQuakePush::visible_alerts() const
{
    QList<QWidget *> out;
    for (QWidget *w : app_->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (w->isVisible() && qobject_cast<AlertWindow *>(w))
            out << w;
    return out;
}

// Null unless exactly one alert is on screen and it has this name, so a check with shown also
// proves no other alert opened.
QWidget *TestQuakePush::shown(const QString &name) const
{
    const QList<QWidget *> alerts = visible_alerts();
    return alerts.size() == 1 && alerts.first()->objectName() == name ? alerts.first() : nullptr;
}

// The count is read before sending, so a frame handled very quickly still raises it past
// `handled`.
void TestQuakePush::push(const QByteArray &frame)
{
    const int handled = monitor().handled_frames();
    ws_->send_text(frame);
    QTRY_VERIFY_WITH_TIMEOUT(monitor().handled_frames() > handled, k_wait_ms);
}

// Issued two seconds before `now`, the pushed report is fresh and opens the full-screen window for
// the 5強 in Tokyo.
void TestQuakePush::pushed_report_alerts_and_the_poll_copy_does_not()
{
    const QString file = QStringLiteral("551-tokyo-5plus-ws.json");
    start_app(issued(file).addSecs(2));
    wait_connected();

    // Sent without push() because the test waits on the window instead of the frame counter.
    ws_->send_text(push_fixture(file));
    QTRY_VERIFY(shown(QStringLiteral("emergency_full")));
    QWidget *alert = shown(QStringLiteral("emergency_full"));
    QCOMPARE(label_text(alert, QStringLiteral("emergency_full_place_label")),
             QStringLiteral("震源: 千葉県北西部"));
    QCOMPARE(label_text(alert, QStringLiteral("emergency_full_local_label")),
             QStringLiteral("東京都 震度5強"));
    alert->close();

    // A minute later the poll serves the same report under another id.
    clock_->advance_s(60);
    // The poll's copy carries a different id; last_eq_id shows the poll read it, and three more
    // checks with no window show it was taken for the report already alerted.
    https_->set_reply(k_poll_path, body_reply(test_data(QStringLiteral("quake/tokyo-5plus-jma.json"))));
    QTRY_COMPARE_WITH_TIMEOUT(*app_->last_eq_id, QJsonValue(QStringLiteral("6750a0fde2d3f4a5b6c7a0aa")),
                              k_wait_ms);
    const int checks = monitor().checks().finished_runs();
    QTRY_VERIFY_WITH_TIMEOUT(monitor().checks().finished_runs() >= checks + 3, k_wait_ms);
    QVERIFY(visible_alerts().isEmpty());
}

// At issue plus two seconds the countdown reads 10 seconds, and three seconds later 7, as the
// window counts down from the test clock.
void TestQuakePush::early_warning_counts_down_updates_and_cancels()
{
    start_app(issued(QStringLiteral("556-tokyo-serial1.json")).addSecs(2));
    wait_connected();

    ws_->send_text(push_fixture(QStringLiteral("556-tokyo-serial1.json")));
    QTRY_VERIFY(shown(QStringLiteral("early_warning")));
    // A QPointer so the test can see the window deleted after the cancellation.
    const QPointer<QWidget> window = shown(QStringLiteral("early_warning"));
    QCOMPARE(label_text(window, QStringLiteral("early_warning_heading_label")),
             QStringLiteral("緊急地震速報"));
    QCOMPARE(label_text(window, QStringLiteral("early_warning_intensity_label")),
             QStringLiteral("東京都 予想震度 4～5弱"));
    QTRY_COMPARE(label_text(window, QStringLiteral("early_warning_countdown_label")),
                 QStringLiteral("到達まで あと 10 秒"));
    clock_->advance_s(3);
    QTRY_COMPARE(label_text(window, QStringLiteral("early_warning_countdown_label")),
                 QStringLiteral("到達まで あと 7 秒"));

    // The next serial changes the same window.
    clock_->set(issued(QStringLiteral("556-tokyo-serial2.json")).addSecs(1));
    // The second serial updates the window already open; the pointer comparison below proves no
    // new window replaced it.
    ws_->send_text(push_fixture(QStringLiteral("556-tokyo-serial2.json")));
    QTRY_COMPARE(label_text(window, QStringLiteral("early_warning_status_label")), QStringLiteral("第2報"));
    QCOMPARE(shown(QStringLiteral("early_warning")), window.data());
    QCOMPARE(label_text(window, QStringLiteral("early_warning_intensity_label")),
             QStringLiteral("東京都 予想震度 5弱程度以上"));

    // The cancellation says so, then closes it ten seconds later.
    clock_->set(issued(QStringLiteral("556-tokyo-cancelled.json")).addSecs(1));
    ws_->send_text(push_fixture(QStringLiteral("556-tokyo-cancelled.json")));
    QTRY_COMPARE(label_text(window, QStringLiteral("early_warning_status_label")),
                 QStringLiteral("取り消されました"));
    // Ten seconds after the cancellation the window is deleted, not only hidden.
    clock_->advance_s(10);
    QTRY_VERIFY(window.isNull());
    QVERIFY(visible_alerts().isEmpty());
}

void TestQuakePush::tsunami_warning_for_chiba()
{
    const QString file = QStringLiteral("552-02-jma-2025-07-30-0940-kamchatka-warning-upgraded.json");
    // My area is Chiba, so the tsunami window lists the Chiba coast first.
    start_app(issued(file).addSecs(2), QStringLiteral("千葉県"));
    wait_connected();
    ws_->send_text(push_fixture(file));
    QTRY_VERIFY(shown(QStringLiteral("tsunami")));
    QWidget *window = shown(QStringLiteral("tsunami"));
    QCOMPARE(label_text(window, QStringLiteral("tsunami_heading_label")), QStringLiteral("津波警報"));
    QCOMPARE(label_text(window, QStringLiteral("tsunami_area_label_1")),
             QStringLiteral("千葉県九十九里・外房　第1波 10:30　最大 ３ｍ"));
}

void TestQuakePush::test_warning_shows_nothing()
{
    start_app(issued(QStringLiteral("556-tokyo-test.json")).addSecs(2));
    wait_connected();
    push(push_fixture(QStringLiteral("556-tokyo-test.json")));
    QVERIFY(visible_alerts().isEmpty());
    // The same warning without the test mark would have shown.
    QJsonObject real = object_of(push_fixture(QStringLiteral("556-tokyo-test.json")));
    // Without the test member the message is a real warning; a new `_id` keeps it from being taken
    // for the test message already handled.
    real.remove(QLatin1String("test"));
    real.insert(QLatin1String("_id"), QStringLiteral("69cc6e87e88ee598246b0005"));
    ws_->send_text(QJsonDocument(real).toJson(QJsonDocument::Compact));
    QTRY_VERIFY(shown(QStringLiteral("early_warning")));
}

void TestQuakePush::dropped_socket_comes_back_with_one_catch_up()
{
    // No message is sent, so the real current time is enough.
    start_app(QDateTime::currentDateTime());
    wait_connected();
    // One handshake and one history request for the first connection.
    QCOMPARE(ws_->handshakes(), handshakes_before_ + 1);
    QCOMPARE(https_->request_count(k_history_path), history_before_ + 1);

    ws_->drop_connections();
    wait_connected(2);
    QCOMPARE(ws_->handshakes(), handshakes_before_ + 2);
    // One catch-up for the one reconnect, after the first step of the back-off
    // (200 ms here, 1 s in the program) with up to a quarter more of jitter.
    QCOMPARE(https_->request_count(k_history_path), history_before_ + 2);
    // The delay is read from the client, so the range covers the first back-off step plus up to a
    // quarter of jitter.
    QVERIFY2(client().last_retry_delay_ms() >= 200 && client().last_retry_delay_ms() <= 250,
             qPrintable(QString::number(client().last_retry_delay_ms())));

    // A second drop waits the next step.
    ws_->drop_connections();
    wait_connected(3);
    QCOMPARE(https_->request_count(k_history_path), history_before_ + 3);
    // The second drop doubles the step to 400 ms, again with up to a quarter more.
    QVERIFY2(client().last_retry_delay_ms() >= 400 && client().last_retry_delay_ms() <= 500,
             qPrintable(QString::number(client().last_retry_delay_ms())));
}

void TestQuakePush::catch_up_brings_what_the_socket_missed()
{
    const QString warning = QStringLiteral("556-tokyo-serial1.json");
    // Served newest first: junk, an ignored code, a tsunami forecast for Tokyo
    // issued eight months earlier (stale), the early warning (fresh).
    https_->set_reply(
        k_history_path,
        body_reply(history_of(
            {"not an object", push_fixture(QStringLiteral("561-ws-2026-08-09-userquake.json")),
             push_fixture(QStringLiteral("552-02-jma-2025-07-30-0940-kamchatka-warning-upgraded.json")),
             push_fixture(warning)})));
    start_app(issued(warning).addSecs(2));
    wait_connected();
    QTRY_VERIFY(shown(QStringLiteral("early_warning")));
    // Of the four history items two enter the ledger, and only the early warning opens a window.
    QCOMPARE(monitor().state().ledger().message_count(), std::size_t(2));

    // The socket brings the early warning again: it is known by its id.
    shown(QStringLiteral("early_warning"))->close();
    QTRY_VERIFY(visible_alerts().isEmpty());
    // The repeated message is dropped by its id: the ledger count stays at two and no window
    // reopens.
    push(push_fixture(warning));
    QCOMPARE(monitor().state().ledger().message_count(), std::size_t(2));
    QVERIFY(visible_alerts().isEmpty());
}

void TestQuakePush::catch_up_reads_no_further_than_asked()
{
    // The catch-up asks for 20 items. The answer starts with the newest, an
    // early warning, and goes on with a million items of another code (216 MB,
    // far past the 16 MiB cap on an answer read whole): reading stops after
    // the twentieth, so the warning still shows.
    const QString warning = QStringLiteral("556-tokyo-serial1.json");
    const QByteArray other = push_fixture(QStringLiteral("561-ws-2026-08-09-userquake.json"));
    Reply endless;
    // The warning's history array without its closing bracket, then a comma, so the array stays
    // open.
    endless.before = history_of({push_fixture(warning)}).chopped(1) + ',';
    // One 561 item without the array brackets plus a comma; repeated a million times it makes the
    // long tail.
    endless.body = history_of({other}).sliced(1).chopped(1) + ',';
    endless.repeat = 1'000'000;
    // `null]` closes the array after the last comma.
    endless.after = "null]";
    https_->set_reply(k_history_path, endless);
    start_app(issued(warning).addSecs(2));
    wait_connected();
    QTRY_VERIFY(shown(QStringLiteral("early_warning")));
    // The warning is the only item that enters the ledger; the 561 items that were read add
    // nothing.
    QCOMPARE(monitor().state().ledger().message_count(), std::size_t(1));
}

void TestQuakePush::bad_frames_are_dropped_and_the_connection_stays()
{
    const QString file = QStringLiteral("551-tokyo-5plus-ws.json");
    start_app(issued(file).addSecs(2));
    wait_connected();
    const QJsonObject good = object_of(push_fixture(file));
    // Each bad frame is the good report with one member replaced by a value of the wrong kind.
    const auto with = [&good](const char *member, const QJsonValue &value) {
        QJsonObject o = good;
        o.insert(QLatin1String(member), value);
        return QJsonDocument(o).toJson(QJsonDocument::Compact);
    };
    const QList<QByteArray> bad = {
        "not JSON at all",
        "{\"code\":551,",
        "[]",
        "\"a text\"",
        "42",
        "null",
        "{}",
        with("code", QStringLiteral("551")),
        with("_id", 42),
        with("issue", QJsonValue::Null),
        with("earthquake", QJsonArray()),
        with("points", QStringLiteral("everywhere")),
        push_fixture(QStringLiteral("561-ws-2026-08-09-userquake.json")),
        push_fixture(QStringLiteral("9611-ws-2026-08-09-evaluation.json")),
        push_fixture(QStringLiteral("556-03-abridged-2026-04-01-ibaraki-serial1.json")),
    };
    // handled_frames rises for rejected frames as well, so it can count every bad frame through.
    const int handled = monitor().handled_frames();
    for (const QByteArray &frame : bad)
        ws_->send_text(frame);
    // An exact count: each bad frame is handled once and none is lost or counted twice.
    QTRY_COMPARE_WITH_TIMEOUT(monitor().handled_frames(), handled + int(bad.size()), k_wait_ms);
    QVERIFY(visible_alerts().isEmpty());

    // Still the same connection, and it still brings alerts.
    ws_->send_text(push_fixture(file));
    QTRY_VERIFY(shown(QStringLiteral("emergency_full")));
    // Still the first connection and the first handshake: no bad frame closed the socket.
    QCOMPARE(client().connections(), 1);
    QCOMPARE(ws_->handshakes(), handshakes_before_ + 1);
}

void TestQuakePush::fragmented_message_data()
{
    // The 551 report cut before each of `cuts` (byte offsets), or, when
    // `pieces` is set, padded to 1 MB with a text of three-byte characters and
    // cut into that many equal fragments, most of them inside a character.
    QTest::addColumn<QList<qsizetype>>("cuts");
    QTest::addColumn<int>("pieces");
    // Offset of the first byte of 千; it is three bytes in UTF-8, so cutting at +1 or +2 splits the
    // character.
    const qsizetype chiba = push_fixture(QStringLiteral("551-tokyo-5plus-ws.json")).indexOf("千葉県北西部");
    QTest::newRow("one frame") << QList<qsizetype>{} << 0;
    QTest::newRow("two frames cut after the first byte of 千") << QList<qsizetype>{chiba + 1} << 0;
    QTest::newRow("two frames cut before the last byte of 千") << QList<qsizetype>{chiba + 2} << 0;
    QTest::newRow("千 across three frames, one byte in the middle one")
        << QList<qsizetype>{chiba + 1, chiba + 2} << 0;
    // A cut at 0 gives an empty first fragment, and the repeated cut gives empty fragments between
    // the two halves.
    QTest::newRow("empty fragments around the cut")
        << QList<qsizetype>{0, chiba + 1, chiba + 1, chiba + 1} << 0;
    QTest::newRow("1 MB in 10,000 fragments") << QList<qsizetype>{} << 10'000;
}

void TestQuakePush::fragmented_message()
{
    QFETCH(QList<qsizetype>, cuts);
    QFETCH(int, pieces);
    const QString file = QStringLiteral("551-tokyo-5plus-ws.json");
    start_app(issued(file).addSecs(2));
    wait_connected();
    if (pieces > 0) {
        QJsonObject padded = object_of(push_fixture(file));
        // 1024 × 1024 / 3 = 349,525 characters of three bytes each, 1,048,575 bytes of padding.
        padded.insert(QLatin1String("comment"), QString(1024 * 1024 / 3, u'震'));
        // Around 105 bytes per fragment, not a multiple of three, so most boundaries fall inside a
        // character.
        ws_->send_in_fragments(QJsonDocument(padded).toJson(QJsonDocument::Compact), pieces);
    } else {
        // Cut at each offset in `cuts`; an empty list sends the report as one frame.
        ws_->send_fragments(push_fixture(file), cuts);
    }
    // As the same report in one frame alerts, on the same connection.
    QTRY_VERIFY_WITH_TIMEOUT(shown(QStringLiteral("emergency_full")), k_wait_ms);
    QCOMPARE(
        label_text(shown(QStringLiteral("emergency_full")), QStringLiteral("emergency_full_local_label")),
        QStringLiteral("東京都 震度5強"));
    QCOMPARE(client().connections(), 1);
    QCOMPARE(ws_->handshakes(), handshakes_before_ + 1);
}

void TestQuakePush::hostile_server_data()
{
    QTest::addColumn<QString>("what");
    // The flood is the only row that keeps its first connection.
    QTest::addColumn<bool>("reconnects");  // the connection is lost and comes back
    QTest::newRow("20 MiB frame: refused unread, connection closed") << "huge" << true;
    QTest::newRow("text frame that is not UTF-8") << "invalid-utf8" << true;
    QTest::newRow("message cut off inside its last character") << "unfinished-character" << true;
    QTest::newRow("5 MiB message in 50 fragments of 100 KiB") << "huge-in-fragments" << true;
    QTest::newRow("one fragment more than allowed") << "too-many-fragments" << true;
    QTest::newRow("1000 frames a second for 5 s") << "flood" << false;
    QTest::newRow("accepts TCP, never completes the handshake") << "no-handshake" << true;
    QTest::newRow("stops reading after the handshake: no pong") << "deaf" << true;
}

void TestQuakePush::hostile_server()
{
    QFETCH(QString, what);
    QFETCH(bool, reconnects);
    const QString file = QStringLiteral("551-tokyo-5plus-ws.json");
    // The mode is set before start_app so the app's first connection meets it.
    if (what == QLatin1String("no-handshake"))
        ws_->set_mode(LocalWebSocketServer::Mode::NoHandshake);
    else if (what == QLatin1String("deaf"))
        ws_->set_mode(LocalWebSocketServer::Mode::Deaf);
    // Baseline of accepted TCP connections, which count even when no handshake follows.
    const int accepted = ws_->accepted();
    start_app(issued(file).addSecs(2));

    if (what == QLatin1String("no-handshake")) {
        // Given up after the dead time and tried again, still without a handshake.
        QTRY_VERIFY_WITH_TIMEOUT(ws_->accepted() >= accepted + 2, k_wait_ms);
        // connections() counts only opened WebSockets, so none has been counted yet.
        QCOMPARE(client().connections(), 0);
        // Back to normal, so the next retry completes and counts as the first connection.
        ws_->set_mode(LocalWebSocketServer::Mode::Normal);
    } else if (what == QLatin1String("deaf")) {
        // The connection opens; with the server no longer reading, pongs do not come and the
        // client gives it up after the dead time.
        QTRY_VERIFY_WITH_TIMEOUT(client().connections() >= 1, k_wait_ms);
        ws_->set_mode(LocalWebSocketServer::Mode::Normal);
    } else {
        wait_connected();
        if (what == QLatin1String("huge")) {
            ws_->send_huge_frame(20 * 1024 * 1024);
        } else if (what == QLatin1String("invalid-utf8")) {
            QByteArray frame = push_fixture(file);
            // The place name is replaced by bytes that are not valid UTF-8, sent as a text frame
            // as they stand.
            frame.replace("千葉県北西部", "\xc3\x28\xa0\xa1\xf0\x28\x8c\xbc");
            ws_->send_raw_text_frame(frame);
        } else if (what == QLatin1String("unfinished-character")) {
            // The first two bytes of 千, and the message ends.
            const QByteArray message = push_fixture(file) + QByteArray("千").first(2);
            // Cut before the final byte, so the message ends on the second byte of 千.
            ws_->send_fragments(message, {message.size() - 1});
        } else if (what == QLatin1String("huge-in-fragments")) {
            // 5 MiB in 50 fragments of about 100 KiB each.
            ws_->send_in_fragments(QByteArray(5 * 1024 * 1024, ' '), 50);
        } else if (what == QLatin1String("too-many-fragments")) {
            // One more fragment than the client accepts for a message.
            ws_->send_in_fragments(push_fixture(file), k_max_push_fragments + 1);
        } else {
            // Each a new message id, all the same report.
            QByteArray frame = push_fixture(file);
            frame.replace("6750a0c1e2d3f4a5b6c7a055", "flood0000000000%1");
            const int handled = monitor().handled_frames();
            // 1,000 frames a second for 5 seconds, 5,000 in all.
            ws_->flood(frame, 1'000, 5);
            QTRY_VERIFY_WITH_TIMEOUT(ws_->flood_sent() == 5'000, 30'000);
            QTRY_VERIFY_WITH_TIMEOUT(monitor().handled_frames() >= handled + 5'000, 30'000);
            // The first alerted; the rest were the same report. The sets stayed bounded.
            QCOMPARE(visible_alerts().size(), 1);
            // However many ids arrive, the ledger's message and report sets stay within their
            // bounds.
            QVERIFY(monitor().state().ledger().message_count() <= MessageLedger::k_capacity);
            QVERIFY(monitor().state().ledger().report_count() <= 2 * MessageLedger::k_capacity);
            visible_alerts().first()->close();
            QTRY_VERIFY(visible_alerts().isEmpty());
        }
    }

    if (reconnects) {
        // After no-handshake, the first connection to open is the retry, so one; elsewhere the
        // first plus its reconnect make two.
        wait_connected(what == QLatin1String("no-handshake") ? 1 : 2);
    }
    QCOMPARE(client().connections(), reconnects ? (what == QLatin1String("no-handshake") ? 1 : 2) : 1);

    // The poll kept going all along.
    const int checks = monitor().checks().finished_runs();
    QTRY_VERIFY_WITH_TIMEOUT(monitor().checks().finished_runs() >= checks + 3, k_wait_ms);

    // And the socket brings the next report, a newer quake.
    QByteArray next = push_fixture(file);
    // A new id and a quake seven minutes later, so the report is for a newer quake and alerts
    // again.
    next.replace("6750a0c1e2d3f4a5b6c7a055", "679850620d8fcd2d4d0abe8b");
    next.replace("2021/10/07 22:41:00", "2021/10/07 22:48:00");
    ws_->send_text(next);
    QTRY_VERIFY_WITH_TIMEOUT(shown(QStringLiteral("emergency_full")), k_wait_ms);
}

void TestQuakePush::unreachable_marker_data()
{
    QTest::addColumn<bool>("socket_comes_back");
    QTest::newRow("the poll answers again") << false;
    QTest::newRow("the socket connects") << true;
}

void TestQuakePush::unreachable_marker()
{
    QFETCH(bool, socket_comes_back);
    // Every source fails: the socket never completes a handshake and both HTTPS paths close
    // without a reply.
    ws_->set_mode(LocalWebSocketServer::Mode::NoHandshake);
    Reply closed;
    closed.close_without_reply = true;
    https_->set_reply(k_poll_path, closed);
    https_->set_reply(k_history_path, closed);
    start_app(QDateTime::currentDateTime());
    QLabel *marker = app_->quake_status_label;
    QVERIFY(marker);
    // Waiting for exposure lets the layout settle before geometries are taken as the baseline.
    QVERIFY(QTest::qWaitForWindowExposed(app_.get()));
    // The panels, not their texts, which their own activities change meanwhile.
    const QList<QWidget *> others = {app_->date_label,     app_->time_label,  app_->settings_btn,
                                     app_->fullscreen_btn, app_->music_frame, app_->news_frame};
    QList<QRect> before;
    for (QWidget *w : others)
        before << w->geometry();

    const int checks = monitor().checks().finished_runs();
    // After two failed checks and again after 59 s on the test clock the marker stays hidden; it
    // appears once the clock reaches 60 s without an answer.
    QTRY_VERIFY_WITH_TIMEOUT(monitor().checks().finished_runs() >= checks + 2, k_wait_ms);
    QVERIFY(marker->isHidden());
    clock_->advance_s(59);
    const int later = monitor().checks().finished_runs();
    QTRY_VERIFY_WITH_TIMEOUT(monitor().checks().finished_runs() >= later + 2, k_wait_ms);
    QVERIFY(marker->isHidden());
    clock_->advance_s(1);
    QTRY_VERIFY(marker->isVisible());
    QCOMPARE(marker->text(), QStringLiteral("地震情報 未接続"));
    // Readable, inside the window, and nothing else moved.
    QVERIFY(marker->font().pixelSize() >= 14);
    // The marker's rectangle, mapped into the window, lies inside the window.
    QVERIFY(app_->rect().contains(QRect(marker->mapTo(app_.get(), QPoint(0, 0)), marker->size())));
    for (qsizetype i = 0; i < others.size(); ++i)
        QCOMPARE(others[i]->geometry(), before[i]);
    // The marker also must not cover the date label or the settings button.
    for (QWidget *w :
         {static_cast<QWidget *>(app_->date_label), static_cast<QWidget *>(app_->settings_btn)}) {
        const QRect r(w->mapTo(app_.get(), QPoint(0, 0)), w->size());
        QVERIFY(!r.intersects(QRect(marker->mapTo(app_.get(), QPoint(0, 0)), marker->size())));
    }

    // Either source answering again is enough to hide the marker.
    if (socket_comes_back)
        ws_->set_mode(LocalWebSocketServer::Mode::Normal);
    else
        https_->set_reply(k_poll_path, body_reply("[]"));
    QTRY_VERIFY_WITH_TIMEOUT(marker->isHidden(), k_wait_ms);
}

// Report windows come first, then early warnings, then tsunami windows, whatever the order on
// screen, joined by " ; ".
QString TestQuakePush::screen() const
{
    QStringList windows;
    for (const QWidget *w : visible_alerts())
        if (w->objectName().startsWith(QLatin1String("emergency_"))) {
            // Strips the ten characters of "emergency_", leaving the kind, such as "full" or
            // "popup".
            const QString kind = w->objectName().mid(10);
            const QString local = QStringLiteral("emergency_%1_local_label").arg(kind);
            // The local-intensity part is left empty while its label is hidden.
            windows << QStringLiteral("%1: %2 | %3 | %4")
                           .arg(kind, label_text(w, QStringLiteral("emergency_%1_place_label").arg(kind)),
                                label_text(w, QStringLiteral("emergency_%1_max_label").arg(kind)),
                                w->findChild<QLabel *>(local)->isVisible() ? label_text(w, local)
                                                                           : QString());
        }
    for (QWidget *w : visible_alerts()) {
        if (w->objectName() == QLatin1String("early_warning"))
            windows << QStringLiteral("eew: %1 | %2 | %3 | %4")
                           .arg(label_text(w, QStringLiteral("early_warning_status_label")),
                                label_text(w, QStringLiteral("early_warning_place_label")),
                                label_text(w, QStringLiteral("early_warning_intensity_label")),
                                label_text(w, QStringLiteral("early_warning_countdown_label")));
    }
    for (QWidget *w : visible_alerts()) {
        if (w->objectName() != QLatin1String("tsunami"))
            continue;
        const auto *status = w->findChild<QLabel *>(QStringLiteral("tsunami_status_label"));
        // The status text is added only while its label is visible.
        windows << QStringLiteral("tsunami: %1 | %2")
                           .arg(label_text(w, QStringLiteral("tsunami_heading_label")),
                                label_text(w, QStringLiteral("tsunami_area_label_1"))) +
                       (status->isVisible() ? QStringLiteral(" | ") + status->text() : QString());
    }
    return windows.join(QStringLiteral(" ; "));
}

void TestQuakePush::runs_through_the_service_data()
{
    // Rows come from alert_runs.h with the columns area, min_intensity and steps.
    add_alert_runs();
}

void TestQuakePush::runs_through_the_service()
{
    QFETCH(QString, area);
    QFETCH(int, min_intensity);
    QFETCH(QStringList, steps);
    // Screens and sounds as the alert state's own runs expect them, this time
    // through the socket and the poll of a running program.
    start_app(QDateTime::currentDateTime(), area);
    app_->config->set_min_intensity(min_intensity);
    wait_connected();
    QDateTime now = clock_->now();
    for (const QString &step : steps) {
        // Each step is "action ⇒ sounds ⇒ screen".
        const QStringList parts = step.split(QStringLiteral(" ⇒ "));
        QCOMPARE(parts.size(), 3);
        const QString what = parts[0];
        // Cleared before each step, so the sounds column covers this step only.
        sounds_->clear();
        // "close report", "close eew" or any other slot name, which closes the tsunami window.
        if (what.startsWith(QLatin1String("close "))) {
            const QString slot = what.mid(6);
            QPointer<QWidget> w;
            if (slot == QLatin1String("report"))
                w = monitor().alert_window();
            else if (slot == QLatin1String("eew"))
                w = monitor().early_warning_window();
            else
                w = monitor().tsunami_window();
            QVERIFY(w);
            w->close();
            // The step waits for the window to be deleted, not only hidden.
            QTRY_VERIFY(w.isNull());
        } else if (what.startsWith(u'+')) {
            // "+N" moves both the tracked time and the clock on by N seconds.
            now = now.addSecs(what.mid(1).toInt());
            clock_->advance_s(what.mid(1).toInt());
        } else if (what.startsWith(QLatin1String("clock "))) {
            // "clock N" sets the clock to the tracked time plus N seconds.
            now = now.addSecs(what.mid(6).toInt());
            clock_->set(now);
        } else if (what.startsWith(QLatin1String("area "))) {
            app_->config->set_my_area(what.mid(5));
        } else if (what.startsWith(QLatin1String("min "))) {
            app_->config->set_min_intensity(what.mid(4).toInt());
        } else if (what == QLatin1String("off") || what == QLatin1String("on")) {
            app_->config->set_eq_enabled(what == QLatin1String("on"));
        } else {
            // Any other action names a message: the clock is set to its issue time plus the step's
            // delay before it is delivered.
            const MessageStep step = message_step(what);
            QJsonObject body = messages::changed(step.recipe);
            now = messages::message_of(body).issue_time.addSecs(step.after_s);
            clock_->set(now);
            // A poll step serves the message as a one-item array with `id` in place of `_id`.
            if (step.poll) {
                const QJsonValue id = body.take(QLatin1String("_id"));
                body.insert(QLatin1String("id"), id);
                https_->set_reply(k_poll_path,
                                  body_reply(QJsonDocument(QJsonArray{body}).toJson(QJsonDocument::Compact)));
                // The id shows the poll has read this message.
                QTRY_COMPARE_WITH_TIMEOUT(*app_->last_eq_id, id, k_wait_ms);
                // The run that saw it has handed its result over once a later run ends.
                const int runs = monitor().checks().finished_runs();
                QTRY_VERIFY_WITH_TIMEOUT(monitor().checks().finished_runs() > runs, k_wait_ms);
            } else {
                push(QJsonDocument(body).toJson(QJsonDocument::Compact));
            }
        }
        // The screen settles at once, or at the monitor's next tick after the clock moved.
        QTRY_COMPARE_WITH_TIMEOUT(screen(), parts[2], k_wait_ms);
        // "-" stands for a step in which no chime played.
        QCOMPARE(sounds_->isEmpty() ? QStringLiteral("-") : sounds_->join(u','), parts[1]);
    }
}

LUMAROO_TEST_MAIN(TestQuakePush)
#include "test_quake_push.moc"
