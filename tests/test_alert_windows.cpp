#include "app/alert_windows.h"
#include "app/dashboard_app.h"
#include "app/widgets/appearance.h"
#include "app/widgets/glyph_cache_label.h"
#include "support/appearance_modes.h"
#include "support/offline_backends.h"
#include "support/test_main.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include <memory>

Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

QList<QWidget *> visible_alerts(const QWidget *app)
{
    QList<QWidget *> shown;
    for (QWidget *w : app->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (w->isVisible() && w->objectName().startsWith(QLatin1String("emergency_")))
            shown << w;
    return shown;
}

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

private:
    void raise(bool full, const std::optional<QString> &place = QStringLiteral("福島県沖"),
               const QString &max_i = QStringLiteral("60"));
    QWidget *shown(const QString &name) const;

    std::unique_ptr<DashboardApp> app_;
};

void TestAlertWindows::init()
{
    app_ = std::make_unique<DashboardApp>(offline_backends());
    app_->show();
    QVERIFY(QTest::qWaitForWindowExposed(app_.get()));
}

void TestAlertWindows::cleanup()
{
    app_.reset();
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
    for (bool full : {true, false}) {
        const char *kind = full ? "full" : "popup";
        QTest::addRow("%s: place and 5弱", kind)
            << full << std::optional<QString>(QStringLiteral("千葉県北西部")) << QStringLiteral("50")
            << QStringLiteral("震源: 千葉県北西部") << QStringLiteral("最大震度 5弱");
        QTest::addRow("%s: no place", kind) << full << std::optional<QString>() << QStringLiteral("70")
                                            << QStringLiteral("震源: 不明") << QStringLiteral("最大震度 7");
        QTest::addRow("%s: empty place while unknown", kind)
            << full << std::optional<QString>(QString()) << QStringLiteral("55")
            << QStringLiteral("震源: 不明") << QStringLiteral("最大震度 5強");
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
    QCOMPARE(alert->parentWidget(), app_.get());
    QVERIFY(alert->windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(alert->windowFlags() & Qt::WindowStaysOnTopHint);
    QVERIFY(alert->isFullScreen());
    QCOMPARE(alert->geometry(), app_->screen()->geometry());
    QCOMPARE(alert->windowModality(), Qt::NonModal);
    // Readable across a room: the heading is far larger than any text of the main window's panels.
    QVERIFY(alert->findChild<QLabel *>(QStringLiteral("emergency_full_heading_label"))->font().pixelSize() >=
            100);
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
    QVERIFY2(alert->width() <= 600 && alert->height() <= 400,
             qPrintable(QStringLiteral("%1 x %2").arg(alert->width()).arg(alert->height())));
    // No exclusive input: the main window keeps working underneath.
    QCOMPARE(alert->windowModality(), Qt::NonModal);
    QVERIFY(!QApplication::activeModalWidget());
    QTest::mouseClick(app_->fullscreen_btn, Qt::LeftButton);
    QVERIFY(app_->is_fullscreen);
}

void TestAlertWindows::dismiss_data()
{
    QTest::addColumn<bool>("full");
    QTest::addColumn<QString>("how");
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
    QPointer<QWidget> alert = shown(name);
    QVERIFY(alert);
    QSignalSpy dismissed(qobject_cast<AlertWindow *>(alert.data()), &AlertWindow::dismissed);
    if (how == QLatin1String("button"))
        QTest::mouseClick(alert->findChild<QPushButton *>(name + QStringLiteral("_close_btn")),
                          Qt::LeftButton);
    else if (how == QLatin1String("escape"))
        QTest::keyClick(alert, Qt::Key_Escape);
    else
        QTest::mouseClick(alert->findChild<QLabel *>(name + QStringLiteral("_place_label")), Qt::LeftButton);
    QVERIFY(visible_alerts(app_.get()).isEmpty());
    QTRY_VERIFY(alert.isNull());  // deleted, not only hidden
    QCOMPARE(dismissed.count(), 1);
}

void TestAlertWindows::newer_alert_replaces_data()
{
    QTest::addColumn<QList<bool>>("alerts");  // true: full screen
    QTest::newRow("full after full") << QList<bool>{true, true};
    QTest::newRow("popup after popup") << QList<bool>{false, false};
    QTest::newRow("full after popup") << QList<bool>{false, true};
    QTest::newRow("popup after full") << QList<bool>{true, false};
    QTest::newRow("five in a row") << QList<bool>{true, false, false, true, true};
}

void TestAlertWindows::newer_alert_replaces()
{
    QFETCH(QList<bool>, alerts);
    QList<QPointer<QWidget>> windows;
    std::vector<std::unique_ptr<QSignalSpy>> dismissed;
    for (qsizetype i = 0; i < alerts.size(); ++i) {
        raise(alerts[i], QStringLiteral("place %1").arg(i));
        windows << visible_alerts(app_.get()).value(0);
        dismissed.push_back(std::make_unique<QSignalSpy>(qobject_cast<AlertWindow *>(windows.last().data()),
                                                         &AlertWindow::dismissed));
        QCOMPARE(visible_alerts(app_.get()).size(), 1);
    }
    const bool last_full = alerts.last();
    QWidget *last = shown(last_full ? QStringLiteral("emergency_full") : QStringLiteral("emergency_popup"));
    QVERIFY(last);
    const QString prefix = last_full ? QStringLiteral("emergency_full") : QStringLiteral("emergency_popup");
    QCOMPARE(label_text(last, prefix + QStringLiteral("_place_label")),
             QStringLiteral("震源: place %1").arg(alerts.size() - 1));
    // The windows it replaced are gone, not piled up hidden, each dismissed once.
    for (qsizetype i = 0; i + 1 < windows.size(); ++i) {
        QTRY_VERIFY(windows[i].isNull());
        QCOMPARE(dismissed[std::size_t(i)]->count(), 1);
    }
    QCOMPARE(dismissed.back()->count(), 0);
}

void TestAlertWindows::escape_on_alert_keeps_main_full_screen()
{
    app_->toggle_fullscreen(true);
    raise(true);
    QWidget *alert = shown(QStringLiteral("emergency_full"));
    QVERIFY(alert);
    QTest::keyClick(alert, Qt::Key_Escape);
    QVERIFY(visible_alerts(app_.get()).isEmpty());
    QVERIFY(app_->is_fullscreen);
    QVERIFY(app_->isFullScreen());
}

void TestAlertWindows::appearance_data()
{
    QTest::addColumn<QString>("mode");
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
    Appearance::instance().set_mode(mode_named(mode));
    QCOMPARE(a.current(*a.colours_of(full)->fill), full_fill);
    QVERIFY(full->styleSheet().contains(QStringLiteral("background-color: ") + full_fill));

    Appearance::instance().set_mode(mode == QLatin1String("light") ? AppearanceMode::Dark
                                                                   : AppearanceMode::Light);
    raise(false);
    QWidget *popup = shown(QStringLiteral("emergency_popup"));
    QVERIFY(popup);
    Appearance::instance().set_mode(mode_named(mode));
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
    app_->close();
    app_.reset();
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
        for (int length : {100, 1'000, 1'000'000}) {
            QTest::addRow("%s: place of %d characters", kind, length)
                << full << QStringLiteral("千").repeated(length) << QStringLiteral("55");
            QTest::addRow("%s: intensity of %d digits", kind, length)
                << full << QStringLiteral("東京都23区") << QString(length, QLatin1Char('9'));
        }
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
    QVERIFY2(screen.contains(alert->frameGeometry()),
             qPrintable(QStringLiteral("%1 x %2").arg(alert->width()).arg(alert->height())));
    // The heading and the close button are inside the window.
    for (const QString &part : {QStringLiteral("_heading_label"), QStringLiteral("_close_btn")}) {
        auto *w = alert->findChild<QWidget *>(name + part);
        QVERIFY(w);
        const QRect inside(w->mapTo(alert, QPoint(0, 0)), w->size());
        QVERIFY2(alert->rect().contains(inside), qPrintable(part));
    }
    // What is shown is a few lines, the rest cut off with an ellipsis.
    for (const QString &part : {QStringLiteral("_place_label"), QStringLiteral("_max_label")}) {
        const QString text = label_text(alert, name + part);
        QVERIFY2(text.size() < 400, qPrintable(part));
        QVERIFY(text.count(u'\n') < 3);
    }
}

LUMAROO_TEST_MAIN(TestAlertWindows)
#include "test_alert_windows.moc"
