/*
 * Tests the now-playing panel: how titles, cover images and thumbnail bytes change the song label,
 * the album-art label and the fill colour of the three music buttons, and how control actions
 * reach the media keys. Each test builds a Panel fixture that hands a plain host window's labels
 * and buttons to a NowPlayingPanel. Some tests feed poll results straight to refresh_music_ui,
 * some route thumbnail bytes through get_media_info and show, and some start the polling chain
 * with update_music_info and wait for it with QTRY macros. The Appearance instance is shared by
 * all tests, so those that switch light and dark mode set it back to dark at their end.
 */
#include "app/dashboard_app.h"
#include "app/now_playing_panel.h"
#include "widgets/appearance.h"
#include "widgets/fitted_label.h"
#include "media/artwork.h"
#include "media/now_playing.h"
#include "support/appearance_modes.h"
#include "support/offline_backends.h"
#include "support/test_data.h"
#include "support/test_main.h"

#include <QBuffer>
#include <QLabel>
#include <QMutex>
#include <QPushButton>
#include <QtTest>

namespace {

// Makes an image of one colour; the default RGB32 format has no alpha channel, so tests that need
// transparency pass ARGB32.
QImage uniform(QSize size, QColor colour, QImage::Format format = QImage::Format_RGB32)
{
    QImage image(size, format);
    image.fill(colour);
    return image;
}

// One poll's result as the panel gets it: either a decoded image handed to
// refresh_music_ui, or a thumbnail's bytes that go the media worker's way.
struct Step {
    // Left absent, the panel sees no music; the row data's `{}` makes a step with all three fields
    // absent.
    std::optional<QString> title;
    std::optional<QImage> image;
    // When set, refresh sends the step through the session and get_media_info and ignores image.
    std::optional<QByteArray> bytes;
};

// A poll that brings a title but no picture, which the panel may have to show beside old or no
// art.
Step title_only(const QString &t)
{
    return {t, std::nullopt, std::nullopt};
}
Step with_image(const std::optional<QString> &t, const QImage &i)
{
    return {t, i, std::nullopt};
}
Step with_bytes(const QString &t, const QByteArray &b)
{
    return {t, std::nullopt, b};
}

// Hands out whatever the test last set.
class ScriptedSession final : public MediaSession {
public:
    // The lock lets the test call set while the polling chain calls query, possibly from another
    // thread.
    NowPlaying query() override
    {
        QMutexLocker lock(&mutex_);
        ++queries_;
        return snapshot_;
    }
    void set(const NowPlaying &s)
    {
        QMutexLocker lock(&mutex_);
        snapshot_ = s;
    }

private:
    QMutex mutex_;
    NowPlaying snapshot_;
    int queries_ = 0;
};

// Keeps every key in order, so a test compares the whole sequence, and an empty list means no key
// was pressed.
class RecordingKeys final : public MediaKeys {
public:
    void press(MediaKey key) override { pressed.append(key); }
    QList<MediaKey> pressed;
};

// The panel on its own: its widgets in a plain window, the theme's button
// colour, and a chain that runs only when a test starts it.
struct Panel {
    // Session and keys default to null for tests that call refresh_music_ui directly; the 50 ms
    // period keeps the polling chain fast enough for QTRY's waits.
    explicit Panel(std::shared_ptr<MediaSession> session = nullptr, std::shared_ptr<MediaKeys> keys = nullptr,
                   int period_ms = 50)
    {
        host.setObjectName(QStringLiteral("host"));
        art = new QLabel(QStringLiteral("♫"), &host);
        art->setObjectName(QStringLiteral("album_art_label"));
        // At most 200 pixels wide and 3 lines, the limits long_titles_cut_to_three_lines checks.
        song = new FittedLabel(200, 3, &host);
        song->setObjectName(QStringLiteral("song_label"));
        song->setTextFormat(Qt::PlainText);
        song->setText(QStringLiteral("No Music"));
        for (std::size_t i = 0; i < buttons.size(); ++i) {
            buttons[i] = new QPushButton(&host);
            buttons[i]->setObjectName(QStringLiteral("music_btn_%1").arg(i));
            // Binding the theme fill first lets a test tell a kept theme colour from a fixed
            // colour the panel set from a cover.
            Appearance::instance().bind(buttons[i], {.fill = theme_fill()});
        }
        panel = std::make_unique<NowPlayingPanel>(NowPlayingPanel::Setup{
            .album_art_label = art,
            .song_label = song,
            .music_btns = buttons,
            .media_session = std::move(session),
            .media_keys = std::move(keys),
            .scheduler = Scheduler::create(&host),
            .period_ms = period_ms,
        });
    }
    static ColourPair theme_fill() { return NowPlayingPanel::theme_button_fill(); }

    QWidget host;
    QLabel *art = nullptr;
    FittedLabel *song = nullptr;
    std::array<QPushButton *, 3> buttons{};
    // Declared after host, so the panel is destroyed before the widgets it was given.
    std::unique_ptr<NowPlayingPanel> panel;
};

}  // namespace

// QTest data columns and QFETCH need these types registered with the meta-type system.
Q_DECLARE_METATYPE(QList<Step>)
Q_DECLARE_METATYPE(MediaKey)

class TestNowPlaying : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void refresh_data();
    void refresh();
    void same_in_light_and_dark();
    void icons_readable_on_their_fill_data();
    void icons_readable_on_their_fill();
    void long_titles_cut_to_three_lines_data();
    void long_titles_cut_to_three_lines();
    void worker_chain_shows_what_plays();
    void art_at_its_shown_size_in_device_pixels();
    void control_music_data();
    void control_music();
};

// Each row is a run of poll results and what the panel shows after the last one: label text, art
// colour, or an invalid colour for the "♫" text, and button fill, or an empty string for the theme
// colour.
void TestNowPlaying::refresh_data()
{
    QTest::addColumn<QList<Step>>("steps");
    QTest::addColumn<QString>("song");
    QTest::addColumn<QColor>("art");  // invalid: the "♫" text instead of a picture
    QTest::addColumn<QString>("buttons");

    // The 50 by 40 image is not square, yet refresh expects it shown at 220 by 220.
    const QImage red = uniform(QSize(50, 40), Qt::red);
    const QImage blue = uniform(QSize(64, 64), Qt::blue);
    const QColor no_art;
    const QString theme;  // the buttons keep the theme's colour
    // Left half transparent red, right half opaque 18,52,86; the row expecting 18,52,86 shows that
    // transparent pixels do not count towards the colour.
    QImage half(QSize(10, 10), QImage::Format_ARGB32);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            half.setPixel(x, y, x < 5 ? qRgba(255, 0, 0, 0) : qRgba(18, 52, 86, 255));
    // A one-entry colour table filled with index 0 makes every pixel 18,52,86 through the table.
    QImage palette(6, 6, QImage::Format_Indexed8);
    palette.setColorTable({qRgb(18, 52, 86)});
    palette.fill(0);

    // `{{}}` is one step with no title and no image.
    QTest::newRow("nothing, nothing") << QList<Step>{{}} << "No Music Detected" << no_art << "#333333";
    QTest::newRow("empty title with an image is no music")
        << QList<Step>{with_image(QString(), red)} << "No Music Detected" << no_art << "#333333";
    QTest::newRow("title without image at start")
        << QList<Step>{title_only("Song")} << "Song" << no_art << theme;
    QTest::newRow("uniform 18,52,86")
        << QList<Step>{with_image("Song", uniform(QSize(31, 17), QColor(18, 52, 86)))} << "Song"
        << QColor(18, 52, 86) << "#123456";
    // Only one poll has passed since the art of "One", so it still stands beside "Two".
    QTest::newRow("title without image keeps the old art")
        << QList<Step>{with_image("One", red), title_only("Two")} << "Two" << QColor(Qt::red) << "#ff0000";
    // The old art stays beside a new title for one poll only.
    QTest::newRow("new title without image twice: no art")
        << QList<Step>{with_image("One", red), title_only("Two"), title_only("Two")} << "Two" << no_art
        << "#333333";
    QTest::newRow("two new titles without image: no art")
        << QList<Step>{with_image("One", red), title_only("Two"), title_only("Three")} << "Three" << no_art
        << "#333333";
    QTest::newRow("cover a poll after the title")
        << QList<Step>{with_image("One", red), title_only("Two"), with_image("Two", blue)} << "Two"
        << QColor(Qt::blue) << "#0000ff";
    QTest::newRow("same title without image keeps its own art")
        << QList<Step>{with_image("One", red), title_only("One"), title_only("One"), title_only("One")}
        << "One" << QColor(Qt::red) << "#ff0000";
    QTest::newRow("art of a new title stays with it")
        << QList<Step>{with_image("One", red), title_only("Two"), with_image("Two", blue), title_only("Two"),
                       title_only("Two")}
        << "Two" << QColor(Qt::blue) << "#0000ff";
    QTest::newRow("a new image replaces the art")
        << QList<Step>{with_image("One", red), with_image("Two", blue)} << "Two" << QColor(Qt::blue)
        << "#0000ff";
    QTest::newRow("same title twice")
        << QList<Step>{title_only("Same"), title_only("Same")} << "Same" << no_art << theme;
    QTest::newRow("no music, then a title without image")
        << QList<Step>{with_image("One", red), {}, title_only("Two")} << "Two" << no_art << "#333333";
    QTest::newRow("alpha: colour of the opaque half")
        << QList<Step>{with_image("Song", half)} << "Song" << QColor(18, 52, 86) << "#123456";
    // The art keeps the faint alpha of 10, while the button fill comes out as the opaque #123456.
    QTest::newRow("uniform 18,52,86 at alpha 10")
        << QList<Step>{with_image("Song",
                                  uniform(QSize(40, 30), QColor(18, 52, 86, 10), QImage::Format_ARGB32))}
        << "Song" << QColor(18, 52, 86, 10) << "#123456";
    QTest::newRow("grey-scale image")
        << QList<Step>{with_image("Song",
                                  uniform(QSize(9, 9), QColor(90, 90, 90), QImage::Format_Grayscale8))}
        << "Song" << QColor(90, 90, 90) << "#5a5a5a";
    QTest::newRow("palette image") << QList<Step>{with_image("Song", palette)} << "Song" << QColor(18, 52, 86)
                                   << "#123456";
    // A null image leaves art and colour as they were, but the title still changes.
    QTest::newRow("a null image keeps everything")
        << QList<Step>{with_image("One", red), with_image("Two", QImage())} << "Two" << QColor(Qt::red)
        << "#ff0000";
    // From here on the thumbnail's bytes take the media worker's way.
    QTest::newRow("bytes: decoded like an image")
        << QList<Step>{with_bytes("Song", png_bytes(blue))} << "Song" << QColor(Qt::blue) << "#0000ff";
    QTest::newRow("bytes: undecodable keep colour and art")
        << QList<Step>{with_image("One", red), with_bytes("Two", "not a picture")} << "Two" << QColor(Qt::red)
        << "#ff0000";
    QTest::newRow("bytes: empty thumbnail") << QList<Step>{with_image("One", red), with_bytes("Two", {})}
                                            << "Two" << QColor(Qt::red) << "#ff0000";
    QTest::newRow("bytes: undecodable for a new title twice")
        << QList<Step>{with_image("One", red), with_bytes("Two", "not a picture"),
                       with_bytes("Two", "garbage")}
        << "Two" << no_art << "#333333";
    // The same title with unreadable bytes keeps the last good cover, here for one poll and in the
    // next row for three.
    QTest::newRow("bytes: same track's cover unreadable for a poll")
        << QList<Step>{with_bytes("Song", png_bytes(blue)), with_bytes("Song", "not a picture")} << "Song"
        << QColor(Qt::blue) << "#0000ff";
    QTest::newRow("bytes: same track's cover unreadable for long")
        << QList<Step>{with_bytes("Song", png_bytes(blue)), with_bytes("Song", {}), with_bytes("Song", {}),
                       with_bytes("Song", "not a picture")}
        << "Song" << QColor(Qt::blue) << "#0000ff";
    // An empty title counts as no music even with a readable cover.
    QTest::newRow("bytes: empty title")
        << QList<Step>{with_image("One", red), with_bytes("", png_bytes(blue))} << "No Music Detected"
        << no_art << "#333333";
}

// One ArtworkCache spans all steps of a row, so byte steps are decoded with the same cache across
// polls.
void TestNowPlaying::refresh()
{
    QFETCH(QList<Step>, steps);
    QFETCH(QString, song);
    QFETCH(QColor, art);
    QFETCH(QString, buttons);

    Panel p;
    ScriptedSession session;
    ArtworkCache cache;
    for (const Step &step : steps) {
        if (step.bytes) {
            session.set(NowPlaying{step.title, step.bytes});
            p.panel->show(get_media_info(session, cache));
        } else {
            p.panel->refresh_music_ui(step.title, step.image);
        }
    }

    QCOMPARE(p.song->text(), song);
    if (art.isValid()) {
        QCOMPARE(p.art->text(), QString());
        const QImage shown = p.art->pixmap().toImage();
        QCOMPARE(shown.size(), QSize(220, 220));
        // The right-hand edge: the opaque side of the half-transparent picture.
        // A pixmap stores colour premultiplied by alpha, in 8 bits: a faint
        // pixel comes back only to within 255 / alpha.
        const int slack = art.alpha() == 255 ? 0 : 255 / art.alpha() + 1;
        // The middle and the top of the right-hand edge, so art that does not fill the full
        // 220-pixel square is caught.
        for (const QPoint at : {QPoint(219, 110), QPoint(219, 0)}) {
            const QColor got = shown.pixelColor(at);
            QCOMPARE(got.alpha(), art.alpha());
            QVERIFY2(qAbs(got.red() - art.red()) <= slack && qAbs(got.green() - art.green()) <= slack &&
                         qAbs(got.blue() - art.blue()) <= slack,
                     qPrintable(got.name(QColor::HexArgb)));
        }
    } else {
        QCOMPARE(p.art->text(), QStringLiteral("♫"));
        QVERIFY(p.art->pixmap().isNull());
    }
    for (QPushButton *b : p.buttons) {
        // Dereferenced without a check: every button was bound in Panel's constructor.
        const ColourPair fill = *Appearance::instance().colours_of(b)->fill;
        if (buttons.isEmpty())
            QCOMPARE(fill, Panel::theme_fill());
        else
            QCOMPARE(fill, ColourPair::fixed(buttons));
    }
}

// A fixed fill taken from a cover must show the same hex colour in the style sheet whatever the
// mode.
void TestNowPlaying::same_in_light_and_dark()
{
    Panel p;
    p.panel->refresh_music_ui(QStringLiteral("Song"), uniform(QSize(5, 5), QColor(0x1f, 0x6a, 0x0c)));
    for (const QString &mode : {QStringLiteral("light"), QStringLiteral("dark")}) {
        Appearance::instance().set_mode(mode_named(mode));
        for (QPushButton *b : p.buttons)
            QVERIFY2(b->styleSheet().contains(QStringLiteral("background-color: #1f6a0c")),
                     qPrintable(b->styleSheet()));
    }
    // Restores dark mode so later tests start from the same shared appearance.
    Appearance::instance().set_mode(AppearanceMode::Dark);
}

// Each fill expects a black or white icon; mid grey #808080 expects black.
void TestNowPlaying::icons_readable_on_their_fill_data()
{
    QTest::addColumn<QString>("fill");
    QTest::addColumn<QString>("icon");
    QTest::newRow("no music") << "#333333"
                              << "#ffffff";
    QTest::newRow("white cover") << "#ffffff"
                                 << "#000000";
    QTest::newRow("pale cover") << "#f0e68c"
                                << "#000000";
    QTest::newRow("dark blue cover") << "#123456"
                                     << "#ffffff";
    QTest::newRow("mid grey, black reads better") << "#808080"
                                                  << "#000000";
}

void TestNowPlaying::icons_readable_on_their_fill()
{
    QFETCH(QString, fill);
    QFETCH(QString, icon);
    Panel p;
    // Sets the fill directly from its hex name; the check then runs in both modes.
    p.panel->update_button_colors(fill);
    for (const QString &mode : {QStringLiteral("light"), QStringLiteral("dark")}) {
        Appearance::instance().set_mode(mode_named(mode));
        for (QPushButton *b : p.buttons) {
            const WidgetColours colours = *Appearance::instance().colours_of(b);
            QCOMPARE(Appearance::instance().current(*colours.fill), fill);
            QCOMPARE(Appearance::instance().current(*colours.text), icon);
        }
    }
    Appearance::instance().set_mode(AppearanceMode::Dark);
}

void TestNowPlaying::long_titles_cut_to_three_lines_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("cut");
    QTest::newRow("short") << QStringLiteral("夜に駆ける") << false;
    // "長い曲名" is four characters, so 42 repeats make 168.
    QTest::newRow("168 Japanese characters") << QStringLiteral("長い曲名").repeated(42) << true;
    QTest::newRow("one 46-letter word")
        << QStringLiteral("Supercalifragilisticexpialidociousandthensome") << false;
    QTest::newRow("500 letters with spaces") << QStringLiteral("word ").repeated(100) << true;
    // Shows that a very long title still ends cut to three lines.
    QTest::newRow("a million characters") << QString(1'000'000, QLatin1Char('x')) << true;
}

void TestNowPlaying::long_titles_cut_to_three_lines()
{
    QFETCH(QString, title);
    QFETCH(bool, cut);
    Panel p;
    p.panel->refresh_music_ui(title, std::nullopt);
    // FittedLabel puts explicit line breaks into its text, so splitting on them gives the shown
    // lines.
    const QStringList lines = p.song->text().split(u'\n');
    QVERIFY2(lines.size() <= 3, qPrintable(p.song->text().left(200)));
    const QFontMetrics metrics(p.song->font());
    for (const QString &line : lines)
        QVERIFY2(metrics.horizontalAdvance(line) <= 200, qPrintable(line));
    // An ellipsis at the end marks a cut title; an uncut one, with line breaks removed, is the
    // title unchanged.
    QCOMPARE(p.song->text().endsWith(u'…'), cut);
    if (!cut)
        QCOMPARE(p.song->text().remove(u'\n'), title);
    // The same title again leaves the label as it is.
    const QString shown = p.song->text();
    p.panel->refresh_music_ui(title, std::nullopt);
    QCOMPARE(p.song->text(), shown);
}

// update_music_info starts the polling chain; from then on each change to the session shows up
// after a later poll, hence QTRY.
void TestNowPlaying::worker_chain_shows_what_plays()
{
    auto session = std::make_shared<ScriptedSession>();
    Panel p(session);
    p.panel->update_music_info();
    QTRY_COMPARE(p.song->text(), QStringLiteral("No Music Detected"));

    session->set({QStringLiteral("Track"), png_bytes(uniform(QSize(400, 300), QColor(18, 52, 86)))});
    QTRY_COMPARE(p.song->text(), QStringLiteral("Track"));
    QTRY_COMPARE(p.art->pixmap().size(), QSize(220, 220));
    QCOMPARE(*Appearance::instance().colours_of(p.buttons[1])->fill, ColourPair::fixed("#123456"));

    // The same track's cover unreadable: its art and colour stay, poll after poll.
    session->set({QStringLiteral("Track"), QByteArray("garbage")});
    // Waiting for three more finished runs shows the art and colour last over several polls, not
    // just the next one.
    const int runs = p.panel->polls().finished_runs();
    QTRY_VERIFY(p.panel->polls().finished_runs() >= runs + 3);
    QCOMPARE(p.art->pixmap().size(), QSize(220, 220));
    QCOMPARE(*Appearance::instance().colours_of(p.buttons[1])->fill, ColourPair::fixed("#123456"));

    // A new track with undecodable bytes: the title changes, and after a poll
    // more the previous track's art and colour go.
    session->set({QStringLiteral("Next track"), QByteArray("garbage")});
    QTRY_COMPARE(p.song->text(), QStringLiteral("Next track"));
    QTRY_COMPARE(p.art->text(), QStringLiteral("♫"));
    QVERIFY(p.art->pixmap().isNull());
    // #333333 is the fill the panel uses when it has no art, as in the icon data.
    QCOMPARE(*Appearance::instance().colours_of(p.buttons[1])->fill, ColourPair::fixed("#333333"));

    session->set({});
    QTRY_COMPARE(p.song->text(), QStringLiteral("No Music Detected"));
    QCOMPARE(p.art->text(), QStringLiteral("♫"));
}

// The art pixmap must have as many device pixels as it is shown at, not a design-size picture
// scaled up.
void TestNowPlaying::art_at_its_shown_size_in_device_pixels()
{
    // Also run with QT_SCALE_FACTOR=2: a high-density screen.
    auto session = std::make_shared<ScriptedSession>();
    Panel p(session);
    const qreal ratio = p.art->devicePixelRatioF();
    // Sharp edges, which a picture stretched from a smaller one would blur.
    QImage cover(QSize(800, 800), QImage::Format_RGB32);
    cover.fill(QColor(18, 52, 86));
    for (int y = 0; y < cover.height(); y += 2)
        for (int x = 0; x < cover.width(); ++x)
            cover.setPixelColor(x, y, Qt::white);
    session->set({QStringLiteral("Track"), png_bytes(cover)});
    p.panel->update_music_info();
    // At a ratio of 2 the pixmap must be 440 by 440 device pixels while it still measures 220 by
    // 220 on screen.
    const QSize design = QSize(220, 220) * ratio;
    QTRY_COMPARE(p.art->pixmap().size(), design);
    QCOMPARE(p.art->pixmap().deviceIndependentSize(), QSizeF(220, 220));

    // Full screen on a screen one and a half times the design: stretched at
    // once, resampled to the new side in device pixels at the next poll.
    p.panel->set_art_side(330);
    QCOMPARE(p.art->pixmap().deviceIndependentSize(), QSizeF(330, 330));
    QTRY_COMPARE(p.art->pixmap().size(), QSize(330, 330) * ratio);
    QCOMPARE(p.art->pixmap().deviceIndependentSize(), QSizeF(330, 330));
    // What the resampler makes of the cover at that size, not a stretched copy.
    QImage exact = make_artwork(cover, int(330 * ratio))->art;
    exact.setDevicePixelRatio(ratio);
    QCOMPARE(p.art->pixmap().toImage().convertToFormat(exact.format()), exact);
}

// Each known action presses one key; any other, as "stop", presses nothing.
void TestNowPlaying::control_music_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QList<MediaKey>>("keys");
    QTest::newRow("prev") << "prev" << QList<MediaKey>{MediaKey::PrevTrack};
    QTest::newRow("play") << "play" << QList<MediaKey>{MediaKey::PlayPause};
    QTest::newRow("next") << "next" << QList<MediaKey>{MediaKey::NextTrack};
    QTest::newRow("anything else") << "stop" << QList<MediaKey>{};
}

// Runs the whole DashboardApp with offline back-ends, replacing only the keys with a recorder.
void TestNowPlaying::control_music()
{
    QFETCH(QString, action);
    QFETCH(QList<MediaKey>, keys);
    auto recorder = std::make_shared<RecordingKeys>();
    Backends backends = offline_backends();
    backends.media_keys = recorder;
    DashboardApp app(backends);
    app.control_music(action);
    QCOMPARE(recorder->pressed, keys);
    // The buttons say the same; the panel does not change by itself.
    const QString before = app.song_label->text();
    // Cleared so the click's keys are checked on their own.
    recorder->pressed.clear();
    if (!keys.isEmpty()) {
        // The app names its buttons after the action, as "music_btn_next", so only actions with a
        // key have a button.
        QPushButton *button = app.findChild<QPushButton *>(QStringLiteral("music_btn_") + action);
        QVERIFY(button);
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(recorder->pressed, keys);
    }
    // Neither control_music nor the click changes the song label; only a poll does.
    QCOMPARE(app.song_label->text(), before);
}

LUMAROO_TEST_MAIN(TestNowPlaying)
#include "test_now_playing.moc"
