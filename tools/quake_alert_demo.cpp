// Developer tool, built with the tests and never installed: shows the earthquake
// alerts and the settings dialog on a real display so they can be looked at.
//
//   quake_alert_demo
//   full|popup|noto|early-warning|tsunami|updated|unreachable|settings-dark|settings-light|drill [seconds]
//   [light]
//
// "full" and "popup" point the earthquake monitor at a local HTTPS server (with
// a throw-away test CA) that serves a real-shaped report with a Tokyo station at
// scale 45 (5弱) or 30; the alert comes from the monitor itself. "early-warning"
// (serial 1, then serial 2 for Tokyo), "tsunami" (the warning of 2025-07-30 for
// Chiba) and "updated" (a quake's prompt, epicentre and detailed reports for
// Kagoshima, one window updated) and "noto" (the detailed report of the 2024
// 能登 quake, 7 in 石川県) come over a local secure WebSocket, with the clock
// set to when the messages were issued. "unreachable" lets the clock run
// a minute ahead with no service answering. "drill" presses the settings
// dialog's "テスト通知". The program stays up for
// `seconds` (default 8), long enough for a screenshot; "light" shows it in the
// light appearance.

#include "app/dashboard_app.h"
#include "app/quake_monitor.h"
#include "platform/https_client.h"
#include "platform/quake_push_client.h"
#include "quake/quake_message.h"
#include "support/local_https_server.h"
#include "support/local_websocket_server.h"
#include "support/offline_backends.h"
#include "support/test_pki.h"
#include "widgets/appearance.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QTimer>

#include <cstdio>
#include <memory>

namespace {

QByteArray push_fixture(const QString &name)
{
    QFile file(QStringLiteral(LUMAROO_TEST_DATA "/quake-push/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return file.readAll();
}

// A poll body of tests/data/quake as the socket sends it: the one report, with
// an `_id`.
QByteArray report_frame(const QString &name)
{
    QFile file(QStringLiteral(LUMAROO_TEST_DATA "/quake/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    QJsonObject report = QJsonDocument::fromJson(file.readAll()).array().at(0).toObject();
    report.insert(QLatin1String("_id"), report.take(QLatin1String("id")));
    return QJsonDocument(report).toJson(QJsonDocument::Compact);
}

QDateTime issued(const QByteArray &frame)
{
    const QJsonObject issue =
        QJsonDocument::fromJson(frame).object().value(QLatin1String("issue")).toObject();
    return service_time(issue.value(QLatin1String("time")).toString()).value_or(QDateTime::currentDateTime());
}

}  // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    const QString mode = args.value(1);
    const int seconds = args.value(2, QStringLiteral("8")).toInt();
    const QStringList pushed{
        "early-warning", "early-warning-cancelled", "tsunami", "tsunami-lifted", "updated", "noto"};
    if (!(QStringList{"full", "popup", "unreachable", "settings-dark", "settings-light", "drill"} + pushed)
             .contains(mode)) {
        std::fprintf(stderr, "usage: quake_alert_demo "
                             "full|popup|noto|early-warning[-cancelled]|tsunami[-lifted]|updated|unreachable|"
                             "settings-dark|settings-light|drill "
                             "[seconds] [light]\n");
        return 2;
    }

    Backends backends = offline_backends();
    std::unique_ptr<TestPki> pki;
    std::unique_ptr<LocalHttpsServer> server;
    std::unique_ptr<LocalWebSocketServer> socket;
    // What the socket sends once it is open, one message a second.
    QList<QByteArray> frames;
    if (mode == QLatin1String("early-warning"))
        frames = {push_fixture(QStringLiteral("556-tokyo-serial1.json")),
                  push_fixture(QStringLiteral("556-tokyo-serial2.json"))};
    else if (mode == QLatin1String("early-warning-cancelled"))
        frames = {push_fixture(QStringLiteral("556-tokyo-serial1.json")),
                  push_fixture(QStringLiteral("556-tokyo-cancelled.json"))};
    else if (mode == QLatin1String("tsunami"))
        frames = {push_fixture(QStringLiteral("552-02-jma-2025-07-30-0940-kamchatka-warning-upgraded.json"))};
    else if (mode == QLatin1String("tsunami-lifted"))
        frames = {push_fixture(QStringLiteral("552-02-jma-2025-07-30-0940-kamchatka-warning-upgraded.json")),
                  push_fixture(QStringLiteral("552-04-jma-2025-07-31-1630-kamchatka-cancelled.json"))};
    else if (mode == QLatin1String("noto"))
        frames = {report_frame(QStringLiteral("h01-detailscale-noto-2024-70-with-46-tsunami-warning.json"))};
    else if (mode == QLatin1String("updated"))
        frames = {push_fixture(QStringLiteral("551-01-ws-sandbox-scaleprompt.json")),
                  push_fixture(QStringLiteral("551-02-ws-sandbox-destination.json")),
                  push_fixture(QStringLiteral("551-03-ws-sandbox-detailscale.json"))};
    if (!frames.isEmpty()) {
        // The clock starts where the messages were issued and runs on from there.
        const QDateTime start = issued(frames.first()).addSecs(2).toLocalTime();
        auto running = std::make_shared<QElapsedTimer>();
        running->start();
        backends.now = [start, running] { return start.addMSecs(running->elapsed()); };
    } else if (mode == QLatin1String("unreachable")) {
        // Thirty times as fast: the minute without contact passes in two seconds.
        const QDateTime start = QDateTime::currentDateTime();
        auto running = std::make_shared<QElapsedTimer>();
        running->start();
        backends.now = [start, running] { return start.addMSecs(30 * running->elapsed()); };
    }
    if (!frames.isEmpty()) {
        pki = std::make_unique<TestPki>();
        if (!pki->ok()) {
            std::fprintf(stderr, "test CA: %s\n", qPrintable(pki->error()));
            return 1;
        }
        socket = std::make_unique<LocalWebSocketServer>(*pki);
        backends.quake_push_url = socket->url().toString();
        backends.https = std::make_shared<const HttpsClient>(QList<QSslCertificate>{pki->ca_certificate()});
    }
    if (mode == QLatin1String("full") || mode == QLatin1String("popup")) {
        pki = std::make_unique<TestPki>();
        if (!pki->ok()) {
            std::fprintf(stderr, "test CA: %s\n", qPrintable(pki->error()));
            return 1;
        }
        server = std::make_unique<LocalHttpsServer>(*pki);
        QFile report(QStringLiteral(LUMAROO_TEST_DATA "/quake/tokyo-station-%1.json")
                         .arg(mode == QLatin1String("full") ? 45 : 30));
        if (!report.open(QIODevice::ReadOnly))
            return 1;
        const QByteArray body = report.readAll();
        server->set_body(QStringLiteral("/v2/jma/quake"), body);
        // The clock starts when the report was issued: an old report opens nothing.
        const QDateTime start =
            issued(QJsonDocument(QJsonDocument::fromJson(body).array().at(0).toObject()).toJson())
                .addSecs(2)
                .toLocalTime();
        auto running = std::make_shared<QElapsedTimer>();
        running->start();
        backends.now = [start, running] { return start.addMSecs(running->elapsed()); };
        backends.quake_url = server->url(QStringLiteral("/v2/jma/quake?limit=1")).toString();
        backends.https = std::make_shared<const HttpsClient>(QList<QSslCertificate>{pki->ca_certificate()});
    }

    auto window = std::make_unique<DashboardApp>(backends);
    if (args.value(3) == QLatin1String("light"))
        Appearance::instance().set_mode(AppearanceMode::Light);
    window->show();
    if (mode == QLatin1String("drill")) {
        QTimer::singleShot(300, window.get(), [&window] {
            window->settings_btn->click();
            if (auto *b = window->findChild<QPushButton *>(QStringLiteral("test_alert_btn")))
                b->click();
        });
    }
    if (mode.startsWith(QLatin1String("tsunami")))
        window->config->set_my_area(QStringLiteral("千葉県"));
    else if (mode == QLatin1String("noto"))
        window->config->set_my_area(QStringLiteral("石川県"));
    else if (mode == QLatin1String("noto"))
        frames = {report_frame(QStringLiteral("h01-detailscale-noto-2024-70-with-46-tsunami-warning.json"))};
    else if (mode == QLatin1String("updated")) {
        window->config->set_my_area(QStringLiteral("鹿児島県"));
        window->config->set_min_intensity(1);
    }
    if (!frames.isEmpty()) {
        auto *pace = new QTimer(window.get());
        QObject::connect(pace, &QTimer::timeout, window.get(),
                         [&window, &socket, frames, pace, sent = 0]() mutable {
                             const QuakePushClient *client = window->quake_monitor().push_client();
                             if (!client || !client->is_open())
                                 return;
                             socket->send_text(frames[sent++]);
                             if (sent == frames.size())
                                 pace->stop();
                         });
        pace->start(1000);
    }
    if (mode.startsWith(QLatin1String("settings"))) {
        QTimer::singleShot(300, window.get(), [&window, mode] {
            window->settings_btn->click();
            const QString button = mode == QLatin1String("settings-light")
                                       ? QStringLiteral("appearance_light_btn")
                                       : QStringLiteral("appearance_dark_btn");
            if (auto *b = window->findChild<QPushButton *>(button))
                b->click();
        });
    }
    QTimer::singleShot(seconds * 1000, &app, &QCoreApplication::quit);
    const int status = QApplication::exec();
    std::fflush(nullptr);
    std::_Exit(status);
}
