// Serves earthquake reports and news feeds that change every few seconds, for
// the soak run. Writes its CA certificate and base URL to the given files and
// prints request counts every ten seconds.
//   lumaroo_soak_server <ca.pem out> <base-url out>

#include "support/local_https_server.h"
#include "support/test_pki.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>
#include <QTimer>

#include <cstdio>

namespace {

// Builds a one-element array holding a code 551 report whose id carries n, so each generation is a
// report not seen before. For example, n 4 gives id "soak-4" with maxScale and the Tokyo point
// both at 30.
QByteArray quake_report(int n)
{
    // Tokyo stations at 1, 3 and 5弱 in turn: nothing, a pop-up, a full-screen alert.
    static const int scales[] = {10, 30, 45};
    const int scale = scales[n % 3];
    return QStringLiteral(
               R"([{"code":551,"id":"soak-%1","issue":{"type":"DetailScale"},)"
               R"("earthquake":{"hypocenter":{"name":"東京湾"},"maxScale":%2},)"
               R"("points":[{"addr":"東京千代田区大手町","pref":"東京都","scale":%2,"isArea":false},)"
               R"({"addr":"横浜中区山手町","pref":"神奈川県","scale":20,"isArea":false}]}])")
        .arg(n)
        .arg(scale)
        .toUtf8();
}

// Twelve items, each with a title and link carrying the generation and the index, so every publish
// changes every headline. The description keeps &amp; and &lt; escaped in the XML.
QByteArray news_feed(int n)
{
    QByteArray items;
    for (int k = 0; k < 12; ++k) {
        items += QStringLiteral(
                     "<item><title>見出し %1-%2：テスト用のニュース</title>"
                     "<link>https://example.invalid/%1/%2</link>"
                     "<description>第%1版の%2番目の記事です。&amp;や&lt;も含みます。</description></item>")
                     .arg(n)
                     .arg(k)
                     .toUtf8();
    }
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><rss "
           "version=\"2.0\"><channel><title>NHKニュース</title>" +
           items + "</channel></rss>";
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Both output paths are required. A wrong count exits with 2, the same status the app uses for
    // missing settings.
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <ca.pem out> <base-url out>\n", argv[0]);
        return 2;
    }
    TestPki pki;
    if (!pki.ok()) {
        std::fprintf(stderr, "%s\n", qPrintable(pki.error()));
        return 1;
    }
    LocalHttpsServer server(pki);
    QFile ca(QString::fromLocal8Bit(argv[1]));
    QFile base(QString::fromLocal8Bit(argv[2]));
    // Nothing is written unless the server listens and both files open; otherwise exits with 1.
    if (!server.listening() || !ca.open(QIODevice::WriteOnly) || !base.open(QIODevice::WriteOnly))
        return 1;
    // Each file is closed right after writing, so a script that sees the file finds its whole
    // content.
    ca.write(pki.ca_certificate().toPem());
    ca.close();
    // An empty path gives the bare base URL, to which the app adds its own paths.
    base.write(server.url(QString()).toString().toUtf8());
    base.close();

    int generation = 0;
    // Replaces both bodies and then advances the generation, so the first call serves generation
    // 0.
    const auto publish = [&] {
        server.set_body(QStringLiteral("/v2/jma/quake"), quake_report(generation));
        server.set_body(QStringLiteral("/rss/news/cat0.xml"), news_feed(generation));
        ++generation;
    };
    // Published once before the timer starts, so requests that arrive in the first five seconds
    // find a body.
    publish();
    QTimer change;
    QObject::connect(&change, &QTimer::timeout, &app, publish);
    change.start(5'000);

    QTimer report;
    // Counts per path let a script check that both chains keep polling.
    QObject::connect(&report, &QTimer::timeout, &app, [&] {
        QTextStream(stdout) << "requests quake=" << server.request_count(QStringLiteral("/v2/jma/quake"))
                            << " rss=" << server.request_count(QStringLiteral("/rss/news/cat0.xml"))
                            << Qt::endl;
    });
    report.start(10'000);
    return QCoreApplication::exec();
}
