// The display as shipped, with shortened periods and its services on a local
// test server, printing a heartbeat so a script can tell every chain still runs.
//   LUMAROO_SOAK_BASE  https://127.0.0.1:<port>
//   LUMAROO_SOAK_CA    PEM file of the CA that signed the server's certificate

#include "app/dashboard_app.h"
#include "widgets/fitted_label.h"
#include "media/media_keys.h"
#include "media/media_session.h"
#include "platform/https_client.h"
#include "platform/memory_tuning.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QSslCertificate>
#include <QTextStream>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv)
{
    limit_allocator_retention();
    QApplication app(argc, argv);
    const QString base = qEnvironmentVariable("LUMAROO_SOAK_BASE");
    QFile ca_file(qEnvironmentVariable("LUMAROO_SOAK_CA"));
    if (base.isEmpty() || !ca_file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "set LUMAROO_SOAK_BASE and LUMAROO_SOAK_CA\n");
        return 2;
    }

    Backends backends = default_backends();
    backends.rss_url = base + QStringLiteral("/rss/news/cat0.xml");
    backends.quake_url = base + QStringLiteral("/v2/jma/quake?limit=1");
    // The soak server speaks no WebSocket: the push road keeps failing its
    // handshake and backing off, which is part of what runs for hours here.
    backends.quake_push_url = QString(base).replace(QStringLiteral("https://"), QStringLiteral("wss://")) +
                              QStringLiteral("/v2/ws");
    backends.quake_history_url = base + QStringLiteral("/v2/history?codes=551&codes=552&codes=556&limit=20");
    backends.https = std::make_shared<const HttpsClient>(QSslCertificate::fromData(ca_file.readAll()));
    // Hours of a test program: the user's settings stay as they are.
    backends.settings_store = nullptr;
    backends.autostart = nullptr;
    backends.periods = Periods{
        .clock_ms = 1'000, .rotation_ms = 1'000, .news_ms = 2'000, .quake_ms = 1'000, .media_ms = 500};

    DashboardApp window(backends);
    window.show();

    QTimer heartbeat;
    QObject::connect(&heartbeat, &QTimer::timeout, &window, [&window] {
        // One word per chain, so a script can compare them minute by minute;
        // the texts themselves follow for a person reading the log.
        QTextStream out(stdout);
        out << "beat " << window.time_label->text() << ' ' << qHash(window.news_title_label->text()) << ' '
            << qHash(window.song_label->text()) << " | " << window.news_title_label->text() << " | "
            << window.song_label->text() << Qt::endl;
    });
    heartbeat.start(10'000);

    QObject::connect(&window, &DashboardApp::window_closed, &app, &QCoreApplication::quit);
    const int status = QApplication::exec();
    std::fflush(nullptr);
    std::_Exit(status);
}
