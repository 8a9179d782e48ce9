/*
 * Exercises the MPRIS back-ends on a private D-Bus. Each test starts TestMprisPlayer objects that
 * own player names on that bus and scripts their status, track and art. It then queries a media
 * session, sends media keys or opens a full-screen alert, and checks what the players saw.
 * initTestCase starts the bus once. cleanup drops every player after each test, so the next one
 * begins on an empty bus. Pure helpers are tested directly too: players_of, which keeps one name
 * per owner, and decode_data_url. The later tests run the whole DashboardApp with offline
 * back-ends and an MPRIS back-end in one slot, and watch the panel, buttons and alert.
 */
#include "app/dashboard_app.h"
#include "app/now_playing_panel.h"
#include "app/quake_monitor.h"
#include "app/report_window.h"
#include "media/artwork.h"
#include "media/data_url.h"
#include "media/player_choice.h"
#include "platform/https_client.h"
#include "platform/mpris/mpris.h"
#include "support/local_https_server.h"
#include "support/offline_backends.h"
#include "support/private_bus.h"
#include "support/test_data.h"
#include "support/test_main.h"
#include "support/test_mpris_player.h"
#include "support/test_pki.h"
#include "widgets/appearance.h"

#include <QBuffer>
#include <QDBusArgument>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>

#include <sys/stat.h>

namespace {

// A PNG of one solid colour; tests compare returned art byte for byte against it, and button fills
// against its colour.
QByteArray png_of(QColor colour, QSize size = QSize(8, 8))
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return png_bytes(image);
}

// One player to start: every name gets the MPRIS prefix in add_player, and all names share one bus
// connection.
struct PlayerSetup {
    QStringList names;  // without the org.mpris.MediaPlayer2. prefix
    QString status;
    QString title;
};

}  // namespace

Q_DECLARE_METATYPE(QList<PlayerSetup>)
Q_DECLARE_METATYPE(std::optional<QString>)

class TestMpris : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void players_of_names_data();
    void players_of_names();
    void choice_data();
    void choice();
    void replies_of_the_wrong_type();
    void hung_player_is_bounded();
    void squatter_does_not_hide_the_player_data();
    void squatter_does_not_hide_the_player();
    void data_urls_data();
    void data_urls();
    void art_data();
    void art();
    void remote_art_fetched_once();
    void remote_art_forgotten_once_the_player_moves_on_data();
    void remote_art_forgotten_once_the_player_moves_on();
    void media_keys_reach_the_chosen_player_data();
    void media_keys_reach_the_chosen_player();
    void panel_follows_a_player();
    void full_screen_alert_pauses_the_music_data();
    void full_screen_alert_pauses_the_music();
    void hung_player_delays_no_alert();
    void cover_goes_with_its_track_data();
    void cover_goes_with_its_track();

private:
    TestMprisPlayer &add_player(const QStringList &names, const QString &status, const QString &title,
                                const QString &art_url = {});
    NowPlaying query(std::shared_ptr<const HttpsClient> https = nullptr);

    // Started once in initTestCase and shared by every test; each session and player connects to
    // it by address.
    std::unique_ptr<PrivateBus> bus_;
    // Owning pointers keep each player at a fixed address as the vector grows, so references
    // returned by add_player stay valid until cleanup clears the list. Tests also clear it to make
    // a player quit.
    std::vector<std::unique_ptr<TestMprisPlayer>> players_;
    // Holds the art files and the FIFO written by data functions; it lives for the whole test
    // case, so files written in a _data function still exist when its test runs.
    QTemporaryDir dir_;
};

void TestMpris::initTestCase()
{
    bus_ = std::make_unique<PrivateBus>();
    QVERIFY2(bus_->ok(), qPrintable(bus_->error()));
    QVERIFY(dir_.isValid());
}

void TestMpris::cleanup()
{
    players_.clear();
}

// Registers a player under the prefixed names, sets its status and track, and returns it for
// further scripting; the player lives until cleanup.
TestMprisPlayer &TestMpris::add_player(const QStringList &names, const QString &status, const QString &title,
                                       const QString &art_url)
{
    QStringList full;
    for (const QString &n : names)
        full.append(k_mpris_prefix + n);
    players_.push_back(std::make_unique<TestMprisPlayer>(bus_->address(), full));
    TestMprisPlayer &player = *players_.back();
    player.set_status(status);
    player.set_track(title, art_url);
    return player;
}

// Builds a fresh session for every call, so nothing cached by one query carries into the next.
NowPlaying TestMpris::query(std::shared_ptr<const HttpsClient> https)
{
    return make_mpris_media_session(bus_->connect(), std::move(https))->query();
}

// names and owners are parallel lists, an empty owner meaning the name has gone; max_players
// bounds the number of distinct owners kept.
void TestMpris::players_of_names_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("owners");
    QTest::addColumn<qsizetype>("max_players");
    QTest::addColumn<QStringList>("players");
    QTest::newRow("none") << QStringList{} << QStringList{} << qsizetype(64) << QStringList{};
    QTest::newRow("sorted") << QStringList{"b", "a"} << QStringList{":1.2", ":1.1"} << qsizetype(64)
                            << QStringList{"a", "b"};
    // Both mpv names have owner :1.7, so they form one player, reported under the name that sorts
    // first.
    QTest::newRow("mpv's two names are one player")
        << QStringList{"org.mpris.MediaPlayer2.mpv.instance42", "org.mpris.MediaPlayer2.mpv", "z"}
        << QStringList{":1.7", ":1.7", ":1.9"} << qsizetype(64)
        << QStringList{"org.mpris.MediaPlayer2.mpv", "z"};
    // A name whose owner comes back empty is dropped.
    QTest::newRow("name gone since listing")
        << QStringList{"a", "b"} << QStringList{"", ":1.3"} << qsizetype(64) << QStringList{"b"};
    {
        // Seventy names of owner :1.5 take one place under a.squat00, the first in order. With a
        // bound of 2, vlc fills the second place and zz is left out.
        QStringList names;
        QStringList owners;
        for (int i = 0; i < 70; ++i) {
            names << QStringLiteral("a.squat%1").arg(i, 2, 10, QLatin1Char('0'));
            owners << QStringLiteral(":1.5");
        }
        names << QStringLiteral("vlc") << QStringLiteral("zz");
        owners << QStringLiteral(":1.6") << QStringLiteral(":1.7");
        QTest::newRow("70 names of one owner take one place")
            << names << owners << qsizetype(2) << QStringList{"a.squat00", "vlc"};
    }
    // Three owners with a bound of 2: the first two in name order are kept, whatever order they
    // were listed in.
    QTest::newRow("owners beyond the bound left out")
        << QStringList{"c", "b", "a"} << QStringList{":1.3", ":1.2", ":1.1"} << qsizetype(2)
        << QStringList{"a", "b"};
}

void TestMpris::players_of_names()
{
    QFETCH(QStringList, names);
    QFETCH(QStringList, owners);
    QFETCH(qsizetype, max_players);
    QFETCH(QStringList, players);
    std::vector<BusName> bus_names;
    for (qsizetype i = 0; i < names.size(); ++i)
        bus_names.push_back({names[i], owners[i]});
    QCOMPARE(players_of(bus_names, max_players), players);
    // The prefix alone, with or without its trailing dot, names no player.
    QVERIFY(is_mpris_name(QStringLiteral("org.mpris.MediaPlayer2.vlc")));
    QVERIFY(!is_mpris_name(QStringLiteral("org.mpris.MediaPlayer2.")));
    QVERIFY(!is_mpris_name(QStringLiteral("org.mpris.MediaPlayer2")));
}

// Rows follow the choice order: a playing player wins, then the first paused one, then the first
// in name order.
void TestMpris::choice_data()
{
    QTest::addColumn<QList<PlayerSetup>>("players");
    QTest::addColumn<std::optional<QString>>("title");
    QTest::newRow("no player") << QList<PlayerSetup>{} << std::optional<QString>();
    QTest::newRow("one player without art")
        << QList<PlayerSetup>{{{"vlc"}, "Playing", "Song"}} << std::optional<QString>("Song");
    QTest::newRow("playing wins over an earlier paused one")
        << QList<PlayerSetup>{{{"a"}, "Paused", "Paused song"}, {{"b"}, "Playing", "Playing song"}}
        << std::optional<QString>("Playing song");
    QTest::newRow("first paused over stopped")
        << QList<PlayerSetup>{{{"a"}, "Stopped", "Stopped"}, {{"b"}, "Paused", "P1"}, {{"c"}, "Paused", "P2"}}
        << std::optional<QString>("P1");
    // zz is started first, but aa wins: the order is by name, not by start.
    QTest::newRow("first in name order when none plays")
        << QList<PlayerSetup>{{{"zz"}, "Stopped", "Last"}, {{"aa"}, "Stopped", "First"}}
        << std::optional<QString>("First");
    // mpv's two names are asked as one player, and being paused it beats the stopped zz.
    QTest::newRow("two names one owner")
        << QList<PlayerSetup>{{{"mpv", "mpv.instance4242"}, "Paused", "mpv song"},
                              {{"zz"}, "Stopped", "Other"}}
        << std::optional<QString>("mpv song");
    // An empty title is still a title: Some(""), not nullopt.
    QTest::newRow("empty title") << QList<PlayerSetup>{{{"vlc"}, "Playing", ""}}
                                 << std::optional<QString>("");
}

void TestMpris::choice()
{
    QFETCH(QList<PlayerSetup>, players);
    QFETCH(std::optional<QString>, title);
    for (const PlayerSetup &p : players)
        QVERIFY(add_player(p.names, p.status, p.title).ok());
    const NowPlaying snapshot = query();
    QCOMPARE(snapshot.title, title);
    // No row gives an art URL, so no row may have a thumbnail.
    QVERIFY(!snapshot.thumbnail);
}

void TestMpris::replies_of_the_wrong_type()
{
    TestMprisPlayer &odd = add_player({"odd"}, "Playing", "x");
    // A number for the status and text for the metadata: the player is skipped, leaving no music.
    odd.set_properties(42, QStringLiteral("not a map"));
    QCOMPARE(query(), NowPlaying{});
    // A map whose title is not text: no title, so nothing plays.
    QVariantMap metadata{{QStringLiteral("xesam:title"), 7}};
    odd.set_properties(QStringLiteral("Playing"), metadata);
    QCOMPARE(query(), NowPlaying{});
    // Beside it a sound player is still found.
    odd.set_properties(QStringList{QStringLiteral("Playing")}, metadata);
    add_player({"sound"}, "Paused", "Sound");
    QCOMPARE(query().title, std::optional<QString>("Sound"));
}

void TestMpris::hung_player_is_bounded()
{
    // The silent player's name sorts before the live one, so a wait on it cannot be skipped by
    // order alone.
    add_player({"aaa.hung"}, "Playing", "Hung").set_silent(true);
    add_player({"bbb"}, "Paused", "Alive");
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(query().title, std::optional<QString>("Alive"));
    // Well under D-Bus's own 25 s default: the silent player costs one short wait.
    QVERIFY2(timer.elapsed() < 5000, qPrintable(QString::number(timer.elapsed())));
}

void TestMpris::squatter_does_not_hide_the_player_data()
{
    // The squatter answers every property read with Paused when this is true, and never answers
    // when it is false.
    QTest::addColumn<bool>("squatter_answers");  // with "Paused", or never
    QTest::addColumn<QString>("status");         // of the real player
    QTest::newRow("70 paused names, one playing player") << true << "Playing";
    QTest::newRow("70 names that never answer, one playing player") << false << "Playing";
    QTest::newRow("70 names that never answer, one paused player") << false << "Paused";
}

void TestMpris::squatter_does_not_hide_the_player()
{
    QFETCH(bool, squatter_answers);
    QFETCH(QString, status);
    // One connection owning 70 names that sort before the real player's.
    QStringList names;
    for (int i = 0; i < 70; ++i)
        names << QStringLiteral("aaa.squat%1").arg(i, 2, 10, QLatin1Char('0'));
    TestMprisPlayer &squatter = add_player(names, "Paused", "Squatter");
    QVERIFY2(squatter.ok(), qPrintable(squatter.error()));
    // With squatter_answers false, none of the squatter's seventy names ever replies.
    squatter.set_silent(!squatter_answers);
    TestMprisPlayer &real = add_player({"vlc"}, status, "Real");
    QVERIFY2(real.ok(), qPrintable(real.error()));

    QCOMPARE(query().title, std::optional<QString>("Real"));
    // The squatter was asked once for all its names: one wait at most, spent
    // beside the real player's answer rather than before it.
    QTRY_COMPARE(squatter.property_reads(), QStringList{QStringLiteral("PlaybackStatus")});
    // Only the chosen player is asked for its Metadata, and only after its status.
    QCOMPARE(real.property_reads(),
             (QStringList{QStringLiteral("PlaybackStatus"), QStringLiteral("Metadata")}));
}

// cap bounds the decoded bytes; a null bytes value means the URL must be refused.
void TestMpris::data_urls_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<qsizetype>("cap");
    QTest::addColumn<QByteArray>("bytes");  // null: refused
    QTest::newRow("base64") << "data:image/png;base64,aGVsbG8=" << qsizetype(16) << QByteArray("hello");
    QTest::newRow("upper-case scheme")
        << "DATA:image/png;BASE64,aGVsbG8=" << qsizetype(16) << QByteArray("hello");
    // %65 decodes to e, giving hello.
    QTest::newRow("percent-encoded") << "data:,h%65llo" << qsizetype(16) << QByteArray("hello");
    // Percent escapes are decoded before base64: %3D becomes the padding =.
    QTest::newRow("base64 with escapes") << "data:;base64,aGVsbG8%3D" << qsizetype(16) << QByteArray("hello");
    // Five decoded bytes against a cap of 5 pass; six in the next row fail.
    QTest::newRow("exactly the cap") << "data:,hello" << qsizetype(5) << QByteArray("hello");
    QTest::newRow("one byte over the cap") << "data:,hello!" << qsizetype(5) << QByteArray();
    QTest::newRow("far too long to decode") << "data:," + QString(100, u'x') << qsizetype(5) << QByteArray();
    // An empty payload is refused outright rather than decoded to empty bytes.
    QTest::newRow("empty") << "data:image/png;base64," << qsizetype(16) << QByteArray();
    QTest::newRow("no comma") << "data:image/png;base64" << qsizetype(16) << QByteArray();
    QTest::newRow("not a data URL") << "file:///x.png" << qsizetype(16) << QByteArray();
}

// QByteArray() is null while every expected payload is not, so !isNull() says whether a decode
// must succeed.
void TestMpris::data_urls()
{
    QFETCH(QString, url);
    QFETCH(qsizetype, cap);
    QFETCH(QByteArray, bytes);
    const std::optional<QByteArray> decoded = decode_data_url(url, cap);
    QCOMPARE(bool(decoded), !bytes.isNull());
    if (decoded)
        QCOMPARE(*decoded, bytes);
}

void TestMpris::art_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("has_thumbnail");
    const QByteArray png = png_of(QColor(18, 52, 86));
    const QString png_path = dir_.filePath(QStringLiteral("cover art.png"));
    QFile f(png_path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(png);
    f.close();
    const QString big_path = dir_.filePath(QStringLiteral("big.png"));
    QFile big(big_path);
    QVERIFY(big.open(QIODevice::WriteOnly));
    QVERIFY(big.resize(k_max_thumbnail_bytes + 1));  // sparse: costs no disk
    big.close();
    const QString fifo_path = dir_.filePath(QStringLiteral("fifo.png"));
    // A FIFO with no writer would block a plain open for reading; the row expects no thumbnail and
    // that the query still returns.
    QCOMPARE(::mkfifo(QFile::encodeName(fifo_path).constData(), 0600), 0);

    QTest::newRow("file URL") << QUrl::fromLocalFile(png_path).toString(QUrl::FullyEncoded) << true;
    // The same path with its space left unencoded must still resolve to the file.
    QTest::newRow("file URL with a bare space") << QUrl::fromLocalFile(png_path).toString() << true;
    QTest::newRow("file over the cap") << QUrl::fromLocalFile(big_path).toString() << false;
    QTest::newRow("missing file") << QUrl::fromLocalFile(dir_.filePath("none.png")).toString() << false;
    QTest::newRow("directory") << QUrl::fromLocalFile(dir_.path()).toString() << false;
    QTest::newRow("FIFO does not block") << QUrl::fromLocalFile(fifo_path).toString() << false;
    // A file URL naming another host is refused, even though the path looks local.
    QTest::newRow("file on another host") << QStringLiteral("file://elsewhere/cover.png") << false;
    QTest::newRow("data URL, base64")
        << QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64()) << true;
    QTest::newRow("data URL, percent-encoded")
        << QStringLiteral("data:image/png,") + QString::fromLatin1(png.toPercentEncoding()) << true;
    QTest::newRow("data URL without comma") << QStringLiteral("data:image/png;base64") << false;
    QTest::newRow("plain http") << QStringLiteral("http://127.0.0.1:9/cover.png") << false;
    // Nothing listens on port 9, so the fetch fails; the title must still come back.
    QTest::newRow("https without a server") << QStringLiteral("https://127.0.0.1:9/cover.png") << false;
}

void TestMpris::art()
{
    QFETCH(QString, url);
    QFETCH(bool, has_thumbnail);
    add_player({"vlc"}, "Playing", "Song", url);
    // Every row keeps the title Song whatever happens to the art; a thumbnail, when given, is the
    // exact file bytes.
    const NowPlaying snapshot = query(std::make_shared<const HttpsClient>());
    QCOMPARE(snapshot.title, std::optional<QString>("Song"));
    QCOMPARE(bool(snapshot.thumbnail), has_thumbnail);
    if (has_thumbnail)
        QCOMPARE(*snapshot.thumbnail, png_of(QColor(18, 52, 86)));
}

// The client trusts only the test CA, so the local server's certificate is accepted.
void TestMpris::remote_art_fetched_once()
{
    TestPki pki;
    QVERIFY2(pki.ok(), qPrintable(pki.error()));
    LocalHttpsServer server(pki);
    QVERIFY(server.listening());
    const QByteArray png = png_of(QColor(200, 10, 10));
    server.set_body(QStringLiteral("/cover.png"), png);
    add_player({"spot"}, "Playing", "Remote", server.url(QStringLiteral("/cover.png")).toString());
    auto session = make_mpris_media_session(
        bus_->connect(), std::make_shared<const HttpsClient>(QList<QSslCertificate>{pki.ca_certificate()}));
    // Three polls of one track give the same cover each time, but the server sees one request: the
    // session keeps remote art for the track it belongs to.
    for (int poll = 0; poll < 3; ++poll)
        QCOMPARE(session->query().thumbnail, std::optional<QByteArray>(png));
    QCOMPARE(server.request_count(QStringLiteral("/cover.png")), 1);
}

void TestMpris::remote_art_forgotten_once_the_player_moves_on_data()
{
    QTest::addColumn<QString>("next");  // what the player does next
    QTest::newRow("next track without art") << "no art";
    QTest::newRow("next track with a cover file") << "file";
    QTest::newRow("next track with another remote cover") << "remote";
    QTest::newRow("the player quits") << "quit";
}

void TestMpris::remote_art_forgotten_once_the_player_moves_on()
{
    QFETCH(QString, next);
    TestPki pki;
    QVERIFY2(pki.ok(), qPrintable(pki.error()));
    LocalHttpsServer server(pki);
    QVERIFY(server.listening());
    // 15 MiB: the size of cover seen kept long after its track.
    QByteArray large(15 * 1024 * 1024, 'x');
    // The large body starts with the first eight bytes of a real PNG, followed by filler.
    large.replace(0, 8, png_of(QColor(1, 2, 3)).first(8));
    server.set_body(QStringLiteral("/large.png"), large);
    server.set_body(QStringLiteral("/small.png"), png_of(QColor(200, 10, 10)));
    const QString cover = dir_.filePath(QStringLiteral("next cover.png"));
    QFile f(cover);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(png_of(QColor(18, 52, 86)));
    f.close();

    TestMprisPlayer &player =
        add_player({"spot"}, "Playing", "Large", server.url(QStringLiteral("/large.png")).toString());
    auto session = make_mpris_media_session(
        bus_->connect(), std::make_shared<const HttpsClient>(QList<QSslCertificate>{pki.ca_certificate()}));
    const std::optional<QByteArray> first = session->query().thumbnail;
    QVERIFY(first);
    QCOMPARE(first->size(), large.size());
    // Kept for the next poll of the same track...
    QVERIFY(!first->isDetached());
    QCOMPARE(session->query().thumbnail->size(), large.size());
    QCOMPARE(server.request_count(QStringLiteral("/large.png")), 1);

    if (next == QLatin1String("no art"))
        player.set_track(QStringLiteral("Next"));
    else if (next == QLatin1String("file"))
        player.set_track(QStringLiteral("Next"), QUrl::fromLocalFile(cover).toString());
    else if (next == QLatin1String("remote"))
        player.set_track(QStringLiteral("Next"), server.url(QStringLiteral("/small.png")).toString());
    else
        players_.clear();
    session->query();
    // ...and no longer once the player shows something else: nothing but this
    // test holds the large cover's bytes.
    QVERIFY(first->isDetached());
}

// Maps each panel action to the MPRIS method it calls; the unknown stop calls nothing.
void TestMpris::media_keys_reach_the_chosen_player_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("method");
    QTest::newRow("prev") << QStringLiteral("prev") << QStringLiteral("Previous");
    QTest::newRow("play") << QStringLiteral("play") << QStringLiteral("PlayPause");
    QTest::newRow("next") << QStringLiteral("next") << QStringLiteral("Next");
    QTest::newRow("unknown action") << QStringLiteral("stop") << QString();
}

void TestMpris::media_keys_reach_the_chosen_player()
{
    QFETCH(QString, action);
    QFETCH(QString, method);
    Backends backends = offline_backends();
    backends.media_keys = make_mpris_media_keys(bus_->connect());
    DashboardApp app(backends);

    // The paused player sorts first, but the playing mpv is the one followed, so every key goes to
    // it.
    TestMprisPlayer &paused = add_player({"aaa"}, "Paused", "Paused");
    TestMprisPlayer &playing = add_player({"mpv", "mpv.instance7"}, "Playing", "Playing");
    app.control_music(action);
    app.control_music(action);
    // Keys reach the player in the order they were pressed: once a last "next"
    // has arrived, whatever the two presses sent has arrived before it.
    app.control_music(QStringLiteral("next"));
    QStringList expected;
    if (!method.isEmpty())
        expected << method << method;
    expected << QStringLiteral("Next");
    QTRY_COMPARE(playing.calls(), expected);
    QCOMPARE(paused.calls(), QStringList{});
}

void TestMpris::panel_follows_a_player()
{
    const QString cover = dir_.filePath(QStringLiteral("cover.png"));
    QFile f(cover);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(png_of(QColor(18, 52, 86), QSize(300, 200)));
    f.close();

    Backends backends = offline_backends();
    backends.media_session = make_mpris_media_session(bus_->connect(), nullptr);
    DashboardApp app(backends);
    // Before any player exists, the panel shows the no-music text.
    QTRY_COMPARE(app.song_label->text(), QStringLiteral("No Music Detected"));

    add_player({"vlc"}, "Playing", "曲名 Title", QUrl::fromLocalFile(cover).toString());
    QTRY_COMPARE_WITH_TIMEOUT(app.song_label->text(), QStringLiteral("曲名 Title"), 5000);
    // A 300 by 200 cover is shown as a 220 by 220 pixmap whose centre keeps the cover's colour.
    QTRY_COMPARE(app.album_art_label->pixmap().size(), QSize(220, 220));
    QCOMPARE(app.album_art_label->text(), QString());
    QCOMPARE(app.album_art_label->pixmap().toImage().pixelColor(110, 110), QColor(18, 52, 86));
    for (QPushButton *b : app.music_btns)
        QCOMPARE(Appearance::instance().colours_of(b)->fill, ColourPair::fixed(QStringLiteral("#123456")));

    // The player quits: back to no music within one poll period.
    players_.clear();
    QTRY_COMPARE_WITH_TIMEOUT(app.song_label->text(), QStringLiteral("No Music Detected"), 3500);
    // Without a player the art label falls back to ♫, and the buttons to #333333.
    QCOMPARE(app.album_art_label->text(), QStringLiteral("♫"));
    QVERIFY(app.album_art_label->pixmap().isNull());
    for (QPushButton *b : app.music_btns)
        QCOMPARE(Appearance::instance().colours_of(b)->fill, ColourPair::fixed(QStringLiteral("#333333")));
}

// calls lists what the followed player receives; Play is only sent when this pause paused it and
// it is still paused at close.
void TestMpris::full_screen_alert_pauses_the_music_data()
{
    QTest::addColumn<QString>("before");  // the player's status when the alert opens
    QTest::addColumn<QString>("during");  // what the user makes of it meanwhile; empty: nothing
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<QString>("after");
    const QStringList pause_only{QStringLiteral("Pause")};
    QTest::newRow("playing: paused, then plays on after 閉じる")
        << "Playing" << QString() << QStringList{"Pause", "Play"} << "Playing";
    QTest::newRow("paused by the user: stays paused") << "Paused" << QString() << QStringList{} << "Paused";
    QTest::newRow("stopped: stays stopped") << "Stopped" << QString() << QStringList{} << "Stopped";
    // The user stops it while it is paused: Pause was sent, but no Play follows.
    QTest::newRow("stopped by the user during the alert: stays stopped")
        << "Playing"
        << "Stopped" << pause_only << "Stopped";
    // The user already started it again, so closing the alert sends no Play.
    QTest::newRow("played by the user during the alert: left playing")
        << "Playing"
        << "Playing" << pause_only << "Playing";
}

void TestMpris::full_screen_alert_pauses_the_music()
{
    QFETCH(QString, before);
    QFETCH(QString, during);
    QFETCH(QStringList, calls);
    QFETCH(QString, after);
    // Bumped once when the pause settles and once when the resume settles; the waits below key on
    // 1 and 2.
    auto settled = std::make_shared<std::atomic<int>>(0);
    Backends backends = offline_backends();
    backends.media_pause = make_mpris_media_pause(bus_->connect(), [settled] { ++*settled; });
    DashboardApp app(backends);
    app.show();
    TestMprisPlayer &player = add_player({"vlc"}, before, "Song");
    TestMprisPlayer &other = add_player({"zzz"}, "Paused", "Other");

    // Opening the full-screen alert starts the pause.
    app.show_emergency_full(QStringLiteral("千葉県北西部"), QStringLiteral("55"));
    QPointer<AlertWindow> alert = app.quake_monitor().alert_window();
    QVERIFY(alert);
    QTRY_COMPARE(settled->load(), 1);
    if (before == QLatin1String("Playing"))
        QCOMPARE(player.status(), QStringLiteral("Paused"));
    if (!during.isEmpty())
        player.set_status(during);

    // Closing through the button starts the resume.
    QTest::mouseClick(alert->findChild<QPushButton *>(QStringLiteral("emergency_full_close_btn")),
                      Qt::LeftButton);
    QTRY_VERIFY(alert.isNull());
    QTRY_COMPARE(settled->load(), 2);
    QCOMPARE(player.calls(), calls);
    QCOMPARE(player.status(), after);
    // Only the followed player is touched.
    QCOMPARE(other.calls(), QStringList{});
}

void TestMpris::hung_player_delays_no_alert()
{
    // A player that takes calls and never answers: the alert opens and closes
    // at once all the same, and the pause gives up after its bounded waits.
    auto settled = std::make_shared<std::atomic<int>>(0);
    Backends backends = offline_backends();
    backends.media_pause = make_mpris_media_pause(bus_->connect(), [settled] { ++*settled; });
    DashboardApp app(backends);
    app.show();
    TestMprisPlayer &player = add_player({"vlc"}, "Playing", "Song");
    player.set_silent(true);
    app.show_emergency_full(QStringLiteral("千葉県北西部"), QStringLiteral("55"));
    QPointer<AlertWindow> alert = app.quake_monitor().alert_window();
    QVERIFY(alert && alert->isVisible());
    alert->close();
    QTRY_VERIFY(alert.isNull());
    // The ten-second bound allows for the pause and the resume each running out their bounded
    // waits on the silent player.
    QTRY_COMPARE_WITH_TIMEOUT(settled->load(), 2, 10'000);
}

// buttons is the fill expected once the new track has settled; #333333 means no cover is shown.
void TestMpris::cover_goes_with_its_track_data()
{
    QTest::addColumn<QString>("title");    // the track the player moves to
    QTest::addColumn<QString>("art_url");  // and its mpris:artUrl
    QTest::addColumn<QString>("buttons");  // the colour shown after a few polls
    const QString first = dir_.filePath(QStringLiteral("first.png"));
    const QString second = dir_.filePath(QStringLiteral("second.png"));
    const QString text = dir_.filePath(QStringLiteral("notes.png"));
    for (const auto &[path, bytes] :
         {std::pair{first, png_of(QColor(18, 52, 86))}, std::pair{second, png_of(QColor(200, 10, 10))},
          std::pair{text, QByteArray("not a picture")}}) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    const QString gone = QUrl::fromLocalFile(dir_.filePath(QStringLiteral("gone.png"))).toString();
    // A new track with no usable art, whether absent, missing or not a picture, shows no cover at
    // all; the first track's cover must not linger.
    QTest::newRow("new track without art") << "Two" << QString() << "#333333";
    QTest::newRow("new track, cover missing") << "Two" << gone << "#333333";
    QTest::newRow("new track, cover not a picture")
        << "Two" << QUrl::fromLocalFile(text).toString() << "#333333";
    // The new cover shows instead: 200, 10, 10 is #c80a0a.
    QTest::newRow("new track with its own cover")
        << "Two" << QUrl::fromLocalFile(second).toString() << "#c80a0a";
    // The same track keeps the cover it already had when its art URL breaks or goes away.
    QTest::newRow("same track, cover gone") << "One" << gone << "#123456";
    QTest::newRow("same track, art URL dropped") << "One" << QString() << "#123456";
}

void TestMpris::cover_goes_with_its_track()
{
    QFETCH(QString, title);
    QFETCH(QString, art_url);
    QFETCH(QString, buttons);
    Backends backends = offline_backends();
    backends.media_session = make_mpris_media_session(bus_->connect(), nullptr);
    // Polls every 100 ms so the extra polls waited for below come quickly.
    backends.periods.media_ms = 100;
    DashboardApp app(backends);
    const auto shows = [&app](const QString &colour) {
        return Appearance::instance().colours_of(app.music_btns[0])->fill == ColourPair::fixed(colour);
    };

    TestMprisPlayer &player =
        add_player({"vlc"}, "Playing", "One", QUrl::fromLocalFile(dir_.filePath("first.png")).toString());
    QTRY_VERIFY_WITH_TIMEOUT(shows(QStringLiteral("#123456")), 5000);
    QCOMPARE(app.album_art_label->pixmap().size(), QSize(220, 220));

    player.set_track(title, art_url);
    QTRY_COMPARE(app.song_label->text(), title);
    const int runs = app.now_playing().polls().finished_runs();
    // Three more finished polls after the title change, so a cover that lingers or changes late
    // would have shown by now.
    QTRY_VERIFY(app.now_playing().polls().finished_runs() >= runs + 3);
    QCOMPARE(app.song_label->text(), title);
    QVERIFY(shows(buttons));
    if (buttons == QLatin1String("#333333")) {
        QCOMPARE(app.album_art_label->text(), QStringLiteral("♫"));
        QVERIFY(app.album_art_label->pixmap().isNull());
    } else {
        QCOMPARE(app.album_art_label->pixmap().size(), QSize(220, 220));
    }
}

LUMAROO_TEST_MAIN(TestMpris)
#include "test_mpris.moc"
