// A stand-in MPRIS player for trying the now-playing panel by hand, for
// screenshots and for long runs: it publishes a title and a cover on the
// session bus (DBUS_SESSION_BUS_ADDRESS, e.g. inside dbus-run-session) until it
// is stopped, and prints every playback method called on it.
//
//   test_mpris_player --title "曲名" --cover cover.jpg [--status Playing]
//                     [--name lumaroo_test] [--seconds N] [--cycle N]
//
// With --cycle it changes track every N seconds, numbering the title and
// taking the covers (--cover may be given several times) in turn.

#include "support/test_mpris_player.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QTimer>
#include <QUrl>

#include <csignal>
#include <cstdio>

namespace {

volatile std::sig_atomic_t stop_requested = 0;

void request_stop(int)
{
    stop_requested = 1;
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("A small MPRIS player for Lumaroo's tests"));
    parser.addHelpOption();
    const QCommandLineOption name({QStringLiteral("n"), QStringLiteral("name")},
                                  QStringLiteral("bus name after org.mpris.MediaPlayer2."),
                                  QStringLiteral("name"), QStringLiteral("lumaroo_test"));
    const QCommandLineOption title({QStringLiteral("t"), QStringLiteral("title")},
                                   QStringLiteral("xesam:title"), QStringLiteral("title"),
                                   QStringLiteral("Test Track"));
    const QCommandLineOption cover({QStringLiteral("c"), QStringLiteral("cover")},
                                   QStringLiteral("cover image file, published as a file: URL"),
                                   QStringLiteral("file"));
    const QCommandLineOption status({QStringLiteral("s"), QStringLiteral("status")},
                                    QStringLiteral("PlaybackStatus"), QStringLiteral("status"),
                                    QStringLiteral("Playing"));
    const QCommandLineOption seconds(
        QStringLiteral("seconds"), QStringLiteral("quit after this many seconds"), QStringLiteral("seconds"));
    const QCommandLineOption cycle(QStringLiteral("cycle"), QStringLiteral("change track every N seconds"),
                                   QStringLiteral("seconds"));
    parser.addOptions({name, title, cover, status, seconds, cycle});
    parser.process(app);

    const QString address = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
    if (address.isEmpty()) {
        std::fprintf(stderr, "No session bus: run inside dbus-run-session.\n");
        return 1;
    }
    TestMprisPlayer player(address, {QStringLiteral("org.mpris.MediaPlayer2.") + parser.value(name)});
    if (!player.ok()) {
        std::fprintf(stderr, "%s\n", qPrintable(player.error()));
        return 1;
    }
    QStringList art_urls;
    for (const QString &file : parser.values(cover))
        art_urls += QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath()).toString();
    player.set_track(parser.value(title), art_urls.value(0));
    player.set_status(parser.value(status));

    int track = 0;
    QTimer next_track;
    QObject::connect(&next_track, &QTimer::timeout, &app, [&] {
        ++track;
        player.set_track(parser.value(title) + QStringLiteral(" %1").arg(track),
                         art_urls.isEmpty() ? QString() : art_urls.at(track % art_urls.size()));
    });
    if (parser.isSet(cycle))
        next_track.start(parser.value(cycle).toInt() * 1000);

    std::signal(SIGINT, request_stop);
    std::signal(SIGTERM, request_stop);
    if (parser.isSet(seconds))
        QTimer::singleShot(parser.value(seconds).toInt() * 1000, &app, &QCoreApplication::quit);
    qsizetype reported = 0;
    QTimer calls;
    QObject::connect(&calls, &QTimer::timeout, &app, [&] {
        const QStringList seen = player.calls();
        for (; reported < seen.size(); ++reported)
            std::printf("%s\n", qPrintable(seen[reported]));
        std::fflush(stdout);
        if (stop_requested)
            QCoreApplication::quit();
    });
    calls.start(100);
    std::printf("publishing \"%s\" as %s\n", qPrintable(parser.value(title)),
                qPrintable(player.unique_name()));
    std::fflush(stdout);
    return QCoreApplication::exec();
}
