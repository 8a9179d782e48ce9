/*
 * Qt Test suite for the emergency alert windows that DashboardApp raises, full-screen and pop-up,
 * and for how some labels show text that looks like markup. Each test function gets a fresh
 * DashboardApp on offline backends from init, and cleanup destroys it and sets the appearance back
 * to dark. Alerts are raised through raise and found again through shown, which accepts exactly
 * one visible alert of the expected kind, so every lookup also checks that no second alert is
 * showing. Data functions supply rows by column name to the test slot of the same name. Parts of a
 * window are found by object names made of the window name plus a suffix such as _place_label.
 */
#include "app/dashboard_app.h"
#include "app/quake_monitor.h"
#include "app/report_window.h"
#include "common/contrast.h"
#include "support/appearance_modes.h"
#include "support/offline_backends.h"
#include "support/test_main.h"
#include "widgets/appearance.h"
#include "widgets/fitted_label.h"
#include "widgets/glyph_cache_label.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include <memory>

// Registers std::optional<QString> as a metatype so it can be a QTest data column and be read back
// with QFETCH; addColumn needs a metatype for its column type.
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// Looks only at direct children of app that are visible and whose object name starts with
// "emergency_". An alert parented anywhere else is not counted. The list is empty when no alert is
// showing.
QList<QWidget *> visible_alerts(const QWidget *app)
{
    QList<QWidget *> shown;
    for (QWidget *w : app->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (w->isVisible() && w->objectName().startsWith(QLatin1String("emergency_")))
            shown << w;
    return shown;
}

// Returns the text of the first descendant QLabel with this object name. When there is no such
// label it returns a marker such as "<no emergency_full_max_label>", so the QCOMPARE fails with a
// readable value instead of dereferencing null.
QString label_text(const QWidget *window, const QString &name)
{
    const auto *label = window->findChild<QLabel *>(name);
    return label ? label->text() : QStringLiteral("<no %1>").arg(name);
}

}  // namespace

class TestAlertWindows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void texts_data();
    void texts();
    void full_screen_window();
    void popup_window();
    void dismiss_data();
    void dismiss();
    void newer_alert_replaces_data();
    void newer_alert_replaces();
    void escape_on_alert_keeps_main_full_screen();
    void appearance_data();
    void appearance();
    void close_with_main_window();
    void long_report_texts_stay_on_screen_data();
    void long_report_texts_stay_on_screen();
    void intensity_colours_data();
    void intensity_colours();
    void markup_shown_literally_data();
    void markup_shown_literally();
    void drill_marking_data();
    void drill_marking();

private:
    // Raises a full-screen alert when full is true and a pop-up otherwise. The defaults supply a
    // place and an intensity code for tests that only check the window itself.
    void raise(bool full, const std::optional<QString> &place = QStringLiteral("福島県沖"),
               const QString &max_i = QStringLiteral("60"));
    // Returns the alert only when exactly one is visible and its object name equals name. It
    // returns null for no alert, for two or more, and for an alert of the wrong kind.
    QWidget *shown(const QString &name) const;

    // The main window under test. init recreates it for every test function and cleanup destroys
    // it, which also destroys the alerts parented to it.
    std::unique_ptr<DashboardApp> app_;
};

void TestAlertWindows::init()
{
    app_ = std::make_unique<DashboardApp>(offline_backends());
    app_->show();
    // Waits until the window is exposed, so later checks of screen, geometry and grab() see a
    // mapped window.
    QVERIFY(QTest::qWaitForWindowExposed(app_.get()));
}

void TestAlertWindows::cleanup()
{
    app_.reset();
    // Appearance is a process-wide singleton, and appearance() switches its mode. Setting Dark
    // again here keeps one row's mode from carrying into the next test.
    Appearance::instance().set_mode(AppearanceMode::Dark);
}

void TestAlertWindows::raise(bool full, const std::optional<QString> &place, const QString &max_i)
{
    if (full)
        app_->show_emergency_full(place, max_i);
    else
        app_->show_emergency_popup(place, max_i);
}

QWidget *TestAlertWindows::shown(const QString &name) const
{
    const QList<QWidget *> alerts = visible_alerts(app_.get());
    return alerts.size() == 1 && alerts.first()->objectName() == name ? alerts.first() : nullptr;
}

void TestAlertWindows::texts_data()
{
    QTest::addColumn<bool>("full");
    QTest::addColumn<std::optional<QString>>("place");
    QTest::addColumn<QString>("max_i");
    QTest::addColumn<QString>("place_text");
    QTest::addColumn<QString>("max_text");
    // Each case is added once for each window kind, with the row name prefixed "full:" or
    // "popup:".
    for (bool full : {true, false}) {
        const char *kind = full ? "full" : "popup";
        QTest::addRow("%s: place and 5弱", kind)
            << full << std::optional<QString>(QStringLiteral("千葉県北西部")) << QStringLiteral("50")
            << QStringLiteral("震源: 千葉県北西部") << QStringLiteral("最大震度 5弱");
        // An absent place (nullopt) and an empty place are different inputs with different
        // expected wording. That is why this column is an optional rather than a plain QString.
        QTest::addRow("%s: no place", kind) << full << std::optional<QString>() << QStringLiteral("70")
                                            << QStringLiteral("震源: 不明") << QStringLiteral("最大震度 7");
        QTest::addRow("%s: empty place while it is being determined", kind)
            << full << std::optional<QString>(QString()) << QStringLiteral("55")
            << QStringLiteral("震源: 調査中") << QStringLiteral("最大震度 5強");
        // A code outside the known labels is shown as its raw value: "0" gives "最大震度 0".
        QTest::addRow("%s: code outside the labels", kind)
            << full << std::optional<QString>(QStringLiteral("不明")) << QStringLiteral("0")
            << QStringLiteral("震源: 不明") << QStringLiteral("最大震度 0");
    }
}

void TestAlertWindows::texts()
{
    QFETCH(bool, full);
    QFETCH(std::optional<QString>, place);
    QFETCH(QString, max_i);
    QFETCH(QString, place_text);
    QFETCH(QString, max_text);
    raise(full, place, max_i);
    const QString name = full ? QStringLiteral("emergency_full") : QStringLiteral("emergency_popup");
    // shown also returns null when both kinds are visible, so this QVERIFY fails if the other
    // window appeared as well.
    QWidget *alert = shown(name);
    QVERIFY(alert);
    QCOMPARE(label_text(alert, name + QStringLiteral("_heading_label")), QStringLiteral("地震情報"));
    QCOMPARE(label_text(alert, name + QStringLiteral("_place_label")), place_text);
    QCOMPARE(label_text(alert, name + QStringLiteral("_max_label")), max_text);
    auto *button = alert->findChild<QPushButton *>(name + QStringLiteral("_close_btn"));
    QVERIFY(button);
    QCOMPARE(button->text(), QStringLiteral("閉じる"));
}

void TestAlertWindows::full_screen_window()
{
    raise(true);
    QWidget *alert = shown(QStringLiteral("emergency_full"));
    QVERIFY(alert);
    QVERIFY(alert->isWindow());
    // The alert is a top-level window but keeps the main window as its parent. This is what lets
    // visible_alerts find it and what close_with_main_window relies on for deletion.
    QCOMPARE(alert->parentWidget(), app_.get());
    QVERIFY(alert->windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(alert->windowFlags() & Qt::WindowStaysOnTopHint);
    QVERIFY(alert->isFullScreen());
    // The full-screen geometry must equal the geometry of the screen the main window is on.
    QCOMPARE(alert->geometry(), app_->screen()->geometry());
    QCOMPARE(alert->windowModality(), Qt::NonModal);
    // Readable across a room: the heading is far larger than any text of the main window's panels.
    QVERIFY(alert->findChild<QLabel *>(QStringLiteral("emergency_full_heading_label"))->font().pixelSize() >=
            2 * app_->news_title_label->font().pixelSize());
}

void TestAlertWindows::popup_window()
{
    raise(false);
    QWidget *alert = shown(QStringLiteral("emergency_popup"));
    QVERIFY(alert);
    QVERIFY(alert->isWindow());
    QCOMPARE(alert->parentWidget(), app_.get());
    QVERIFY(alert->windowFlags() & Qt::WindowStaysOnTopHint);
    QVERIFY(!alert->isFullScreen());
    // The bounds keep the pop-up from covering the dashboard. On failure the message prints the
    // actual width and height.
    QVERIFY2(alert->width() <= 600 && alert->height() <= 400,
             qPrintable(QStringLiteral("%1 x %2").arg(alert->width()).arg(alert->height())));
    // No exclusive input: the main window keeps working underneath.
    QCOMPARE(alert->windowModality(), Qt::NonModal);
    QVERIFY(!QApplication::activeModalWidget());
    // A click on the main window's full-screen button must take effect while the pop-up is up;
    // is_fullscreen is the app's own flag for that state.
    QTest::mouseClick(app_->fullscreen_btn, Qt::LeftButton);
    QVERIFY(app_->is_fullscreen);
}

void TestAlertWindows::dismiss_data()
{
    QTest::addColumn<bool>("full");
    QTest::addColumn<QString>("how");
    // Clicking anywhere is tested only for the full-screen alert; the pop-up rows cover only the
    // button and Escape.
    QTest::newRow("full: close button") << true << QStringLiteral("button");
    QTest::newRow("full: escape") << true << QStringLiteral("escape");
    QTest::newRow("full: click anywhere") << true << QStringLiteral("click");
    QTest::newRow("popup: close button") << false << QStringLiteral("button");
    QTest::newRow("popup: escape") << false << QStringLiteral("escape");
}

void TestAlertWindows::dismiss()
{
    QFETCH(bool, full);
    QFETCH(QString, how);
    raise(full);
    const QString name = full ? QStringLiteral("emergency_full") : QStringLiteral("emergency_popup");
    // A QPointer becomes null when its widget is destroyed, which lets the test tell deletion
    // apart from hiding.
    QPointer<QWidget> alert = shown(name);
    QVERIFY(alert);
    // The spy is attached before dismissing so that the emission is recorded.
    QSignalSpy dismissed(qobject_cast<AlertWindow *>(alert.data()), &AlertWindow::dismissed);
    // The "click" case clicks the place label, a point inside the window that is not the close
    // button.
    if (how == QLatin1String("button"))
        QTest::mouseClick(alert->findChild<QPushButton *>(name + QStringLiteral("_close_btn")),
                          Qt::LeftButton);
    else if (how == QLatin1String("escape"))
        QTest::keyClick(alert, Qt::Key_Escape);
    else
        QTest::mouseClick(alert->findChild<QLabel *>(name + QStringLiteral("_place_label")), Qt::LeftButton);
    // Hiding must happen at once, while deletion may be deferred; that is why the next line polls
    // with QTRY_VERIFY.
    QVERIFY(visible_alerts(app_.get()).isEmpty());
    QTRY_VERIFY(alert.isNull());  // deleted, not only hidden
    // Exactly one emission: dismissing the window and then deleting it must not report it twice.
    QCOMPARE(dismissed.count(), 1);
}

void TestAlertWindows::newer_alert_replaces_data()
{
    QTest::addColumn<QList<bool>>("alerts");  // true: full screen
    QTest::newRow("full after full") << QList<bool>{true, true};
    QTest::newRow("popup after popup") << QList<bool>{false, false};
    QTest::newRow("full after popup") << QList<bool>{false, true};
    QTest::newRow("popup after full") << QList<bool>{true, false};
    // A mixed sequence, so replacement is checked from each kind to the other and to the same
    // kind.
    QTest::newRow("five in a row") << QList<bool>{true, false, false, true, true};
}

void TestAlertWindows::newer_alert_replaces()
{
    QFETCH(QList<bool>, alerts);
    QList<QPointer<QWidget>> windows;
    std::vector<std::unique_ptr<QSignalSpy>> dismissed;
    for (qsizetype i = 0; i < alerts.size(); ++i) {
        // Each alert gets its own place, "place 0", "place 1" and so on, so the text of the last
        // window shows which raise produced it.
        raise(alerts[i], QStringLiteral("place %1").arg(i));
        // Stores the alert that is now visible. The count check below passes only if the previous
        // alert was already hidden.
        windows << visible_alerts(app_.get()).value(0);
        dismissed.push_back(std::make_unique<QSignalSpy>(qobject_cast<AlertWindow *>(windows.last().data()),
                                                         &AlertWindow::dismissed));
        QCOMPARE(visible_alerts(app_.get()).size(), 1);
    }
    const bool last_full = alerts.last();
    QWidget *last = shown(last_full ? QStringLiteral("emergency_full") : QStringLiteral("emergency_popup"));
    QVERIFY(last);
    const QString prefix = last_full ? QStringLiteral("emergency_full") : QStringLiteral("emergency_popup");
    // With five alerts the last place is "place 4", that is alerts.size() - 1.
    QCOMPARE(label_text(last, prefix + QStringLiteral("_place_label")),
             QStringLiteral("震源: place %1").arg(alerts.size() - 1));
    // The windows it replaced are gone, not piled up hidden, each dismissed once.
    for (qsizetype i = 0; i + 1 < windows.size(); ++i) {
        QTRY_VERIFY(windows[i].isNull());
        QCOMPARE(dismissed[std::size_t(i)]->count(), 1);
    }
    // The alert still on screen must not have emitted dismissed.
    QCOMPARE(dismissed.back()->count(), 0);
}

void TestAlertWindows::escape_on_alert_keeps_main_full_screen()
{
    // The main window goes full screen first. Escape on the alert must then close only the alert
    // and leave the main window's full-screen state alone.
    app_->toggle_fullscreen(true);
    raise(true);
    QWidget *alert = shown(QStringLiteral("emergency_full"));
    QVERIFY(alert);
    QTest::keyClick(alert, Qt::Key_Escape);
    QVERIFY(visible_alerts(app_.get()).isEmpty());
    // Both the app's flag and the real window state are checked, so a mismatch between them fails
    // too.
    QVERIFY(app_->is_fullscreen);
    QVERIFY(app_->isFullScreen());
}

void TestAlertWindows::appearance_data()
{
    QTest::addColumn<QString>("mode");
    // The expected full-screen fill is the same in both rows, while the pop-up fill and text
    // change with the mode.
    QTest::addColumn<QString>("full_fill");
    QTest::addColumn<QString>("popup_fill");
    QTest::addColumn<QString>("popup_text");
    QTest::newRow("light") << QStringLiteral("light") << QStringLiteral("#cc0000")
                           << QStringLiteral("#ffffff") << QStringLiteral("#000000");
    QTest::newRow("dark") << QStringLiteral("dark") << QStringLiteral("#cc0000") << QStringLiteral("#242424")
                          << QStringLiteral("#ffffff");
}

void TestAlertWindows::appearance()
{
    QFETCH(QString, mode);
    QFETCH(QString, full_fill);
    QFETCH(QString, popup_fill);
    QFETCH(QString, popup_text);
    const Appearance &a = Appearance::instance();
    // Raised in the other mode, then switched: both follow at once.
    Appearance::instance().set_mode(mode == QLatin1String("light") ? AppearanceMode::Dark
                                                                   : AppearanceMode::Light);
    raise(true);
    QWidget *full = shown(QStringLiteral("emergency_full"));
    QVERIFY(full);
    // mode_named turns the row's mode string into an AppearanceMode; the switch happens after the
    // alert is already up.
    Appearance::instance().set_mode(mode_named(mode));
    // colours_of returns the colour roles registered for a widget, and current resolves one role
    // to a colour name in the active mode. The stylesheet check below catches a style that was not
    // reapplied after the switch.
    QCOMPARE(a.current(*a.colours_of(full)->fill), full_fill);
    QVERIFY(full->styleSheet().contains(QStringLiteral("background-color: ") + full_fill));

    Appearance::instance().set_mode(mode == QLatin1String("light") ? AppearanceMode::Dark
                                                                   : AppearanceMode::Light);
    // This pop-up replaces the full-screen alert, as newer_alert_replaces checks, so shown finds
    // only the pop-up.
    raise(false);
    QWidget *popup = shown(QStringLiteral("emergency_popup"));
    QVERIFY(popup);
    Appearance::instance().set_mode(mode_named(mode));
    // The pop-up's fill is on an inner panel rather than on the window itself.
    const auto *panel = popup->findChild<QWidget *>(QStringLiteral("emergency_popup_panel"));
    QCOMPARE(a.current(*a.colours_of(panel)->fill), popup_fill);
    QVERIFY(panel->styleSheet().contains(QStringLiteral("background-color: ") + popup_fill));
    const auto *place = popup->findChild<QLabel *>(QStringLiteral("emergency_popup_place_label"));
    QCOMPARE(a.current(*a.colours_of(place)->text), popup_text);
}

void TestAlertWindows::close_with_main_window()
{
    raise(false);
    QPointer<QWidget> alert = shown(QStringLiteral("emergency_popup"));
    QVERIFY(alert);
    QSignalSpy dismissed(qobject_cast<AlertWindow *>(alert.data()), &AlertWindow::dismissed);
    // The alert is never dismissed by the user; closing and destroying the main window alone must
    // remove it.
    app_->close();
    app_.reset();
    // This is checked straight after reset, without running the event loop, so the alert must be
    // destroyed during the main window's own destruction.
    QVERIFY(alert.isNull());
    QCOMPARE(dismissed.count(), 1);
}

void TestAlertWindows::long_report_texts_stay_on_screen_data()
{
    QTest::addColumn<bool>("full");
    QTest::addColumn<QString>("place");
    QTest::addColumn<QString>("max_i");
    for (bool full : {true, false}) {
        const char *kind = full ? "full" : "popup";
        // Lengths from 100 to one million characters, for both the place and the intensity.
        for (int length : {100, 1'000, 1'000'000}) {
            QTest::addRow("%s: place of %d characters", kind, length)
                << full << QStringLiteral("千").repeated(length) << QStringLiteral("55");
            QTest::addRow("%s: intensity of %d digits", kind, length)
                << full << QStringLiteral("東京都23区") << QString(length, QLatin1Char('9'));
        }
        // A single 1000-letter word has no break points, so wrapping has to split it inside the
        // word.
        QTest::addRow("%s: one word of 1000 letters in both", kind)
            << full << QString(1'000, QLatin1Char('W')) << QString(1'000, QLatin1Char('W'));
    }
}

void TestAlertWindows::long_report_texts_stay_on_screen()
{
    QFETCH(bool, full);
    QFETCH(QString, place);
    QFETCH(QString, max_i);
    raise(full, place, max_i);
    const QString name = full ? QStringLiteral("emergency_full") : QStringLiteral("emergency_popup");
    QWidget *alert = shown(name);
    QVERIFY(alert);
    const QRect screen = alert->screen()->geometry();
    // frameGeometry includes the window frame, so the decorations must fit on the screen as well.
    QVERIFY2(screen.contains(alert->frameGeometry()),
             qPrintable(QStringLiteral("%1 x %2").arg(alert->width()).arg(alert->height())));
    // The heading and the close button are inside the window.
    for (const QString &part : {QStringLiteral("_heading_label"), QStringLiteral("_close_btn")}) {
        auto *w = alert->findChild<QWidget *>(name + part);
        QVERIFY(w);
        // mapTo gives the child's top-left corner in the alert's coordinates, so inside is in the
        // same coordinate system as alert->rect().
        const QRect inside(w->mapTo(alert, QPoint(0, 0)), w->size());
        QVERIFY2(alert->rect().contains(inside), qPrintable(part));
    }
    // What is shown is a few lines, the rest cut off with an ellipsis.
    for (const QString &part : {QStringLiteral("_place_label"), QStringLiteral("_max_label")}) {
        const QString text = label_text(alert, name + part);
        // Whatever the input length, the shown text stays under 400 characters and has at most
        // three lines, so a million-character input must be shortened.
        QVERIFY2(text.size() < 400, qPrintable(part));
        QVERIFY(text.count(u'\n') < 3);
        // Every line whole: the label is as wide and as high as its lines.
        const auto *label = alert->findChild<QLabel *>(name + part);
        const QFontMetrics metrics(label->font());
        const QStringList lines = text.split(u'\n');
        for (const QString &line : lines)
            QVERIFY2(metrics.horizontalAdvance(line) <= label->contentsRect().width(), qPrintable(part));
        QVERIFY(label->contentsRect().height() >= lines.size() * metrics.lineSpacing());
    }
}

void TestAlertWindows::intensity_colours_data()
{
    QTest::addColumn<QString>("max_i");
    QTest::addColumn<QString>("fill");  // empty: no colour of its own
    QTest::addColumn<QString>("text");
    const QString black = QStringLiteral("#000000");
    const QString white = QStringLiteral("#ffffff");
    QTest::newRow("1") << QStringLiteral("10") << QStringLiteral("#f2f2ff") << black;
    QTest::newRow("2") << QStringLiteral("20") << QStringLiteral("#00aaff") << black;
    QTest::newRow("3") << QStringLiteral("30") << QStringLiteral("#0041ff") << white;
    QTest::newRow("4") << QStringLiteral("40") << QStringLiteral("#fae696") << black;
    // Code 45 is expected to get the same colours as code 40.
    QTest::newRow("4強 as 4") << QStringLiteral("45") << QStringLiteral("#fae696") << black;
    QTest::newRow("5弱") << QStringLiteral("50") << QStringLiteral("#ffe600") << black;
    QTest::newRow("5強") << QStringLiteral("55") << QStringLiteral("#ff9900") << black;
    QTest::newRow("6弱") << QStringLiteral("60") << QStringLiteral("#ff2800") << black;
    QTest::newRow("6強") << QStringLiteral("65") << QStringLiteral("#a50021") << white;
    QTest::newRow("7") << QStringLiteral("70") << QStringLiteral("#b40068") << white;
    // For codes 0 and 46 the label must have no fill of its own; the text column is not checked
    // for these rows.
    QTest::newRow("unknown 0") << QStringLiteral("0") << QString() << QString();
    QTest::newRow("5弱以上 (46) unmapped") << QStringLiteral("46") << QString() << QString();
}

void TestAlertWindows::intensity_colours()
{
    QFETCH(QString, max_i);
    QFETCH(QString, fill);
    QFETCH(QString, text);
    const Appearance &a = Appearance::instance();
    // Both kinds are checked in every row; raising the second alert replaces the first.
    for (bool full : {true, false}) {
        raise(full, QStringLiteral("福島県沖"), max_i);
        const QString name = full ? QStringLiteral("emergency_full") : QStringLiteral("emergency_popup");
        QWidget *alert = shown(name);
        QVERIFY(alert);
        auto *label = alert->findChild<QLabel *>(name + QStringLiteral("_max_label"));
        QVERIFY(label);
        // colours_of must return colours even when no fill is set, so the fill check below can
        // tell the cases apart.
        const std::optional<WidgetColours> colours = a.colours_of(label);
        QVERIFY(colours);
        if (fill.isEmpty()) {
            QVERIFY(!colours->fill);
            continue;
        }
        QVERIFY(colours->fill);
        QCOMPARE(a.current(*colours->fill), fill);
        QCOMPARE(a.current(*colours->text), text);
        // The colour is what the label really shows, in either appearance.
        const QImage picture = label->grab().toImage();
        QCOMPARE(picture.pixelColor(picture.width() / 2, 1).name(), fill);
        // The text colour must have a contrast ratio of at least 3.0 against the fill.
        QVERIFY(contrast_ratio(QColor::fromString(fill), QColor::fromString(text)) >= 3.0);
    }
}

void TestAlertWindows::markup_shown_literally_data()
{
    QTest::addColumn<QString>("where");
    QTest::newRow("full-screen alert") << QStringLiteral("full");
    QTest::newRow("pop-up alert") << QStringLiteral("popup");
    QTest::newRow("song title") << QStringLiteral("song");
    QTest::newRow("headline") << QStringLiteral("headline");
    QTest::newRow("summary") << QStringLiteral("summary");
}

void TestAlertWindows::markup_shown_literally()
{
    QFETCH(QString, where);
    // The string holds strike-out tags and a green font tag. Read as rich text, the tags would
    // disappear and green text would be drawn.
    const QString markup = QStringLiteral(R"(<s>千葉県北西部</s> <font color="#00ff00">訓練です</font>)");
    QLabel *label = nullptr;
    if (where == QLatin1String("full") || where == QLatin1String("popup")) {
        // The intensity "<b>50</b>" is also markup; below, the max label must keep the tag as
        // literal text.
        raise(where == QLatin1String("full"), markup, QStringLiteral("<b>50</b>"));
        QWidget *alert = shown(QStringLiteral("emergency_") + where);
        QVERIFY(alert);
        label = alert->findChild<QLabel *>(QStringLiteral("emergency_%1_place_label").arg(where));
        QVERIFY(label);
        auto *max = alert->findChild<QLabel *>(QStringLiteral("emergency_%1_max_label").arg(where));
        QVERIFY2(max->text().startsWith(QStringLiteral("最大震度 <b")), qPrintable(max->text()));
        QCOMPARE(max->textFormat(), Qt::PlainText);
    } else if (where == QLatin1String("song")) {
        app_->refresh_music_ui(markup, std::nullopt);
        label = app_->song_label;
    } else {
        label = where == QLatin1String("headline") ? app_->news_title_label : app_->news_summary_label;
        // The headline and summary labels are used as FittedLabels here, and their text is set
        // through show_text.
        static_cast<FittedLabel *>(label)->show_text(markup);
    }
    QCOMPARE(label->textFormat(), Qt::PlainText);
    // Every character as given, broken into lines (at a space or inside a word)
    // and perhaps cut at the end.
    const auto bare = [](QString text) {
        text.remove(QRegularExpression(QStringLiteral("\\s")));
        if (text.endsWith(u'…'))
            text.chop(1);
        return text;
    };
    const QString shown = bare(label->text());
    QVERIFY2(shown.contains(QStringLiteral("<s>千葉県北西部</s>")), qPrintable(label->text()));
    // Alert place labels add the "震源: " prefix and main-window labels do not. The shown text must
    // be a prefix of one of the two forms, so characters can be cut from the end but not reordered
    // or dropped in the middle.
    QVERIFY2(bare(QStringLiteral("震源: ") + markup).startsWith(shown) || bare(markup).startsWith(shown),
             qPrintable(label->text()));
    // Drawn as characters: the tag's green appears nowhere.
    const QImage picture = label->grab().toImage();
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QColor c = picture.pixelColor(x, y);
            // Every pixel is scanned. Strong green with little red and blue would mean the font
            // tag was applied.
            QVERIFY2(!(c.green() > 200 && c.red() < 80 && c.blue() < 80),
                     qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
        }
}

void TestAlertWindows::drill_marking_data()
{
    QTest::addColumn<bool>("full");
    QTest::newRow("full screen") << true;
    QTest::newRow("pop-up") << false;
}

void TestAlertWindows::drill_marking()
{
    QFETCH(bool, full);
    const QString name = full ? QStringLiteral("emergency_full") : QStringLiteral("emergency_popup");
    // The window is built directly from a report view instead of through the app's raise path, so
    // it can be marked as a drill before it is presented.
    const ReportView view =
        report_view(full, QStringLiteral("東京都"), Intensity::from_code(QStringLiteral("30")));
    // It is parented to the main window, so cleanup also destroys it if it is still alive.
    AlertWindow *alert = new ReportWindow(view, app_.get());
    QVERIFY(!alert->is_drill());
    QVERIFY(!alert->findChild<QLabel *>(name + QStringLiteral("_drill_label")));
    alert->mark_as_drill();
    // The second call must not add a second band; the size check below expects exactly one.
    alert->mark_as_drill();  // once is enough
    // The window is presented only after marking, and the checks below run on the presented
    // window.
    alert->present();
    QVERIFY(alert->is_drill());
    QCOMPARE(alert->windowTitle(), QStringLiteral("【訓練】地震情報"));
    const auto bands = alert->findChildren<QLabel *>(name + QStringLiteral("_drill_label"));
    QCOMPARE(bands.size(), 1);
    QCOMPARE(bands.first()->textFormat(), Qt::PlainText);
    // Above everything else, inside the window.
    const QRect band(bands.first()->mapTo(alert, QPoint(0, 0)), bands.first()->size());
    const auto *heading = alert->findChild<QWidget *>(name + QStringLiteral("_heading_label"));
    // The band's bottom edge must lie above the top of the heading.
    QVERIFY(band.bottom() < heading->mapTo(alert, QPoint(0, 0)).y());
    QVERIFY(alert->rect().contains(band));
    const auto *button = alert->findChild<QWidget *>(name + QStringLiteral("_close_btn"));
    QVERIFY(alert->rect().contains(QRect(button->mapTo(alert, QPoint(0, 0)), button->size())));
    // Closes the window before cleanup destroys the main window.
    alert->close();
}

LUMAROO_TEST_MAIN(TestAlertWindows)
#include "test_alert_windows.moc"
