/*
 * Exercises the dashboard main window built from offline back-ends: its named child widgets, their
 * fonts and starting texts, the colours each appearance mode gives them, its layout at two widths,
 * clock ticks driven by an injected time source, long-title wrapping, the cached clock digits,
 * full-screen toggling with Escape, and a scheduler that drops work once its window is gone.
 * QtTest calls init before each test function and cleanup after it, so every test gets a fresh
 * DashboardApp, and cleanup puts the process-wide Appearance back to dark so a mode set by one
 * test cannot leak into the next. Widgets are looked up by object name, so the names in the data
 * tables must match the ones the window gives its children.
 */
#include "app/dashboard_app.h"
#include "widgets/appearance.h"
#include "widgets/fitted_label.h"
#include "widgets/glyph_cache_label.h"
#include "clock/era_date.h"
#include "support/appearance_modes.h"
#include "support/offline_backends.h"
#include "support/test_main.h"

#include <QApplication>
#include <QDateTime>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QUrl>

#include <thread>

class TestDashboardWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void initial_state();
    void initial_texts_data();
    void initial_texts();
    void colours_data();
    void colours();
    void corner_buttons_stay_in_corners();
    void clock_ticks();
    void long_song_title_keeps_the_window_size();
    void clock_digits_drawn_like_plain_text_in_both_modes();
    void fullscreen_data();
    void fullscreen();
    void escape_only_on_main_window();
    void after_dropped_once_window_closed();

private:
    // Recreated for every test; clock_ticks replaces it twice with windows built from other
    // back-ends, and after_dropped_once_window_closed resets it early.
    std::unique_ptr<DashboardApp> app_;
};

void TestDashboardWindow::init()
{
    app_ = std::make_unique<DashboardApp>(offline_backends());
}

void TestDashboardWindow::cleanup()
{
    app_.reset();
    // Appearance is a singleton shared by every window; colours and the clock-digit test switch
    // it, and initial_state expects dark on a fresh window.
    Appearance::instance().set_mode(AppearanceMode::Dark);
}

void TestDashboardWindow::initial_state()
{
    QCOMPARE(app_->windowTitle(), QStringLiteral("Lumaroo"));
    QCOMPARE(app_->size(), QSize(1280, 720));
    QCOMPARE(Appearance::instance().mode(), AppearanceMode::Dark);
    QVERIFY(!app_->is_fullscreen);
    QCOMPARE(app_->config->eq_enabled(), true);
    QCOMPARE(app_->config->area().my_area, QStringLiteral("東京都"));
    QCOMPARE(app_->config->area().min_intensity, 3);
    // The window takes its feed address from the back-ends it was given, not from default_rss_url,
    // which is checked on its own below.
    QCOMPARE(app_->RSS_URL, offline_backends().rss_url);
    QVERIFY(app_->news_data->load()->empty());
    QCOMPARE(app_->current_news_index, 0);
    // Undefined, not the Null that a default-built QJsonValue holds, so this pins the value the
    // window itself stores at start.
    QCOMPARE(app_->last_eq_id->type(), QJsonValue::Undefined);
    // Checking the first, the thirteenth and the last entry pins the order of the whole list, not
    // just its length.
    QCOMPARE(app_->prefectures.size(), 47);
    QCOMPARE(app_->prefectures.at(0), QStringLiteral("北海道"));
    QCOMPARE(app_->prefectures.at(12), QStringLiteral("東京都"));
    QCOMPARE(app_->prefectures.at(46), QStringLiteral("沖縄県"));
    // The parts of the services' addresses that the display relies on.
    const QUrl feed(default_rss_url());
    QCOMPARE(feed.scheme(), QStringLiteral("https"));
    QVERIFY(feed.host().endsWith(QStringLiteral("nhk.or.jp")));
    QCOMPARE(feed.path(), QStringLiteral("/rss/news/cat0.xml"));
    const QUrl quake(default_quake_url());
    QCOMPARE(quake.scheme(), QStringLiteral("https"));
    QCOMPARE(quake.path(), QStringLiteral("/v2/jma/quake"));
    QCOMPARE(quake.query(), QStringLiteral("limit=1"));
}

// Each row names a widget, its starting text, the object name of its parent widget, its font pixel
// size and whether that font is bold; the parent column fixes which frame each widget sits in.
void TestDashboardWindow::initial_texts_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<int>("pixel_size");
    QTest::addColumn<bool>("bold");
    QTest::newRow("settings") << QStringLiteral("settings_btn") << QStringLiteral("⚙")
                              << QStringLiteral("clock_frame") << 24 << false;
    QTest::newRow("fullscreen") << QStringLiteral("fullscreen_btn") << QStringLiteral("⛶")
                                << QStringLiteral("clock_frame") << 24 << false;
    QTest::newRow("time") << QStringLiteral("time_label") << QStringLiteral("00:00:00")
                          << QStringLiteral("clock_frame") << 250 << true;
    QTest::newRow("album art") << QStringLiteral("album_art_label") << QStringLiteral("♫")
                               << QStringLiteral("music_frame") << 110 << false;
    QTest::newRow("song") << QStringLiteral("song_label") << QStringLiteral("No Music")
                          << QStringLiteral("music_frame") << 14 << true;
    QTest::newRow("prev") << QStringLiteral("music_btn_prev") << QStringLiteral("⏮")
                          << QStringLiteral("btn_frame") << 25 << false;
    QTest::newRow("play") << QStringLiteral("music_btn_play") << QStringLiteral("⏯")
                          << QStringLiteral("btn_frame") << 25 << false;
    QTest::newRow("next") << QStringLiteral("music_btn_next") << QStringLiteral("⏭")
                          << QStringLiteral("btn_frame") << 25 << false;
    QTest::newRow("news title") << QStringLiteral("news_title_label") << QStringLiteral("News Loading...")
                                << QStringLiteral("news_frame") << 26 << true;
    QTest::newRow("news summary") << QStringLiteral("news_summary_label") << QStringLiteral("")
                                  << QStringLiteral("news_frame") << 17 << false;
    QTest::newRow("source") << QStringLiteral("source_label") << QStringLiteral("NHKニュース・主要")
                            << QStringLiteral("news_frame") << 12 << false;
}

void TestDashboardWindow::initial_texts()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QString, parent);
    QFETCH(int, pixel_size);
    QFETCH(bool, bold);
    // Built with a fresh window whose first clock tick has not been replaced yet
    // by the time label: compare the time label before the constructor's tick.
    auto *w = app_->findChild<QWidget *>(name);
    QVERIFY(w);
    QCOMPARE(w->parentWidget()->objectName(), parent);
    QCOMPARE(w->font().pixelSize(), pixel_size);
    QCOMPARE(w->font().bold(), bold);
    if (name == QLatin1String("time_label"))
        return;  // the constructor's first tick already replaced it
    // Widgets in the table must be labels or push buttons: anything that is not a QLabel is read
    // as a QPushButton.
    if (auto *label = qobject_cast<QLabel *>(w))
        QCOMPARE(label->text(), text);
    else
        QCOMPARE(qobject_cast<QPushButton *>(w)->text(), text);
}

// One row per widget and mode, named like "light song_label"; an empty fill or text means the
// widget sets no such colour, while "transparent" is a fill it does set.
void TestDashboardWindow::colours_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("fill");
    QTest::addColumn<QString>("text");
    for (const QString &mode : {QStringLiteral("light"), QStringLiteral("dark")}) {
        const bool light = mode == QLatin1String("light");
        const QString fg = light ? QStringLiteral("#000000") : QStringLiteral("#ffffff");
        const QString panel = light ? QStringLiteral("#e5e5e5") : QStringLiteral("#1a1a1a");
        const QString none;
        const QString clear = QStringLiteral("transparent");
        const auto row = [&](const char *name, const QString &fill, const QString &text) {
            QTest::addRow("%s %s", qPrintable(mode), name)
                << mode << QString::fromLatin1(name) << fill << text;
        };
        // The window itself: a white fill in light mode and a black one in dark, with no text
        // colour.
        row("DashboardApp", light ? QStringLiteral("#ffffff") : QStringLiteral("#000000"), none);
        row("clock_frame", clear, none);
        row("settings_btn", clear, fg);
        row("fullscreen_btn", clear, fg);
        row("date_label", none, fg);
        row("time_label", none, fg);
        row("music_frame", panel, none);
        row("album_art_label", none, QStringLiteral("#3366ff"));
        row("song_label", none, fg);
        row("btn_frame", clear, none);
        row("music_btn_play", light ? QStringLiteral("#3a7ebf") : QStringLiteral("#1f538d"), fg);
        row("news_frame", panel, none);
        row("news_title_label", none, fg);
        row("news_summary_label", none, light ? QStringLiteral("#666666") : QStringLiteral("#b3b3b3"));
        row("source_label", none, QStringLiteral("#808080"));
    }
}

void TestDashboardWindow::colours()
{
    QFETCH(QString, mode);
    QFETCH(QString, name);
    QFETCH(QString, fill);
    QFETCH(QString, text);
    Appearance::instance().set_mode(mode_named(mode));
    // The window's own name is checked first because findChild searches only the children, never
    // the object it is called on.
    auto *w = app_->objectName() == name ? app_.get() : app_->findChild<QWidget *>(name);
    QVERIFY(w);
    const auto colours = Appearance::instance().colours_of(w);
    QVERIFY(colours);
    // An absent fill or text key resolves to an empty QString, matching the empty cells in the
    // data; a present one is turned by current() into its colour for the active mode.
    QCOMPARE(colours->fill ? Appearance::instance().current(*colours->fill) : QString(), fill);
    QCOMPARE(colours->text ? Appearance::instance().current(*colours->text) : QString(), text);
    // The style sheet in force says the same.
    if (!text.isEmpty())
        QVERIFY2(w->styleSheet().contains(QStringLiteral("color: ") + text), qPrintable(w->styleSheet()));
    if (!fill.isEmpty())
        QVERIFY2(w->styleSheet().contains(QStringLiteral("background-color: ") + fill),
                 qPrintable(w->styleSheet()));
}

void TestDashboardWindow::corner_buttons_stay_in_corners()
{
    app_->show();
    QVERIFY(QTest::qWaitForWindowExposed(app_.get()));
    // At both widths the full-screen button keeps a 10 px margin from the clock frame's right
    // edge: if the clock frame is 1000 wide, right() is 989, plus one is 990, which is 1000 minus
    // 10. QTRY waits because a resize is laid out on later events.
    for (int width : {1280, 900}) {
        app_->resize(width, 720);
        QTRY_COMPARE(app_->fullscreen_btn->geometry().right() + 1, app_->clock_frame->width() - 10);
        QCOMPARE(app_->fullscreen_btn->y(), 10);
        QCOMPARE(app_->settings_btn->pos(), QPoint(10, 10));
        QCOMPARE(app_->settings_btn->width(), 40);
    }
    // The clock takes the wide left part, the now-playing panel the narrow right.
    app_->resize(1280, 720);
    QTRY_VERIFY(app_->clock_frame->width() > 3 * app_->music_frame->width());
    QVERIFY(app_->clock_frame->height() > 3 * app_->news_frame->height());
    QCOMPARE(app_->news_frame->geometry().left(), 10);
    // A 10 px margin on each side of the news frame: 10 + 1260 + 10 = 1280.
    QCOMPARE(app_->news_frame->width(), 1260);
    QCOMPARE(app_->source_label->pos(), QPoint(15, 5));
}

void TestDashboardWindow::clock_ticks()
{
    // The window reads the time from its back-ends at every tick: the first
    // tick is in the constructor, and each tick re-arms the next.
    auto now = std::make_shared<QDateTime>(QDate(2019, 4, 30), QTime(23, 59, 58));
    Backends backends = offline_backends();
    backends.now = [now] { return *now; };
    // A 5 ms period lets the next tick arrive within the few seconds QTRY_COMPARE waits.
    backends.periods.clock_ms = 5;
    app_ = std::make_unique<DashboardApp>(backends);
    QCOMPARE(app_->time_label->text(), QStringLiteral("23:59:58"));
    QCOMPARE(app_->date_label->text(), QStringLiteral("令和元年 4月30日 (火)"));
    *now = QDateTime(QDate(2019, 5, 1), QTime(0, 0, 1));
    QTRY_COMPARE(app_->time_label->text(), QStringLiteral("00:00:01"));
    QCOMPARE(app_->date_label->text(), QStringLiteral("令和元年 5月1日 (水)"));

    // The real clock by default.
    app_ = std::make_unique<DashboardApp>(offline_backends());
    const QDate today = QDate::currentDate();
    const QString date = app_->date_label->text();
    // Midnight may pass between building the window and reading today's date, so the previous
    // day's text is accepted too.
    QVERIFY(date == era_date_text(today) || date == era_date_text(today.addDays(-1)));
    QVERIFY(QTime::fromString(app_->time_label->text(), QStringLiteral("HH:mm:ss")).isValid());
}

void TestDashboardWindow::long_song_title_keeps_the_window_size()
{
    app_->show();
    QVERIFY(QTest::qWaitForWindowExposed(app_.get()));
    QImage cover(600, 600, QImage::Format_RGB32);
    cover.fill(QColor(200, 40, 40));
    // Lengths from a few lines up to far more than the label can show, then a realistic title
    // mixing scripts.
    const QStringList titles = {
        QStringLiteral("長").repeated(168),
        QStringLiteral("長").repeated(500),
        QStringLiteral("長").repeated(100'000),
        // Japanese and Latin words mixed, the way real titles are.
        QStringLiteral("とても長い曲名のテスト：夜に駆ける（Long Title Edition featuring Somebody Else）"
                       "Remastered 2026"),
    };
    for (const QString &title : titles) {
        app_->refresh_music_ui(title, cover);
        QTest::qWait(0);  // the layout runs on the next turn of the event loop
        QCOMPARE(app_->size(), QSize(1280, 720));
        QVERIFY(app_->minimumSizeHint().height() <= 720);
        QVERIFY(app_->news_frame->geometry().bottom() < 720);
        // The title stays between the cover and the buttons.
        const QRect song = app_->song_label->geometry();
        QVERIFY(song.top() >= app_->album_art_label->geometry().bottom());
        QVERIFY(song.bottom() <= app_->btn_frame->geometry().top());
        // Every line it shows is whole: as wide and as many as the label holds.
        const QFontMetrics metrics(app_->song_label->font());
        // The label holds the title already split into lines joined by newlines; each must fit the
        // content width, and all of them together the content height.
        const QStringList lines = app_->song_label->text().split(u'\n');
        for (const QString &line : lines)
            QVERIFY2(metrics.horizontalAdvance(line) <= app_->song_label->contentsRect().width(),
                     qPrintable(line));
        QVERIFY(app_->song_label->contentsRect().height() >= lines.size() * metrics.lineSpacing());
    }
}

namespace {

// How much ink a rendering holds: the summed distance of every pixel from the
// background colour, and the box around the inked pixels.
struct Ink {
    qint64 amount = 0;
    QRect box;
};

// A pixel counts as ink when its grey level differs from the background's by more than 32: on
// black, a pixel of grey 200 adds 200 to amount and widens box to include it, while one of grey 20
// is ignored.
Ink ink_of(const QImage &image, QColor background)
{
    Ink ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const int d = qAbs(qGray(image.pixel(x, y)) - qGray(background.rgb()));
            if (d > 32) {
                ink.amount += d;
                // Uniting with an empty QRect yields the other rect, so the first inked pixel
                // starts the box.
                ink.box |= QRect(x, y, 1, 1);
            }
        }
    return ink;
}

}  // namespace

void TestDashboardWindow::clock_digits_drawn_like_plain_text_in_both_modes()
{
    // The clock draws its digits from cached pictures; they must look like the
    // text itself, and follow an appearance switch instead of keeping old colours.
    app_->show();
    QVERIFY(QTest::qWaitForWindowExposed(app_.get()));
    // Going back to light after dark shows whether pictures cached during the first light pass are
    // reused with stale colours.
    for (const QString &mode : {QStringLiteral("light"), QStringLiteral("dark"), QStringLiteral("light")}) {
        Appearance::instance().set_mode(mode_named(mode));
        const QColor background = mode == QLatin1String("light") ? Qt::white : Qt::black;
        app_->time_label->setText(QStringLiteral("20:48:37"));
        QLabel plain;
        plain.setObjectName(QStringLiteral("plain"));
        plain.setFont(app_->time_label->font());
        plain.setAlignment(Qt::AlignCenter);
        plain.setText(app_->time_label->text());
        // The time label's style sheet picks it by its #time_label selector; renaming the selector
        // lets the plain label take the same colours.
        plain.setStyleSheet(
            app_->time_label->styleSheet().replace(QStringLiteral("#time_label"), QStringLiteral("#plain")));
        plain.resize(app_->time_label->size());

        QImage cached(app_->time_label->size(), QImage::Format_RGB32);
        QImage reference(cached.size(), QImage::Format_RGB32);
        cached.fill(background);
        reference.fill(background);
        // No DrawWindowBackground flag, so the pre-filled background stays and only the widget's
        // own painting lands on the image.
        app_->time_label->render(&cached, QPoint(), QRegion(), QWidget::DrawChildren);
        plain.render(&reference, QPoint(), QRegion(), QWidget::DrawChildren);

        const Ink got = ink_of(cached, background);
        const Ink want = ink_of(reference, background);
        QVERIFY2(want.amount > 0, qPrintable(mode));
        // Total ink within 5%: a reference of 100000 allows 95001 to 104999; the ink box may shift
        // 8 px sideways but only 2 px up or down.
        QVERIFY2(qAbs(got.amount - want.amount) < want.amount / 20, qPrintable(mode));
        QVERIFY2(
            qAbs(got.box.left() - want.box.left()) <= 8 && qAbs(got.box.right() - want.box.right()) <= 8 &&
                qAbs(got.box.top() - want.box.top()) <= 2 && qAbs(got.box.bottom() - want.box.bottom()) <= 2,
            qPrintable(mode));
    }
}

void TestDashboardWindow::fullscreen_data()
{
    QTest::addColumn<QList<int>>("presses");  // -1 absent, 0 false, 1 true
    QTest::addColumn<bool>("expected");
    QTest::newRow("one toggle") << QList<int>{-1} << true;
    QTest::newRow("two toggles") << QList<int>{-1, -1} << false;
    QTest::newRow("force true twice") << QList<int>{1, 1} << true;
    QTest::newRow("force false when windowed") << QList<int>{0} << false;
    QTest::newRow("toggle then force false") << QList<int>{-1, 0} << false;
    QTest::newRow("force true then toggle") << QList<int>{1, -1} << false;
}

void TestDashboardWindow::fullscreen()
{
    QFETCH(QList<int>, presses);
    QFETCH(bool, expected);
    app_->show();
    // -1 becomes nullopt, a plain toggle, and 0 or 1 force windowed or full screen; "force true
    // then toggle" thus ends windowed.
    for (int p : presses)
        app_->toggle_fullscreen(p < 0 ? std::nullopt : std::optional<bool>(p == 1));
    QCOMPARE(app_->is_fullscreen, expected);
    QCOMPARE(app_->isFullScreen(), expected);
    // ❐ while in full screen, ⛶ while windowed, as in initial_texts.
    QCOMPARE(app_->fullscreen_btn->text(), expected ? QStringLiteral("❐") : QStringLiteral("⛶"));
}

void TestDashboardWindow::escape_only_on_main_window()
{
    app_->show();
    QVERIFY(QTest::qWaitForWindowActive(app_.get()));
    QTest::mouseClick(app_->fullscreen_btn, Qt::LeftButton);
    QVERIFY(app_->is_fullscreen);

    // Escape in another top-level window of the program leaves full screen alone.
    QWidget other(app_.get(), Qt::Window);
    other.show();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    QTest::keyClick(&other, Qt::Key_Escape);
    QVERIFY(app_->is_fullscreen);
    other.close();

    app_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(app_.get()));
    QTest::keyClick(app_.get(), Qt::Key_Escape);
    QVERIFY(!app_->is_fullscreen);
    QCOMPARE(app_->fullscreen_btn->text(), QStringLiteral("⛶"));
    // Escape only leaves full screen; pressed while windowed it must not toggle back in.
    QTest::keyClick(app_.get(), Qt::Key_Escape);  // windowed: stays windowed
    QVERIFY(!app_->is_fullscreen);
    QVERIFY(!app_->isFullScreen());
}

void TestDashboardWindow::after_dropped_once_window_closed()
{
    // A copy held by the test, so the scheduler outlives the window reset below.
    auto scheduler = app_->scheduler();
    // The QPointer turns null once the window is deleted, which is what later calls are checked
    // against.
    const QPointer<QObject> window(app_.get());
    bool ran = false;
    app_->show();
    app_->close();
    // Queued while the window still exists but is closed; app_.reset() deletes it before the event
    // loop can deliver the call, so the call must be dropped.
    scheduler->after(0, window, [&] { ran = true; });
    app_.reset();
    // A worker's late call, then one to a scheduler that is still open: once
    // the second has run, the first would have run too.
    QObject context;
    auto sentinel = Scheduler::create(&context);
    bool sentinel_ran = false;
    // Both calls come from a thread that is not the GUI thread; sentinel_ran turning true shows
    // that calls from that thread have been delivered, after which ran still false shows the ones
    // tied to the deleted window were not run.
    std::thread late([scheduler, sentinel, window, &context, &ran, &sentinel_ran] {
        scheduler->after(0, window, [&ran] { ran = true; });
        sentinel->after(0, &context, [&sentinel_ran] { sentinel_ran = true; });
    });
    late.join();
    // QTRY_VERIFY runs the event loop while it waits, which is what delivers the queued calls.
    QTRY_VERIFY(sentinel_ran);
    QVERIFY(!ran);
}

LUMAROO_TEST_MAIN(TestDashboardWindow)
#include "test_dashboard_window.moc"
