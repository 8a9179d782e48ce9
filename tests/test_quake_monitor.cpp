#include "app/dashboard_app.h"
#include "app/quake_monitor.h"
#include "common/worker_thread.h"
#include "platform/https_client.h"
#include "support/local_https_server.h"
#include "support/offline_backends.h"
#include "support/test_clock.h"
#include "support/test_data.h"
#include "support/test_main.h"
#include "support/test_pki.h"

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QTest>

#include <memory>

using Reply = LocalHttpsServer::Reply;
Q_DECLARE_METATYPE(LocalHttpsServer::Reply)

namespace {

const QString k_path = QStringLiteral("/v2/jma/quake");
// Short enough to see many checks in a test; the 5-second request timeout is fixed.
constexpr int k_period_ms = 40;

QByteArray fixture(const QString &name)
{
    return test_data(QStringLiteral("quake/") + name);
}

Reply body_reply(const QByteArray &body, int status = 200)
{
    Reply r;
    r.status = status;
    r.body = body;
    return r;
}

// The alert windows the monitor opened and that are still on screen.
QList<QWidget *> visible_alerts(const QWidget *app, const QString &name)
{
    QList<QWidget *> shown;
    for (QWidget *w : app->findChildren<QWidget *>(name, Qt::FindDirectChildrenOnly))
        if (w->isVisible())
            shown << w;
    return shown;
}

QList<QWidget *> any_visible_alert(const QWidget *app)
{
    return visible_alerts(app, QStringLiteral("emergency_full")) +
           visible_alerts(app, QStringLiteral("emergency_popup"));
}

// Checks of the running window's earthquake chain that have ended.
int finished_checks(const DashboardApp &app)
{
    return app.quake_monitor().checks().finished_runs();
}

// The report of `body` as a later quake's: a new id, and the quake an hour
// later, so that it is not taken for a further report of the same quake.
QByteArray later_quake(const QByteArray &body, const QString &id)
{
    QJsonArray reports = QJsonDocument::fromJson(body).array();
    QJsonObject report = reports.at(0).toObject();
    report.insert(QLatin1String("id"), id);
    QJsonObject earthquake = report.value(QLatin1String("earthquake")).toObject();
    const QDateTime time = QDateTime::fromString(earthquake.value(QLatin1String("time")).toString(),
                                                 QStringLiteral("yyyy/MM/dd HH:mm:ss"));
    earthquake.insert(QLatin1String("time"),
                      time.addSecs(3600).toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")));
    report.insert(QLatin1String("earthquake"), earthquake);
    reports.replace(0, report);
    return QJsonDocument(reports).toJson(QJsonDocument::Compact);
}

// When JMA issued the report of a /v2/jma/quake body.
QDateTime issued_of(const QByteArray &body)
{
    const QJsonObject report = QJsonDocument::fromJson(body).array().at(0).toObject();
    return *service_time(
        report.value(QLatin1String("issue")).toObject().value(QLatin1String("time")).toString());
}

QString label_text(const QWidget *window, const QString &name)
{
    const auto *label = window->findChild<QLabel *>(name);
    return label ? label->text() : QString();
}

}  // namespace

class TestQuakeMonitor : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void new_report_alerts_once_data();
    void new_report_alerts_once();
    void alerts_off_send_no_request();
    void failed_check_keeps_chain_data();
    void failed_check_keeps_chain();

private:
    // The clock stands a few seconds after `body`'s report was issued: a
    // report from years ago opens nothing.
    void start_app(const QByteArray &body);

    std::unique_ptr<TestPki> pki_;
    std::unique_ptr<LocalHttpsServer> server_;
    std::unique_ptr<DashboardApp> app_;
};

void TestQuakeMonitor::initTestCase()
{
    pki_ = std::make_unique<TestPki>();
    QVERIFY2(pki_->ok(), qPrintable(pki_->error()));
    server_ = std::make_unique<LocalHttpsServer>(*pki_);
    QVERIFY(server_->listening());
}

void TestQuakeMonitor::init()
{
    server_->set_untrusted(false);
    server_->set_reply(k_path, body_reply("[]"));
}

void TestQuakeMonitor::start_app(const QByteArray &body)
{
    Backends b = offline_backends();
    b.now = TestClock::create(issued_of(body).addSecs(5))->function();
    b.quake_url = server_->url(k_path + QStringLiteral("?limit=1")).toString();
    b.https = std::make_shared<const HttpsClient>(QList<QSslCertificate>{pki_->ca_certificate()});
    b.periods.quake_ms = k_period_ms;
    app_ = std::make_unique<DashboardApp>(b);
    app_->show();
}

void TestQuakeMonitor::cleanup()
{
    // The chain ends with the window; let its last worker finish against a fast
    // answer before the next test changes the server.
    server_->set_untrusted(false);
    server_->set_reply(k_path, body_reply("[]"));
    app_.reset();
    QVERIFY(wait_for_workers(std::chrono::seconds(20)));
}

void TestQuakeMonitor::cleanupTestCase()
{
    server_.reset();
}

void TestQuakeMonitor::new_report_alerts_once_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("place");
    QTest::addColumn<QString>("max");
    QTest::newRow("tokyo station at 5弱: full screen")
        << "tokyo-station-45.json" << 200 << "emergency_full" << QStringLiteral("震源: 千葉県北西部")
        << QStringLiteral("最大震度 5弱");
    QTest::newRow("tokyo station at 3: pop-up")
        << "tokyo-station-30.json" << 200 << "emergency_popup" << QStringLiteral("震源: 千葉県北西部")
        << QStringLiteral("最大震度 3");
    QTest::newRow("real prompt report, tokyo regions at 3")
        << "05-scaleprompt-yamanashi-2021-45.json" << 200 << "emergency_popup" << QStringLiteral("震源: 調査中")
        << QStringLiteral("最大震度 5弱");
    QTest::newRow("body read whatever the status")
        << "tokyo-station-45.json" << 503 << "emergency_full" << QStringLiteral("震源: 千葉県北西部")
        << QStringLiteral("最大震度 5弱");
}

void TestQuakeMonitor::new_report_alerts_once()
{
    QFETCH(QString, file);
    QFETCH(int, status);
    QFETCH(QString, window);
    QFETCH(QString, place);
    QFETCH(QString, max);
    const QByteArray body = fixture(file);
    server_->set_reply(k_path, body_reply(body, status));
    start_app(body);

    QTRY_COMPARE(visible_alerts(app_.get(), window).size(), 1);
    QWidget *alert = visible_alerts(app_.get(), window).first();
    QCOMPARE(label_text(alert, window + QStringLiteral("_place_label")), place);
    QCOMPARE(label_text(alert, window + QStringLiteral("_max_label")), max);
    QCOMPARE(*app_->last_eq_id,
             QJsonDocument::fromJson(body).array().at(0).toObject().value(QLatin1String("id")));
    alert->close();

    // The same report on the following checks raises nothing.
    const int seen = finished_checks(*app_);
    QTRY_VERIFY(finished_checks(*app_) >= seen + 5);
    QVERIFY(any_visible_alert(app_.get()).isEmpty());

    // A newer report alerts again.
    server_->set_reply(k_path, body_reply(later_quake(body, QStringLiteral("newer-report-id")), status));
    QTRY_COMPARE(visible_alerts(app_.get(), window).size(), 1);
    QCOMPARE(*app_->last_eq_id, QJsonValue(QStringLiteral("newer-report-id")));
}

void TestQuakeMonitor::alerts_off_send_no_request()
{
    server_->set_reply(k_path, body_reply(fixture(QStringLiteral("tokyo-station-30.json"))));
    start_app(fixture(QStringLiteral("tokyo-station-30.json")));
    QTRY_COMPARE(visible_alerts(app_.get(), QStringLiteral("emergency_popup")).size(), 1);
    visible_alerts(app_.get(), QStringLiteral("emergency_popup")).first()->close();

    app_->config->set_eq_enabled(false);
    // A check that read the switch just before it changed may still be on its
    // way; every check after it reads the switch off.
    const int switched = finished_checks(*app_);
    QTRY_VERIFY(finished_checks(*app_) >= switched + 1);
    const int before = server_->request_count(k_path);
    server_->set_reply(k_path, body_reply(later_quake(fixture(QStringLiteral("tokyo-station-30.json")),
                                                      QStringLiteral("switched-back-on"))));
    const int quiet = finished_checks(*app_);
    QTRY_VERIFY(finished_checks(*app_) >= quiet + 20);
    QCOMPARE(server_->request_count(k_path), before);
    QVERIFY(any_visible_alert(app_.get()).isEmpty());

    // The chain kept running: switched on again, the next check fetches the newer report.
    app_->config->set_eq_enabled(true);
    QTRY_COMPARE(visible_alerts(app_.get(), QStringLiteral("emergency_popup")).size(), 1);
    QVERIFY(server_->request_count(k_path) > before);
    QCOMPARE(*app_->last_eq_id, QJsonValue(QStringLiteral("switched-back-on")));
}

void TestQuakeMonitor::failed_check_keeps_chain_data()
{
    QTest::addColumn<Reply>("reply");
    QTest::addColumn<bool>("untrusted");
    QTest::addColumn<int>("checks");  // how many failed checks to wait for

    Reply slow = body_reply(fixture(QStringLiteral("tokyo-station-45.json")));
    slow.delay_ms = 6'000;
    QTest::newRow("slower than the 5 s timeout") << slow << false << 2;

    Reply closed;
    closed.close_without_reply = true;
    QTest::newRow("connection closed without a reply") << closed << false << 5;

    QTest::newRow("untrusted certificate")
        << body_reply(fixture(QStringLiteral("tokyo-station-45.json"))) << true << 5;

    // A report padded past 4 MiB with spaces, which JSON allows between values.
    Reply huge = body_reply(QByteArray(64 * 1024, ' '));
    huge.repeat = 65;
    QTest::newRow("body over the 4 MiB cap") << huge << false << 5;

    Reply endless = body_reply(QByteArray(64 * 1024, ' '));
    endless.repeat = -1;
    endless.framing = LocalHttpsServer::Framing::Chunked;
    QTest::newRow("endless body") << endless << false << 3;

    QTest::newRow("not JSON") << body_reply("<html>Service Unavailable</html>", 503) << false << 5;
}

void TestQuakeMonitor::failed_check_keeps_chain()
{
    QFETCH(Reply, reply);
    QFETCH(bool, untrusted);
    QFETCH(int, checks);
    server_->set_reply(k_path, reply);
    server_->set_untrusted(untrusted);
    start_app(fixture(QStringLiteral("tokyo-station-45.json")));

    // Each check starts only after the one before it ended.
    QTRY_VERIFY_WITH_TIMEOUT(finished_checks(*app_) >= checks, 20'000);
    QVERIFY(any_visible_alert(app_.get()).isEmpty());
    QCOMPARE(app_->last_eq_id->type(), QJsonValue::Undefined);

    // The chain is still alive: once the service answers, the report alerts.
    server_->set_untrusted(false);
    server_->set_reply(k_path, body_reply(fixture(QStringLiteral("tokyo-station-45.json"))));
    QTRY_COMPARE_WITH_TIMEOUT(visible_alerts(app_.get(), QStringLiteral("emergency_full")).size(), 1, 15'000);
}

LUMAROO_TEST_MAIN(TestQuakeMonitor)
#include "test_quake_monitor.moc"
