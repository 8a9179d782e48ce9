#include "app/dashboard_app.h"
#include "app/quake_monitor.h"
#include "app/report_window.h"
#include "support/appearance_modes.h"
#include "support/offline_backends.h"
#include "support/private_x_server.h"
#include "support/quake_messages.h"
#include "support/test_clock.h"
#include "support/test_main.h"
#include "widgets/appearance.h"
#include "widgets/fitted_label.h"
#include "widgets/quake_map_widget.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QtTest>

#include <xcb/xcb.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>

// Every kind of alert window on a real X server (an Xvfb of the test's own,
// of the size LUMAROO_TEST_SCREEN names), with ordinary texts and with the
// longest a service could send: the window lies within its screen as the X
// server has it, and 閉じる with it; no text is cut and the map covers none
// of them; under known places the map has the colour of what was observed
// there. Offscreen, Qt keeps a window that is too large to itself; an X
// server shows it cut off.

using namespace messages;

namespace {

const PrivateXServer *g_server = nullptr;

// A text far longer than any label can show.
QString endless(const QString &unit)
{
    return unit.repeated(100'000);
}

}  // namespace

class TestAlertGeometry : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void within_the_screen_data();
    void within_the_screen();
    void full_screen_is_the_design_scaled();

private:
    // The window's place on the screen as the X server has it.
    std::optional<QRect> x_geometry(const QWidget *window);

    xcb_connection_t *connection_ = nullptr;
    xcb_window_t root_ = 0;
    std::unique_ptr<DashboardApp> app_;
};

void TestAlertGeometry::initTestCase()
{
    if (g_server->missing())
        QSKIP("Xvfb is not installed");
    QVERIFY2(g_server->ok(), g_server->error().c_str());
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    connection_ = xcb_connect(g_server->display().c_str(), nullptr);
    QVERIFY(connection_ && !xcb_connection_has_error(connection_));
    root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
}

void TestAlertGeometry::cleanupTestCase()
{
    if (connection_)
        xcb_disconnect(connection_);
}

void TestAlertGeometry::cleanup()
{
    app_.reset();
    Appearance::instance().set_mode(AppearanceMode::Dark);
}

std::optional<QRect> TestAlertGeometry::x_geometry(const QWidget *window)
{
    const auto id = xcb_window_t(window->winId());
    xcb_get_geometry_reply_t *g =
        xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, id), nullptr);
    if (!g)
        return std::nullopt;
    xcb_translate_coordinates_reply_t *at = xcb_translate_coordinates_reply(
        connection_, xcb_translate_coordinates(connection_, id, root_, 0, 0), nullptr);
    std::optional<QRect> rect;
    if (at)
        rect = QRect(at->dst_x, at->dst_y, g->width, g->height);
    std::free(at);
    std::free(g);
    return rect;
}

void TestAlertGeometry::within_the_screen_data()
{
    QTest::addColumn<QString>("area");
    // A message (see changed()), or "drill", "full" or "popup" with the texts given directly.
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("place");  // for the direct ones
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("mode");  // the appearance
    // Its map's colour under places, "latitude,longitude=#rrggbb"; none: no map.
    QTest::addColumn<QStringList>("map");

    const QString tokyo = QStringLiteral("551-tokyo-5plus-ws.json");
    // Where 東京都 shook at 5強 and 千葉県 at 5弱.
    const QStringList tokyo_map{"35.70,139.40=#ff9900", "35.60,140.20=#ffe600"};
    const QString dark = QStringLiteral("dark");
    QTest::newRow("full screen report")
        << "東京都" << tokyo << QString() << "emergency_full" << dark << tokyo_map;
    QTest::newRow("full screen report, endless epicentre")
        << "東京都" << tokyo + "#epicentre=" + endless(QStringLiteral("千葉県北西部")) << QString()
        << "emergency_full" << dark << tokyo_map;
    QTest::newRow("full screen report, endless texts given directly")
        << "東京都" << QStringLiteral("full") << endless(QStringLiteral("W")) << "emergency_full" << dark
        << QStringList{};
    // 7 in 石川県 (加賀), 5強 in 富山県, 6弱 in 新潟県.
    const QString noto = QStringLiteral("h01-detailscale-noto-2024-70-with-46-tsunami-warning.json");
    const QStringList noto_map{"36.30,136.55=#b40068", "36.60,137.20=#ff9900", "37.40,138.90=#ff2800"};
    QTest::newRow("full screen report of 能登 2024")
        << "石川県" << noto << QString() << "emergency_full" << dark << noto_map;
    QTest::newRow("full screen report of 能登 2024, light")
        << "石川県" << noto << QString() << "emergency_full" << QStringLiteral("light") << noto_map;
    QTest::newRow("pop-up report") << "東京都" << tokyo + "#scale=30" << QString() << "emergency_popup"
                                   << dark << QStringList{"35.70,139.40=#0041ff", "35.60,140.20=#ffe600"};
    QTest::newRow("pop-up report, endless epicentre")
        << "東京都" << tokyo + "#scale=30#epicentre=" + endless(QStringLiteral("千葉県北西部")) << QString()
        << "emergency_popup" << dark << QStringList{"35.70,139.40=#0041ff"};
    QTest::newRow("pop-up report of 能登 2024 for 東京都, light")
        << "東京都" << noto << QString() << "emergency_popup" << QStringLiteral("light") << noto_map;
    QTest::newRow("pop-up, endless texts given directly")
        << "東京都" << QStringLiteral("popup") << endless(QStringLiteral("W")) << "emergency_popup" << dark
        << QStringList{};
    QTest::newRow("drill") << "鹿児島県" << QStringLiteral("drill") << QString() << "emergency_full" << dark
                           << QStringList{"31.90,130.50=#fae696"};
    // 群馬県 at 4, beyond the S-wave front.
    QTest::newRow("early warning") << "東京都" << QStringLiteral("556-tokyo-serial2.json") << QString()
                                   << "early_warning" << dark << QStringList{"36.70,138.90=#fae696"};
    QTest::newRow("early warning, endless epicentre")
        << "東京都"
        << "556-tokyo-serial2.json#place=" + endless(QStringLiteral("茨城県南部")) << QString()
        << "early_warning" << dark << QStringList{"36.70,138.90=#fae696"};
    // 北海道 under the warning, 高知県 under a watch; 千葉県 is too small a
    // shape on a map of all Japan to probe beside its outline.
    const QStringList coasts{"43.50,142.50=#ff2800", "33.60,133.20=#faf500"};
    QTest::newRow("tsunami warning") << "千葉県"
                                     << QStringLiteral(
                                            "552-02-jma-2025-07-30-0940-kamchatka-warning-upgraded.json")
                                     << QString() << "tsunami" << dark << coasts;
    QTest::newRow("tsunami warning, light")
        << "千葉県" << QStringLiteral("552-02-jma-2025-07-30-0940-kamchatka-warning-upgraded.json")
        << QString() << "tsunami" << QStringLiteral("light") << coasts;
    QTest::newRow("tsunami, forty coasts of endless names")
        << "千葉県" << QStringLiteral("long tsunami") << QString() << "tsunami" << dark << coasts;
}

void TestAlertGeometry::within_the_screen()
{
    QFETCH(QString, area);
    QFETCH(QString, what);
    QFETCH(QString, place);
    QFETCH(QString, window);
    QFETCH(QString, mode);
    QFETCH(QStringList, map);

    auto clock = TestClock::create();
    Backends backends = offline_backends();
    backends.now = clock->function();
    backends.steady_ms = clock->steady_function();
    app_ = std::make_unique<DashboardApp>(backends);
    app_->config->set_my_area(area);
    Appearance::instance().set_mode(mode_named(mode));
    app_->show();
    QVERIFY(QTest::qWaitForWindowExposed(app_.get()));

    QuakeMonitor &monitor = app_->quake_monitor();
    if (what == QLatin1String("drill")) {
        monitor.show_test_alert(area, 4);
    } else if (what == QLatin1String("full")) {
        app_->show_emergency_full(place, QString(1'000'000, QLatin1Char('9')));
    } else if (what == QLatin1String("popup")) {
        app_->show_emergency_popup(place, QString(1'000'000, QLatin1Char('9')));
    } else {
        QJsonObject body;
        if (what == QLatin1String("long tsunami")) {
            body = changed(QStringLiteral("552-02-jma-2025-07-30-0940-kamchatka-warning-upgraded.json"));
            QJsonArray areas = body.value(QLatin1String("areas")).toArray();
            for (int i = 0; i < 40; ++i) {
                QJsonObject a = areas.at(0).toObject();
                a.insert(QLatin1String("name"),
                         i % 2 ? QStringLiteral("千葉県内房") : QStringLiteral("東京湾内湾"));
                a.insert(QLatin1String("firstHeight"),
                         QJsonObject{{QStringLiteral("condition"), endless(QStringLiteral("到達"))}});
                a.insert(QLatin1String("maxHeight"),
                         QJsonObject{{QStringLiteral("description"), endless(QStringLiteral("Ｗ"))}});
                areas.append(a);
            }
            body.insert(QLatin1String("areas"), areas);
        } else {
            body = changed(what);
        }
        const QuakeMessage message = message_of(body);
        clock->set(message.issue_time.addSecs(2));
        monitor.take_message(message);
    }

    QWidget *alert = nullptr;
    for (QWidget *w : app_->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (w->isVisible() && qobject_cast<AlertWindow *>(w))
            alert = w;
    QVERIFY(alert);
    QCOMPARE(alert->objectName(), window);
    QVERIFY(QTest::qWaitForWindowExposed(alert));
    // What the X server shows, once Qt has heard of it.
    QTRY_VERIFY(x_geometry(alert) && *x_geometry(alert) == alert->geometry());

    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QRect shown = *x_geometry(alert);
    QVERIFY2(screen.contains(shown), qPrintable(QStringLiteral("%1 x %2 at %3,%4 on %5 x %6")
                                                    .arg(shown.width())
                                                    .arg(shown.height())
                                                    .arg(shown.x())
                                                    .arg(shown.y())
                                                    .arg(screen.width())
                                                    .arg(screen.height())));
    // Nothing of it cut off at its edges, 閉じる least of all.
    for (const QWidget *part : alert->findChildren<QWidget *>()) {
        if (!part->isVisible())
            continue;
        const QRect inside(part->mapTo(alert, QPoint(0, 0)), part->size());
        QVERIFY2(alert->rect().contains(inside), qPrintable(part->objectName()));
    }
    const auto *close = alert->findChild<QPushButton *>(window + QStringLiteral("_close_btn"));
    QVERIFY(close && close->isVisible());
    QVERIFY(screen.contains(QRect(close->mapToGlobal(QPoint(0, 0)), close->size())));
    QCOMPARE(close->text(), QStringLiteral("閉じる"));

    // Every text whole: a fitted label as large as its lines, a wrapped one as
    // high as its lines need at its width.
    for (const QLabel *label : alert->findChildren<QLabel *>()) {
        if (!label->isVisible() || label->text().isEmpty())
            continue;
        const bool whole = label->wordWrap() ? label->height() >= label->heightForWidth(label->width())
                                             : label->size().expandedTo(label->sizeHint()) == label->size();
        QVERIFY2(whole, qPrintable(label->objectName()));
    }

    auto *map_widget = alert->findChild<QuakeMapWidget *>();
    QVERIFY(map_widget);
    QCOMPARE(map_widget->isVisible(), !map.isEmpty());
    if (map.isEmpty())
        return;
    // The map beside the texts and 閉じる, never over them.
    const QRect map_area(map_widget->mapTo(alert, QPoint(0, 0)), map_widget->size());
    QVERIFY(map_area.width() >= 200 && map_area.height() >= 200);
    for (const QWidget *part : alert->findChildren<QWidget *>()) {
        if (!part->isVisible() ||
            !(qobject_cast<const QLabel *>(part) || qobject_cast<const QPushButton *>(part)))
            continue;
        const QRect inside(part->mapTo(alert, QPoint(0, 0)), part->size());
        QVERIFY2(!inside.intersects(map_area), qPrintable(part->objectName()));
    }
    QTRY_VERIFY(map_widget->has_map());
    const QImage image = map_widget->grab().toImage();
    for (const QString &probe : map) {
        const double latitude = probe.section(u',', 0, 0).toDouble();
        const double longitude = probe.section(u',', 1).section(u'=', 0, 0).toDouble();
        const QPointF at = *map_widget->position_of({latitude, longitude}) * image.devicePixelRatio();
        QVERIFY2(image.rect().contains(at.toPoint()), qPrintable(probe));
        QCOMPARE(image.pixelColor(at.toPoint()).name() + u' ' + probe, probe.section(u'=', 1) + u' ' + probe);
    }
}

void TestAlertGeometry::full_screen_is_the_design_scaled()
{
    app_ = std::make_unique<DashboardApp>(offline_backends());
    app_->show();
    QVERIFY(QTest::qWaitForWindowExposed(app_.get()));
    // Once the first media poll has put its text in place, and the layouts have taken it in.
    QTRY_COMPARE(app_->song_label->text(), QStringLiteral("No Music Detected"));
    QCOMPARE(app_->size(), QSize(1280, 720));
    const auto settle = [] { QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest); };
    settle();

    QList<QWidget *> parts = {app_->clock_frame,     app_->settings_btn,     app_->fullscreen_btn,
                              app_->date_label,      app_->time_label,       app_->music_frame,
                              app_->album_art_label, app_->song_label,       app_->btn_frame,
                              app_->news_frame,      app_->news_title_label, app_->news_summary_label,
                              app_->source_label};
    for (QPushButton *b : app_->music_btns)
        parts << b;
    const auto geometry = [this](const QWidget *w) {
        return QRect(w->mapTo(app_.get(), QPoint(0, 0)), w->size());
    };
    QList<QRect> design;
    for (const QWidget *w : parts)
        design << geometry(w);

    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const double s = std::min(screen.width() / 1280.0, screen.height() / 720.0);
    app_->toggle_fullscreen(true);
    QTRY_VERIFY(x_geometry(app_.get()) && *x_geometry(app_.get()) == screen && app_->geometry() == screen);
    QTRY_COMPARE(app_->time_label->font().pixelSize(), int(std::lround(250 * s)));
    settle();
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QRect want(
            QPoint(int(std::lround(design[i].x() * s)), int(std::lround(design[i].y() * s))),
            QSize(int(std::lround(design[i].width() * s)), int(std::lround(design[i].height() * s))));
        const QRect got = geometry(parts[i]);
        // Within two pixels; a label as wide as its text may also be off by
        // the rounding of its font to whole pixels (under 1 %).
        const int off =
            std::max({std::abs(got.left() - want.left()), std::abs(got.top() - want.top()),
                      std::abs(got.right() - want.right()), std::abs(got.bottom() - want.bottom())});
        const int rounding = qobject_cast<const QLabel *>(parts[i]) ? want.width() / 100 : 0;
        QVERIFY2(off <= 2 + rounding,
                 qPrintable(QStringLiteral("%1: %2,%3 %4x%5, the design's times %6 is %7,%8 %9x%10")
                                .arg(parts[i]->objectName())
                                .arg(got.x())
                                .arg(got.y())
                                .arg(got.width())
                                .arg(got.height())
                                .arg(s)
                                .arg(want.x())
                                .arg(want.y())
                                .arg(want.width())
                                .arg(want.height())));
    }
    // No text cut: every label is as large as what it shows.
    for (const QLabel *label : app_->findChildren<QLabel *>())
        if (label->isVisible())
            QVERIFY2(label->size().expandedTo(label->sizeHint()) == label->size(),
                     qPrintable(label->objectName()));

    // And back: the design as it was.
    app_->toggle_fullscreen(false);
    QTRY_COMPARE(app_->size(), QSize(1280, 720));
    settle();
    for (qsizetype i = 0; i < parts.size(); ++i)
        QCOMPARE(geometry(parts[i]), design[i]);
}

int main(int argc, char *argv[])
{
    keep_workers_joinable();
    // Before the application object, so that Qt connects to it; destroyed after it.
    const QByteArray size = qgetenv("LUMAROO_TEST_SCREEN");
    PrivateXServer server(size.isEmpty() ? "1280x720" : size.toStdString());
    if (server.ok())
        server.use_for_qt();
    g_server = &server;
    int status = 0;
    {
        QApplication app(argc, argv);
        TestAlertGeometry test;
        status = finish_test_program(QTest::qExec(&test, argc, argv));
    }
    return status;
}

#include "test_alert_geometry.moc"
