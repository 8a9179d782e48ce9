// Development aid, built with the tests and never installed: the full window
// with its news feed served from a local HTTPS server (a test CA made with
// openssl), reached through a redirect as the real address is. Serves the given
// RSS file, or the NHK-shaped test feed.
//
//     build/linux/tests/news_demo [feed.xml]

#include "app/dashboard_app.h"
#include "media/media_keys.h"
#include "media/media_session.h"
#include "platform/https_client.h"
#include "support/local_https_server.h"
#include "support/test_pki.h"

#include <QApplication>
#include <QFile>

#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString feed_path =
        argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(LUMAROO_TEST_DATA "/rss/nhk-cat0.xml");
    QFile feed(feed_path);
    if (!feed.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(feed_path));
        return 1;
    }
    const TestPki pki;
    if (!pki.ok()) {
        std::fprintf(stderr, "test CA: %s\n", qPrintable(pki.error()));
        return 1;
    }
    LocalHttpsServer server(pki);
    const QString live = QStringLiteral("/n-data/conf/na/rss/cat0.xml");
    server.set_body(live, feed.readAll());
    server.set_redirect(QStringLiteral("/rss/news/cat0.xml"), server.url(live).toEncoded(), 301);

    Backends backends = default_backends();
    backends.rss_url = server.url(QStringLiteral("/rss/news/cat0.xml")).toString();
    backends.quake_url = QStringLiteral("https://127.0.0.1:9/v2/jma/quake?limit=1");
    backends.https = std::make_shared<const HttpsClient>(QList<QSslCertificate>{pki.ca_certificate()});
    backends.media_session = make_null_media_session();
    backends.media_keys = make_null_media_keys();
    // A look at the window, not the user's program: their settings stay as they are.
    backends.settings_store = nullptr;
    backends.autostart = nullptr;

    DashboardApp window(backends);
    QObject::connect(&window, &DashboardApp::window_closed, &app, &QCoreApplication::quit);
    window.show();
    const int status = QApplication::exec();
    std::fflush(nullptr);
    std::_Exit(status);
}
