// Developer tool, built with the tests and never installed: shows the earthquake
// alerts and the settings dialog on a real display so they can be looked at.
//
//   quake_alert_demo full|popup|settings-dark|settings-light|drill [seconds]
//
// "full" and "popup" point the earthquake monitor at a local HTTPS server (with
// a throw-away test CA) that serves a real-shaped report with a Tokyo station at
// scale 45 (5弱) or 30; the alert comes from the monitor itself. The program
// stays up for `seconds` (default 8), long enough for a screenshot. "drill"
// presses the settings dialog's "テスト通知".

#include "app/dashboard_app.h"
#include "app/widgets/appearance.h"
#include "platform/https_get.h"
#include "support/local_https_server.h"
#include "support/offline_backends.h"
#include "support/test_pki.h"

#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QTimer>

#include <cstdio>
#include <memory>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    const QString mode = args.value(1);
    const int seconds = args.value(2, QStringLiteral("8")).toInt();
    if (!QStringList{"full", "popup", "settings-dark", "settings-light", "drill"}.contains(mode)) {
        std::fprintf(stderr,
                     "usage: quake_alert_demo full|popup|settings-dark|settings-light|drill [seconds]\n");
        return 2;
    }

    Backends backends = offline_backends();
    std::unique_ptr<TestPki> pki;
    std::unique_ptr<LocalHttpsServer> server;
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
        server->set_body(QStringLiteral("/v2/jma/quake"), report.readAll());
        backends.quake_url = server->url(QStringLiteral("/v2/jma/quake?limit=1")).toString();
        backends.https = std::make_shared<const HttpsClient>(QList<QSslCertificate>{pki->ca_certificate()});
    }

    auto window = std::make_unique<DashboardApp>(backends);
    window->show();
    if (mode == QLatin1String("drill")) {
        QTimer::singleShot(300, window.get(), [&window] {
            window->settings_btn->click();
            if (auto *b = window->findChild<QPushButton *>(QStringLiteral("test_alert_btn")))
                b->click();
        });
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
