#include "app/dashboard_app.h"
#include "app/early_warning_window.h"
#include "app/quake_monitor.h"
#include "app/report_window.h"
#include "app/tsunami_window.h"
#include "quake/alert_views.h"
#include "quake/prefecture_map.h"
#include "quake/quake_facts.h"
#include "support/appearance_modes.h"
#include "support/offline_backends.h"
#include "support/quake_messages.h"
#include "support/test_clock.h"
#include "support/test_main.h"
#include "widgets/appearance.h"
#include "widgets/quake_map_widget.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>

#include <memory>

// The alert windows' maps as they are drawn: the colour under known places,
// the × at the epicentre, the S-wave front moving at most ten times a second
// and only while its window is up, and the monitor's windows getting the map
// and keeping it up to date with the quake's reports.

using namespace messages;

namespace {

const QString k_noto = QStringLiteral("h01-detailscale-noto-2024-70-with-46-tsunami-warning.json");

QuakeMapView noto_view()
{
    return report_view(true, QStringLiteral("石川県能登地方"), Intensity::from_tenfold(70), {},
                       read_quake_facts(changed(k_noto)), QStringLiteral("石川県"))
        .map;
}

QColor intensity_colour(int tenfold)
{
    return Intensity::from_tenfold(tenfold).colours()->fill;
}

// The colour at a place of a widget's last drawing.
QColor colour_at(const QImage &image, const QuakeMapWidget &map, const GeoPoint &place)
{
    const QPointF at = *map.position_of(place) * image.devicePixelRatio();
    return image.pixelColor(at.toPoint());
}

}  // namespace

class TestQuakeMapWidget : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void colours_under_known_places_data();
    void colours_under_known_places();
    void no_map_yet_draws_the_sea();
    void the_front_moves_at_most_ten_times_a_second_while_shown();
    void windows_get_the_map_and_follow_the_quake();
    void early_warning_window_draws_the_front_until_closed();

private:
    std::shared_ptr<const PrefectureMap> japan_;
    std::unique_ptr<DashboardApp> app_;
};

void TestQuakeMapWidget::initTestCase()
{
    japan_ = load_built_in_prefecture_map();
    QCOMPARE(int(japan_->prefectures().size()), 47);
}

void TestQuakeMapWidget::cleanup()
{
    app_.reset();
    Appearance::instance().set_mode(AppearanceMode::Dark);
}

void TestQuakeMapWidget::colours_under_known_places_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QSize>("size");
    QTest::newRow("dark, 700 x 600") << "dark" << QSize(700, 600);
    QTest::newRow("light, 700 x 600") << "light" << QSize(700, 600);
    QTest::newRow("dark, as on 3840 x 2160") << "dark" << QSize(2100, 1900);
}

void TestQuakeMapWidget::colours_under_known_places()
{
    QFETCH(QString, mode);
    QFETCH(QSize, size);
    Appearance::instance().set_mode(mode_named(mode));
    QuakeMapWidget map;
    map.resize(size);
    // The legend's design size: the marks at theirs.
    QFont font = map.font();
    font.setPixelSize(QuakeMapWidget::k_design_legend_px);
    map.setFont(font);
    map.set_prefecture_map(japan_);
    map.set_view(noto_view());
    const QImage image = map.grab().toImage();
    const MapLook look = MapLook::of(mode_named(mode));

    // 加賀 of 石川県 at 7, 富山県 at 5強, 新潟県 at 6弱, 東京都 at 3; 鹿児島県 felt
    // nothing of it; the Sea of Japan is sea.
    QCOMPARE(colour_at(image, map, {36.30, 136.55}), intensity_colour(70));
    QCOMPARE(colour_at(image, map, {36.60, 137.20}), intensity_colour(55));
    QCOMPARE(colour_at(image, map, {37.40, 138.90}), intensity_colour(60));
    QCOMPARE(colour_at(image, map, {35.70, 139.40}), intensity_colour(30));
    QCOMPARE(colour_at(image, map, {31.90, 130.50}), look.land);
    QCOMPARE(colour_at(image, map, {39.00, 135.00}), look.sea);
    // The × at the epicentre, in the mark's colour.
    QCOMPARE(colour_at(image, map, {37.5, 137.2}), look.mark);
    QVERIFY(map.frames_painted() > 0);
}

void TestQuakeMapWidget::no_map_yet_draws_the_sea()
{
    QuakeMapWidget map;
    map.resize(400, 300);
    map.set_view(noto_view());
    QVERIFY(!map.position_of({36.3, 136.55}));
    const QImage image = map.grab().toImage();
    QCOMPARE(image.pixelColor(200, 100), MapLook::of(AppearanceMode::Dark).sea);
    QCOMPARE(map.frames_painted(), 0);
}

void TestQuakeMapWidget::the_front_moves_at_most_ten_times_a_second_while_shown()
{
    // 茨城県南部, 50 km down, for 東京都: the front reaches the surface after
    // 13 s and has passed the prefecture a little after 30 s.
    const QDateTime origin = jst(QStringLiteral("2026/04/01 10:06:20"));
    QuakeMapView view;
    view.home = QStringLiteral("東京都");
    view.epicentre = GeoPoint{36.1, 140.0};
    view.s_wave = SWaveFront{origin, 50, k_s_wave_km_s};
    view.shades << MapShade{QStringLiteral("東京都"), intensity_colour(50)};

    QuakeMapWidget map;
    map.resize(500, 400);
    map.set_prefecture_map(japan_);
    map.set_view(view);
    map.set_now(origin.addSecs(20));
    QVERIFY(!map.front_moving());  // not on screen
    map.show();
    QVERIFY(QTest::qWaitForWindowExposed(&map));
    QVERIFY(map.front_moving());
    const int first = map.frames_painted();
    QElapsedTimer running;
    running.start();
    QTRY_VERIFY(map.frames_painted() >= first + 5);
    // Ten frames a second, one more for the exposure.
    QVERIFY2(
        map.frames_painted() - first <= running.elapsed() / QuakeMapWidget::k_front_period_ms + 2,
        qPrintable(
            QStringLiteral("%1 frames in %2 ms").arg(map.frames_painted() - first).arg(running.elapsed())));

    map.hide();
    QVERIFY(!map.front_moving());
    map.show();
    QVERIFY(map.front_moving());
    // Past the prefecture: it stops.
    map.set_now(origin.addSecs(40));
    QVERIFY(!map.front_moving());
    // A front of no real quake never moves.
    view.s_wave->depth_km = qQNaN();
    map.set_view(view);
    map.set_now(origin.addSecs(20));
    QVERIFY(!map.front_moving());
}

void TestQuakeMapWidget::windows_get_the_map_and_follow_the_quake()
{
    auto clock = TestClock::create();
    Backends backends = offline_backends();
    backends.now = clock->function();
    app_ = std::make_unique<DashboardApp>(backends);
    app_->config->set_my_area(QStringLiteral("石川県"));
    app_->show();
    QuakeMonitor &monitor = app_->quake_monitor();
    QTRY_VERIFY(monitor.prefecture_map());

    const auto push = [&](const QString &recipe) {
        const QuakeMessage message = message_of(changed(recipe));
        clock->set(message.issue_time.addSecs(2));
        monitor.take_message(message);
    };
    push(QStringLiteral(
        "551-01-ws-sandbox-scaleprompt.json#time=2024/01/01 16:10:00#issued=2024/01/01 16:11:30"
        "#pref=石川県#scale=70"));
    QPointer<AlertWindow> window = monitor.alert_window();
    QVERIFY(window && window->map_widget());
    QuakeMapWidget *map = window->map_widget();
    QVERIFY(map->has_map());
    QVERIFY(map->isVisible());
    QCOMPARE(map->view(), monitor.state().report_on_screen()->map);
    // 石川県 and the record's own station in 鹿児島県.
    QCOMPARE(int(map->view().shades.size()), 2);
    QVERIFY(!map->view().epicentre);

    // The detailed report: the same window, its map and texts updated in place.
    push(k_noto);
    QCOMPARE(monitor.alert_window(), window.data());
    QCOMPARE(map->view(), monitor.state().report_on_screen()->map);
    QCOMPARE(int(map->view().shades.size()), 44);
    QCOMPARE(map->view().epicentre, std::optional(GeoPoint{37.5, 137.2}));
    const auto text = [&window](const char *part) {
        return window->findChild<QLabel *>(window->objectName() + QLatin1String(part))->text();
    };
    QCOMPARE(text("_time_label"), QStringLiteral("1日16時10分ごろ"));
    QCOMPARE(text("_magnitude_label"), QStringLiteral("M7.4　深さ ごく浅い"));
    QCOMPARE(text("_tsunami_label"), QStringLiteral("津波警報等を発表中です"));

    // Texts given directly, tied to no quake: no map.
    app_->show_emergency_full(QStringLiteral("福島県沖"), QStringLiteral("60"));
    QVERIFY(monitor.alert_window() && monitor.alert_window() != window);
    QVERIFY(!monitor.alert_window()->map_widget()->isVisible());
    // A drill: the prefecture in the level's colour.
    monitor.show_test_alert(QStringLiteral("鹿児島県"), 4);
    QCOMPARE(monitor.alert_window()->map_widget()->view().shades,
             (QList<MapShade>{{QStringLiteral("鹿児島県"), intensity_colour(40)}}));
    QVERIFY(monitor.alert_window()->map_widget()->isVisible());
}

void TestQuakeMapWidget::early_warning_window_draws_the_front_until_closed()
{
    auto clock = TestClock::create();
    Backends backends = offline_backends();
    backends.now = clock->function();
    app_ = std::make_unique<DashboardApp>(backends);
    app_->config->set_my_area(QStringLiteral("東京都"));
    app_->show();
    QuakeMonitor &monitor = app_->quake_monitor();
    QTRY_VERIFY(monitor.prefecture_map());

    const QuakeMessage message = message_of(changed(QStringLiteral("556-tokyo-serial1.json")));
    clock->set(message.issue_time.addSecs(1));
    monitor.take_message(message);
    QPointer<EarlyWarningWindow> window = monitor.early_warning_window();
    QVERIFY(window);
    QuakeMapWidget *map = window->map_widget();
    QVERIFY(map->isVisible() && map->has_map());
    QVERIFY(map->view().s_wave);
    QVERIFY(map->front_moving());
    // The monitor's clock, a second on each tick: past 東京都 half a minute on.
    clock->set(message.issue_time.addSecs(30));
    QTRY_VERIFY(!map->front_moving());
    window->close();
    QTRY_VERIFY(!window);

    const QuakeMessage tsunami =
        message_of(changed(QStringLiteral("552-02-jma-2025-07-30-0940-kamchatka-warning-upgraded.json")));
    app_->config->set_my_area(QStringLiteral("千葉県"));
    clock->set(tsunami.issue_time.addSecs(2));
    monitor.take_message(tsunami);
    QVERIFY(monitor.tsunami_window());
    QuakeMapWidget *coasts = monitor.tsunami_window()->map_widget();
    QVERIFY(coasts->isVisible() && coasts->has_map());
    QVERIFY(!coasts->front_moving());
    QVERIFY(coasts->view().shades.size() > 20);
}

LUMAROO_TEST_MAIN(TestQuakeMapWidget)
#include "test_quake_map_widget.moc"
