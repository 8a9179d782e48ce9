/*
 * Drives the dashboard's settings dialog through its own widgets, the way a user would, and checks
 * layout, stored choices, appearance switching, the drill alert and the about window. init builds
 * and shows a fresh application on offline backends for each test; cleanup destroys it and puts
 * the process-wide Appearance back to Dark so one test's mode cannot leak into the next. open()
 * presses the settings button and finds the new dialog by comparing the main window's direct
 * children before and after. Tests look widgets up by object name through part<>, change them by
 * click or choose(), and read the stored quake settings back through read().
 */
#include "app/dashboard_app.h"
#include "app/quake_monitor.h"
#include "app/report_window.h"
#include "settings/about_window.h"
#include "settings/credits.h"
#include "settings/settings_dialog.h"
#include "support/appearance_modes.h"
#include "support/combo_choice.h"
#include "support/offline_backends.h"
#include "support/test_main.h"
#include "widgets/appearance.h"
#include "widgets/glyph_cache_label.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>
#include <QTextDocument>

#include <memory>

namespace {

// The three quake settings a dialog can change, copied out of the config so values taken before
// and after an action can be compared field by field.
struct Settings {
    bool eq_enabled;
    QString my_area;
    int min_intensity;
};

Settings read(const SettingsRecord &config)
{
    // The enable flag comes straight from the record, while area and minimum intensity come
    // together from its AlertArea.
    const AlertArea area = config.area();
    return {config.eq_enabled(), area.my_area, area.min_intensity};
}

// Rich text as a reader sees it, the lines run together.
QString plain(const QString &html)
{
    // Parsing the HTML and taking plain text, then dropping newlines and Unicode line and
    // paragraph separators, lets contains() match a phrase that the markup splits over lines;
    // "<p>a</p><p>b</p>" becomes "a\nb" and then "ab".
    QTextDocument document;
    document.setHtml(html);
    return document.toPlainText()
        .remove(u'\n')
        .remove(QChar::LineSeparator)
        .remove(QChar::ParagraphSeparator);
}

}  // namespace

class TestSettingsDialog : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void window();
    void widgets_in_order();
    void initial_values_data();
    void initial_values();
    void open_and_close_changes_nothing_data();
    void open_and_close_changes_nothing();
    void choices_stored_data();
    void choices_stored();
    void second_dialog_shows_changes();
    void appearance_switch();
    void escape_keeps_main_full_screen();
    void dialogs_close_with_main_window();
    void test_alert_data();
    void test_alert();
    void no_alert_without_the_button();
    void credits_at_the_foot();
    void about_window_data();
    void about_window();

private:
    SettingsDialog *open();
    // A recursive lookup by object name and type; it returns null when no child matches both.
    template <class W> W *part(QWidget *dialog, const char *name)
    {
        return dialog->findChild<W *>(QLatin1String(name));
    }

    // Rebuilt in every init, so each test starts from a main window with no dialogs.
    std::unique_ptr<DashboardApp> app_;
};

void TestSettingsDialog::init()
{
    app_ = std::make_unique<DashboardApp>(offline_backends());
    app_->show();
    QVERIFY(QTest::qWaitForWindowExposed(app_.get()));
}

void TestSettingsDialog::cleanup()
{
    app_.reset();
    // Appearance is a single shared instance that appearance_switch and
    // no_alert_without_the_button change; resetting it here gives every test the same starting
    // mode.
    Appearance::instance().set_mode(AppearanceMode::Dark);
}

// Through the "⚙" button, as the user opens it.
SettingsDialog *TestSettingsDialog::open()
{
    // Direct children only, so windows owned by a dialog, such as an AboutWindow, are never
    // mistaken for a new dialog.
    const auto before = app_->findChildren<SettingsDialog *>(Qt::FindDirectChildrenOnly);
    QTest::mouseClick(app_->settings_btn, Qt::LeftButton);
    // The first dialog absent from the earlier list is the one this press made; null comes back
    // when none appeared or it was never exposed, and callers QVERIFY that.
    for (SettingsDialog *d : app_->findChildren<SettingsDialog *>(Qt::FindDirectChildrenOnly))
        if (!before.contains(d)) {
            if (!QTest::qWaitForWindowExposed(d))
                return nullptr;
            return d;
        }
    return nullptr;
}

void TestSettingsDialog::window()
{
    SettingsDialog *d = open();
    QVERIFY(d);
    QCOMPARE(d->objectName(), QStringLiteral("settings_dialog"));
    QCOMPARE(d->windowTitle(), QStringLiteral("Settings"));
    QCOMPARE(d->size(), QSize(450, 550));
    QVERIFY(d->isWindow());
    // Parented to the main window, which is what lets dialogs_close_with_main_window expect them
    // to go with it.
    QCOMPARE(d->parentWidget(), app_.get());
    QVERIFY(d->windowFlags() & Qt::WindowStaysOnTopHint);
    QCOMPARE(d->windowModality(), Qt::NonModal);
    // Non-modal: no modal widget is active, so the main window keeps taking input while the dialog
    // is open.
    QVERIFY(!QApplication::activeModalWidget());

    // One more dialog per press.
    QVERIFY(open());
    QVERIFY(open());
    // Three presses in all give three dialogs; a press never raises an existing one.
    QCOMPARE(app_->findChildren<SettingsDialog *>(Qt::FindDirectChildrenOnly).size(), 3);
}

void TestSettingsDialog::widgets_in_order()
{
    SettingsDialog *d = open();
    QVERIFY(d);
    const QStringList order = {"display_heading_label", "appearance_btns",   "start_at_login_switch",
                               "quake_heading_label",   "eq_enabled_switch", "area_menu",
                               "min_intensity_menu",    "test_alert_btn",    "close_btn",
                               "credits_label"};
    // geometry().bottom() is the last pixel row, so a widget's y is bottom + 1 + gap; a heading at
    // y 20 that is 24 high has bottom 43, and the segmented button must then sit at 43 + 1 + 15 =
    // 59.
    int last_bottom = 0;
    for (const QString &name : order) {
        auto *w = d->findChild<QWidget *>(name);
        QVERIFY2(w, qPrintable(name));
        QVERIFY2(w->y() >= last_bottom, qPrintable(name));
        // Centred within one pixel of the dialog's horizontal middle, allowing for integer halving
        // of odd widths.
        QVERIFY2(qAbs(w->geometry().center().x() - d->width() / 2) <= 1, qPrintable(name));
        last_bottom = w->geometry().bottom();
    }
    // Paddings: 20 above the first heading, 10 + 5 between it and the segmented button.
    QCOMPARE(part<QWidget>(d, "display_heading_label")->y(), 20);
    QCOMPARE(part<QWidget>(d, "appearance_btns")->y(),
             part<QWidget>(d, "display_heading_label")->geometry().bottom() + 1 + 15);
    // The login switch below the segmented button, 5 + 5 between them, then 5
    // + 30 to the alert settings.
    QCOMPARE(part<QWidget>(d, "start_at_login_switch")->y(),
             part<QWidget>(d, "appearance_btns")->geometry().bottom() + 1 + 10);
    QCOMPARE(part<QWidget>(d, "quake_heading_label")->y(),
             part<QWidget>(d, "start_at_login_switch")->geometry().bottom() + 1 + 35);
    // The test button sits between the minimum-intensity menu and "閉じる",
    // which keeps its 40 above.
    QCOMPARE(part<QWidget>(d, "test_alert_btn")->y(),
             part<QWidget>(d, "min_intensity_menu")->geometry().bottom() + 1 + 20);
    QCOMPARE(part<QWidget>(d, "close_btn")->y(),
             part<QWidget>(d, "test_alert_btn")->geometry().bottom() + 1 + 40);
    // Everything fits in the dialog's fixed size, padding below "閉じる" included.
    QVERIFY(part<QWidget>(d, "close_btn")->geometry().bottom() + 40 < d->height());

    // Both section headings share an 18-pixel bold font.
    for (const char *name : {"display_heading_label", "quake_heading_label"}) {
        auto *label = part<QLabel>(d, name);
        QCOMPARE(label->font().pixelSize(), 18);
        QVERIFY(label->font().bold());
    }
    QCOMPARE(part<QLabel>(d, "display_heading_label")->text(), QStringLiteral("表示設定"));
    QCOMPARE(part<QLabel>(d, "quake_heading_label")->text(), QStringLiteral("緊急地震速報設定"));
    QCOMPARE(part<QPushButton>(d, "appearance_dark_btn")->text(), QStringLiteral("Dark"));
    QCOMPARE(part<QPushButton>(d, "appearance_light_btn")->text(), QStringLiteral("Light"));
    QCOMPARE(part<QCheckBox>(d, "eq_enabled_switch")->text(), QStringLiteral("通知を有効にする"));
    QCOMPARE(part<QCheckBox>(d, "start_at_login_switch")->text(), QStringLiteral("ログイン時に起動"));
    QCOMPARE(part<QPushButton>(d, "close_btn")->text(), QStringLiteral("閉じる"));
    QCOMPARE(part<QPushButton>(d, "test_alert_btn")->text(), QStringLiteral("テスト通知"));

    auto *areas = part<QComboBox>(d, "area_menu");
    // One entry per prefecture, in the same order as the application's own list.
    QCOMPARE(areas->count(), 47);
    for (int i = 0; i < areas->count(); ++i)
        QCOMPARE(areas->itemText(i), app_->prefectures.at(i));
    auto *levels = part<QComboBox>(d, "min_intensity_menu");
    QCOMPARE(levels->count(), 4);
    // The levels are exactly "1" to "4", so currentText() compares with QString::number of a
    // stored level.
    for (int i = 0; i < 4; ++i)
        QCOMPARE(levels->itemText(i), QString::number(i + 1));
}

void TestSettingsDialog::initial_values_data()
{
    QTest::addColumn<bool>("eq_enabled");
    QTest::addColumn<QString>("my_area");
    QTest::addColumn<int>("min_intensity");
    // Besides the defaults, rows reach the first and last prefecture, the lowest and highest level
    // and the switch turned off.
    QTest::newRow("defaults") << true << QStringLiteral("東京都") << 3;
    QTest::newRow("off, first prefecture, 1") << false << QStringLiteral("北海道") << 1;
    QTest::newRow("last prefecture, 4") << true << QStringLiteral("沖縄県") << 4;
}

void TestSettingsDialog::initial_values()
{
    QFETCH(bool, eq_enabled);
    QFETCH(QString, my_area);
    QFETCH(int, min_intensity);
    // Set before open(), because the dialog takes its values from the config when it is built, as
    // second_dialog_shows_changes relies on.
    app_->config->set_eq_enabled(eq_enabled);
    app_->config->set_my_area(my_area);
    app_->config->set_min_intensity(min_intensity);
    SettingsDialog *d = open();
    QVERIFY(d);
    QCOMPARE(part<QCheckBox>(d, "eq_enabled_switch")->isChecked(), eq_enabled);
    QCOMPARE(part<QComboBox>(d, "area_menu")->currentText(), my_area);
    QCOMPARE(part<QComboBox>(d, "min_intensity_menu")->currentText(), QString::number(min_intensity));
    // Off at first; here nothing can start the program at login, so it stays so.
    QVERIFY(!part<QCheckBox>(d, "start_at_login_switch")->isChecked());
    QVERIFY(!part<QCheckBox>(d, "start_at_login_switch")->isEnabled());
    // The appearance mode is written, never read: neither half is chosen.
    QVERIFY(!part<QPushButton>(d, "appearance_dark_btn")->isChecked());
    QVERIFY(!part<QPushButton>(d, "appearance_light_btn")->isChecked());
}

void TestSettingsDialog::open_and_close_changes_nothing_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("close button") << QStringLiteral("button");
    QTest::newRow("window manager") << QStringLiteral("window");
}

void TestSettingsDialog::open_and_close_changes_nothing()
{
    QFETCH(QString, how);
    app_->config->set_eq_enabled(false);
    app_->config->set_my_area(QStringLiteral("大阪府"));
    app_->config->set_min_intensity(2);
    const AppearanceMode mode = Appearance::instance().mode();
    // A guarded pointer, because closing destroys the dialog and a raw pointer would dangle.
    QPointer<SettingsDialog> d = open();
    QVERIFY(d);
    if (how == QLatin1String("button"))
        QTest::mouseClick(part<QPushButton>(d, "close_btn"), Qt::LeftButton);
    else
        d->close();
    // Destruction may come after the close returns, so the check is retried until the guard
    // clears.
    QTRY_VERIFY(d.isNull());  // closed and destroyed
    const Settings s = read(*app_->config);
    QCOMPARE(s.eq_enabled, false);
    QCOMPARE(s.my_area, QStringLiteral("大阪府"));
    QCOMPARE(s.min_intensity, 2);
    QCOMPARE(Appearance::instance().mode(), mode);
}

void TestSettingsDialog::choices_stored_data()
{
    // Only the part after the prefix is chosen: mid(5) drops "area:" and mid(6) drops "level:", so
    // "level:4" chooses "4".
    QTest::addColumn<QString>("action");  // "switch", "area:<name>", "level:<n>"
    QTest::addColumn<bool>("eq_enabled");
    QTest::addColumn<QString>("my_area");
    QTest::addColumn<int>("min_intensity");
    QTest::newRow("switch off") << QStringLiteral("switch") << false << QStringLiteral("東京都") << 3;
    QTest::newRow("prefecture") << QStringLiteral("area:北海道") << true << QStringLiteral("北海道") << 3;
    QTest::newRow("last prefecture") << QStringLiteral("area:沖縄県") << true << QStringLiteral("沖縄県")
                                     << 3;
    QTest::newRow("minimum 1") << QStringLiteral("level:1") << true << QStringLiteral("東京都") << 1;
    QTest::newRow("minimum 4") << QStringLiteral("level:4") << true << QStringLiteral("東京都") << 4;
    // Choosing the level already shown must leave 3 stored, not clear or alter it.
    QTest::newRow("3 again while 3") << QStringLiteral("level:3") << true << QStringLiteral("東京都") << 3;
}

void TestSettingsDialog::choices_stored()
{
    QFETCH(QString, action);
    QFETCH(bool, eq_enabled);
    QFETCH(QString, my_area);
    QFETCH(int, min_intensity);
    SettingsDialog *d = open();
    QVERIFY(d);
    if (action == QLatin1String("switch"))
        QTest::mouseClick(part<QCheckBox>(d, "eq_enabled_switch"), Qt::LeftButton);
    else if (action.startsWith(QLatin1String("area:")))
        choose(part<QComboBox>(d, "area_menu"), action.mid(5));
    else
        choose(part<QComboBox>(d, "min_intensity_menu"), action.mid(6));
    // choose() can record a failure without leaving this function; stopping here avoids comparing
    // settings that were never set.
    if (QTest::currentTestFailed())
        return;
    // Stored at once, while the dialog is still open.
    const Settings s = read(*app_->config);
    QCOMPARE(s.eq_enabled, eq_enabled);
    QCOMPARE(s.my_area, my_area);
    QCOMPARE(s.min_intensity, min_intensity);
}

void TestSettingsDialog::second_dialog_shows_changes()
{
    SettingsDialog *first = open();
    QVERIFY(first);
    // Three clicks on the switch in all, the last two here, turn an initially checked switch off,
    // so the second dialog must show it unchecked.
    QTest::mouseClick(part<QCheckBox>(first, "eq_enabled_switch"), Qt::LeftButton);
    choose(part<QComboBox>(first, "area_menu"), QStringLiteral("京都府"));
    choose(part<QComboBox>(first, "min_intensity_menu"), QStringLiteral("4"));
    QTest::mouseClick(part<QCheckBox>(first, "eq_enabled_switch"), Qt::LeftButton);
    QTest::mouseClick(part<QCheckBox>(first, "eq_enabled_switch"), Qt::LeftButton);

    SettingsDialog *second = open();
    QVERIFY(second);
    QCOMPARE(part<QCheckBox>(second, "eq_enabled_switch")->isChecked(), false);
    QCOMPARE(part<QComboBox>(second, "area_menu")->currentText(), QStringLiteral("京都府"));
    QCOMPARE(part<QComboBox>(second, "min_intensity_menu")->currentText(), QStringLiteral("4"));
    // The first one still shows what it was given and what the user did there.
    QCOMPARE(part<QCheckBox>(first, "eq_enabled_switch")->isChecked(), false);
}

void TestSettingsDialog::appearance_switch()
{
    SettingsDialog *d = open();
    QVERIFY(d);
    const Appearance &a = Appearance::instance();
    // The lambdas read the colours afresh on each call, so they always reflect the mode now in
    // force.
    const auto main_fill = [&] { return a.current(*a.colours_of(app_.get())->fill); };
    const auto main_text = [&] { return a.current(*a.colours_of(app_->time_label)->text); };
    // An open pop-up panel must follow the mode switch as well as the main window.
    app_->show_emergency_popup(QStringLiteral("福島県沖"), QStringLiteral("50"));
    QWidget *popup = app_->findChild<QWidget *>(QStringLiteral("emergency_popup_panel"));
    QVERIFY(popup);

    QTest::mouseClick(part<QPushButton>(d, "appearance_light_btn"), Qt::LeftButton);
    QCOMPARE(a.mode(), AppearanceMode::Light);
    QCOMPARE(main_fill(), QStringLiteral("#ffffff"));
    QCOMPARE(main_text(), QStringLiteral("#000000"));
    QVERIFY(app_->styleSheet().contains(QStringLiteral("background-color: #ffffff")));
    QCOMPARE(a.current(*a.colours_of(popup)->fill), QStringLiteral("#ffffff"));
    QVERIFY(part<QPushButton>(d, "appearance_light_btn")->isChecked());
    QVERIFY(!part<QPushButton>(d, "appearance_dark_btn")->isChecked());
    // Kept to show the dialog's own palette darkens when Dark is chosen.
    const QColor light_window = d->palette().color(QPalette::Window);

    QTest::mouseClick(part<QPushButton>(d, "appearance_dark_btn"), Qt::LeftButton);
    QCOMPARE(a.mode(), AppearanceMode::Dark);
    QCOMPARE(main_fill(), QStringLiteral("#000000"));
    QCOMPARE(main_text(), QStringLiteral("#ffffff"));
    QVERIFY(app_->styleSheet().contains(QStringLiteral("background-color: #000000")));
    // In Dark the pop-up's fill differs from the main window's black, while in Light both are
    // white.
    QCOMPARE(a.current(*a.colours_of(popup)->fill), QStringLiteral("#242424"));
    QVERIFY(part<QPushButton>(d, "appearance_dark_btn")->isChecked());
    QVERIFY(!part<QPushButton>(d, "appearance_light_btn")->isChecked());
    // The dialog itself follows too.
    QVERIFY(d->palette().color(QPalette::Window).lightness() < light_window.lightness());

    // Choosing the mode already in force changes nothing.
    QTest::mouseClick(part<QPushButton>(d, "appearance_dark_btn"), Qt::LeftButton);
    QCOMPARE(a.mode(), AppearanceMode::Dark);
    QVERIFY(part<QPushButton>(d, "appearance_dark_btn")->isChecked());
}

void TestSettingsDialog::escape_keeps_main_full_screen()
{
    app_->toggle_fullscreen(true);
    QPointer<SettingsDialog> d = open();
    QVERIFY(d);
    d->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(d));
    // Escape on the focused dialog must neither leave the main window's full screen nor destroy
    // the dialog.
    QTest::keyClick(d, Qt::Key_Escape);
    QVERIFY(app_->is_fullscreen);
    QVERIFY(d);
}

void TestSettingsDialog::dialogs_close_with_main_window()
{
    QPointer<SettingsDialog> first = open();
    QPointer<SettingsDialog> second = open();
    QVERIFY(first && second);
    // Both dialogs are children of the main window, so they are deleted in its destructor and the
    // guards are null at once, without waiting.
    app_->close();
    app_.reset();
    QVERIFY(first.isNull());
    QVERIFY(second.isNull());
}

void TestSettingsDialog::test_alert_data()
{
    // An empty area or level means that menu is left as the dialog showed it on opening.
    QTest::addColumn<QString>("area");  // chosen in the dialog; empty: left as shown
    QTest::addColumn<QString>("level");
    QTest::addColumn<QString>("place_text");
    QTest::addColumn<QString>("max_text");
    // The drill's place and maximum intensity follow the area and level showing in the dialog,
    // here the values shown when it opened.
    QTest::newRow("as the dialog opened")
        << QString() << QString() << QStringLiteral("震源: 東京都") << QStringLiteral("最大震度 3");
    QTest::newRow("Hokkaido, 1") << QStringLiteral("北海道") << QStringLiteral("1")
                                 << QStringLiteral("震源: 北海道") << QStringLiteral("最大震度 1");
    QTest::newRow("Okinawa, 4") << QStringLiteral("沖縄県") << QStringLiteral("4")
                                << QStringLiteral("震源: 沖縄県") << QStringLiteral("最大震度 4");
}

void TestSettingsDialog::test_alert()
{
    QFETCH(QString, area);
    QFETCH(QString, level);
    QFETCH(QString, place_text);
    QFETCH(QString, max_text);
    SettingsDialog *d = open();
    QVERIFY(d);
    if (!area.isEmpty())
        choose(part<QComboBox>(d, "area_menu"), area);
    if (!level.isEmpty())
        choose(part<QComboBox>(d, "min_intensity_menu"), level);
    if (QTest::currentTestFailed())
        return;
    // Taken just before the button press, so any change the drill made to stored settings would
    // show.
    const Settings before = read(*app_->config);
    QTest::mouseClick(part<QPushButton>(d, "test_alert_btn"), Qt::LeftButton);

    // A full-screen alert, through the same path as a real one, marked as a drill.
    auto *alert = qobject_cast<AlertWindow *>(app_->quake_monitor().alert_window());
    QVERIFY(alert);
    QVERIFY(alert->isVisible());
    QCOMPARE(alert->objectName(), QStringLiteral("emergency_full"));
    // The monitor's state must mark the report on screen as full, not a pop-up.
    QVERIFY(app_->quake_monitor().state().report_on_screen()->full);
    QVERIFY(alert->is_drill());
    QCOMPARE(alert->windowTitle(), QStringLiteral("【訓練】地震情報"));
    auto *band = alert->findChild<QLabel *>(QStringLiteral("emergency_full_drill_label"));
    QVERIFY(band);
    QVERIFY(band->isVisible());
    QVERIFY(band->text().startsWith(QStringLiteral("訓練")));
    QCOMPARE(alert->findChild<QLabel *>(QStringLiteral("emergency_full_place_label"))->text(), place_text);
    QCOMPARE(alert->findChild<QLabel *>(QStringLiteral("emergency_full_max_label"))->text(), max_text);
    // A drill changes no setting and leaves the dialog open.
    const Settings after = read(*app_->config);
    QCOMPARE(after.eq_enabled, before.eq_enabled);
    QCOMPARE(after.my_area, before.my_area);
    QCOMPARE(after.min_intensity, before.min_intensity);
    QVERIFY(d->isVisible());

    // Guarded because the close button destroys the window.
    QPointer<AlertWindow> closing = alert;
    QTest::mouseClick(alert->findChild<QPushButton *>(QStringLiteral("emergency_full_close_btn")),
                      Qt::LeftButton);
    QTRY_VERIFY(closing.isNull());
}

void TestSettingsDialog::no_alert_without_the_button()
{
    // Every other control of the dialog, used: no alert comes of it.
    SettingsDialog *d = open();
    QVERIFY(d);
    QTest::mouseClick(part<QCheckBox>(d, "eq_enabled_switch"), Qt::LeftButton);
    choose(part<QComboBox>(d, "area_menu"), QStringLiteral("京都府"));
    choose(part<QComboBox>(d, "min_intensity_menu"), QStringLiteral("1"));
    // The appearance change made here is undone by cleanup.
    QTest::mouseClick(part<QPushButton>(d, "appearance_light_btn"), Qt::LeftButton);
    QTest::mouseClick(part<QPushButton>(d, "close_btn"), Qt::LeftButton);
    // After every other control has been used, the monitor must have no alert window.
    QVERIFY(!app_->quake_monitor().alert_window());
}

void TestSettingsDialog::credits_at_the_foot()
{
    SettingsDialog *d = open();
    QVERIFY(d);
    auto *credits = part<QLabel>(d, "credits_label");
    QVERIFY(credits->isVisible());
    // Compared as plain text, so line breaks in the label's markup cannot split a phrase.
    const QString text = plain(credits->text());
    QVERIFY2(text.contains(map_credit_ja()), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("Lumaroo " LUMAROO_VERSION)), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("MIT License")), qPrintable(text));
    // Below "閉じる" and its padding, whole inside the dialog's fixed size.
    QVERIFY(credits->y() >= part<QWidget>(d, "close_btn")->geometry().bottom() + 40);
    QVERIFY(credits->geometry().bottom() < d->height());
    // At least as tall as the wrapped text needs at its width, so no line of it is clipped.
    QVERIFY(credits->height() >= credits->heightForWidth(credits->width()));
}

void TestSettingsDialog::about_window_data()
{
    // Each row names one line that must appear in the about window's text.
    QTest::addColumn<QString>("line");
    QTest::newRow("map credit, Japanese") << map_credit_ja();
    QTest::newRow("map credit, English") << map_credit_en();
    QTest::newRow("version") << QStringLiteral("Version " LUMAROO_VERSION);
    QTest::newRow("licence notice") << QStringLiteral("Copyright (c) 2026 Lumaroo developers");
    QTest::newRow("licence terms") << QStringLiteral("Permission is hereby granted, free of charge");
}

void TestSettingsDialog::about_window()
{
    QFETCH(QString, line);
    QPointer<SettingsDialog> d = open();
    QVERIFY(d);
    // The link at the dialog's foot, as a click on it reports it.
    auto *credits = part<QLabel>(d, "credits_label");
    // The signal is emitted as a click on the link would report it, with the "about" target.
    Q_EMIT credits->linkActivated(QStringLiteral("about"));
    // The about window is owned by the dialog, so a recursive search from it finds it.
    QPointer<AboutWindow> about = d->findChild<AboutWindow *>();
    QVERIFY(about);
    QVERIFY(QTest::qWaitForWindowExposed(about));
    QVERIFY(about->isWindow());
    QCOMPARE(about->windowTitle(), QStringLiteral("About Lumaroo"));
    const QString text = plain(about->findChild<QTextBrowser *>(QStringLiteral("about_text"))->toHtml());
    QVERIFY2(text.contains(line), qPrintable(text));

    // Once more: the same window, raised.
    Q_EMIT credits->linkActivated(QStringLiteral("about"));
    // A second activation raises the existing window rather than adding another.
    QCOMPARE(d->findChildren<AboutWindow *>().size(), 1);
    // It goes with the dialog.
    d->close();
    QTRY_VERIFY(d.isNull());
    // Owned by the dialog, the about window is gone as soon as the dialog is.
    QVERIFY(about.isNull());
}

LUMAROO_TEST_MAIN(TestSettingsDialog)
#include "test_settings_dialog.moc"
