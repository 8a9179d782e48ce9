/*
 * Tests the map side of the alert windows. It covers the built-in prefecture map and its
 * projection, which prefectures each kind of alert view shades and with which legend labels, and
 * how frame_map frames a view at several aspect ratios. It also covers the text lines of a report
 * view, how AlertState updates the report on screen as a quake's reports arrive, the S-wave
 * front's phases, tsunami shading, and loading broken GeoJSON. Shading is read back by matching
 * each shade's fill to the legend item of the same fill.
 */
#include "common/settings_record.h"
#include "quake/alert_state.h"
#include "quake/alert_views.h"
#include "quake/early_warning.h"
#include "quake/prefecture_map.h"
#include "quake/quake_facts.h"
#include "quake/tsunami_forecast.h"
#include "support/quake_messages.h"

#include <QJsonArray>
#include <QTest>

#include <cmath>

// The alert windows' maps as the core makes them: the prefectures projected,
// what each kind of alert colours and where its epicentre lies, how the map
// is framed for real quakes, and the lines a broadcast reads beside it.

using namespace messages;

// Declared so that GeoPoint can be a QTest data column, which framing_data and framing rely on.
Q_DECLARE_METATYPE(GeoPoint)

namespace {

const PrefectureMap &japan()
{
    // A function-local static loads the built-in map once, on first use, and every test after that
    // shares the same map.
    static const std::shared_ptr<const PrefectureMap> map = load_built_in_prefecture_map();
    return *map;
}

// The prefecture whose outline holds the place; "" for the sea.
QString prefecture_at(const GeoPoint &place)
{
    // Points are projected with map_point and tested against each outline in list order. The first
    // outline that holds the point wins, and a point in none of them gives an empty string, as the
    // sea rows expect.
    for (const PrefectureShape &shape : japan().prefectures())
        if (shape.outline.contains(map_point(place)))
            return shape.name;
    return QString();
}

// Every prefecture a view colours, by the label of the colour it has in the legend.
QMap<QString, QString> shading_of(const QuakeMapView &view)
{
    QMap<QString, QString> shown;
    for (const MapShade &shade : view.shades) {
        // A shade whose fill no legend item has is labelled "?", so it can never match an expected
        // label. If several items share a fill, the last one's label is kept.
        QString label = QStringLiteral("?");
        for (const MapLegendItem &item : view.legend)
            if (item.fill == shade.fill)
                label = item.label;
        // Two shades of one prefecture leave only the later one's label, because insert replaces
        // the earlier entry.
        shown.insert(shade.prefecture, label);
    }
    return shown;
}

QuakeMapView report_map(const QJsonObject &report, const QString &home)
{
    // Only the map of the report view is used, built from the report's facts and the given home
    // prefecture. The other arguments stay empty or default.
    return report_view(true, QString(), Intensity(), {}, read_quake_facts(report), home).map;
}

}  // namespace

class TestQuakeMap : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void the_map_holds_every_prefecture();
    void projection_data();
    void projection();
    void places_lie_in_their_prefecture_data();
    void places_lie_in_their_prefecture();
    void framing_data();
    void framing();
    void report_shading_data();
    void report_shading();
    void report_texts_data();
    void report_texts();
    void a_quake_s_reports_update_its_map_and_lines();
    void early_warning_map();
    void s_wave_front_data();
    void s_wave_front();
    void tsunami_map();
    void a_broken_map_is_empty_data();
    void a_broken_map_is_empty();
};

void TestQuakeMap::the_map_holds_every_prefecture()
{
    QCOMPARE(int(japan().prefectures().size()), 47);
    for (const QString &name : prefecture_names()) {
        const PrefectureShape *shape = japan().find(name);
        // Every one of the 47 names must have a non-empty outline and a valid main frame, and the
        // whole bounds must contain that main frame.
        QVERIFY2(shape && !shape->outline.isEmpty() && shape->main_bounds.isValid(), qPrintable(name));
        QVERIFY(shape->bounds.contains(shape->main_bounds));
    }
    // Islands far out are no part of a prefecture's frame: 小笠原 (27 °N) of
    // 東京都, 奄美 (28 °N) of 鹿児島県; 佐渡 is part of 新潟県's.
    QVERIFY(geo_of(japan().find(QStringLiteral("東京都"))->main_bounds.bottomLeft()).latitude > 35);
    // 東京都's whole bounds reach below 27 °N because they take in its far islands. Its main frame
    // stays north of 35 °N.
    QVERIFY(geo_of(japan().find(QStringLiteral("東京都"))->bounds.bottomLeft()).latitude < 27);
    QVERIFY(geo_of(japan().find(QStringLiteral("鹿児島県"))->main_bounds.bottomLeft()).latitude > 30.5);
    QVERIFY(geo_of(japan().find(QStringLiteral("新潟県"))->main_bounds.topLeft()).latitude > 38.2);
    // The main islands from 北海道 to 鹿児島県, without 沖縄.
    const QRectF main = japan().main_islands();
    // The main islands span about 45.5 °N at the top to 31.0 °N at the bottom, within 0.1 degree.
    // 那覇 must lie outside them.
    QVERIFY(qAbs(geo_of(main.topLeft()).latitude - 45.5) < 0.1);
    QVERIFY(qAbs(geo_of(main.bottomLeft()).latitude - 31.0) < 0.1);
    QVERIFY(!main.contains(map_point({26.21, 127.68})));
}

void TestQuakeMap::projection_data()
{
    QTest::addColumn<double>("latitude");
    QTest::addColumn<double>("longitude");
    QTest::addColumn<QPointF>("position");

    // A degree of latitude is one unit, southward; a degree of longitude cos 36° of one, eastward.
    const double east = std::cos(36 * M_PI / 180);
    QTest::newRow("the centre, 36 °N 137 °E") << 36.0 << 137.0 << QPointF(0, 0);
    QTest::newRow("a degree north") << 37.0 << 137.0 << QPointF(0, -1);
    QTest::newRow("a degree east") << 36.0 << 138.0 << QPointF(east, 0);
    // Worked example: x = (139.767 − 137) × cos 36° = 2.767 × 0.809 ≈ 2.24. y = 36 − 35.681 =
    // 0.319, which is positive because south runs downward.
    QTest::newRow("東京駅") << 35.681 << 139.767 << QPointF(2.767 * east, 0.319);
    QTest::newRow("札幌") << 43.062 << 141.354 << QPointF(4.354 * east, -7.062);
    QTest::newRow("那覇") << 26.212 << 127.681 << QPointF(-9.319 * east, 9.788);
    QTest::newRow("能登, the epicentre of 2024") << 37.5 << 137.2 << QPointF(0.2 * east, -1.5);
}

void TestQuakeMap::projection()
{
    QFETCH(double, latitude);
    QFETCH(double, longitude);
    QFETCH(QPointF, position);
    const QPointF got = map_point({latitude, longitude});
    // The projection must match within 1e-9 units. geo_of must then undo map_point to the same
    // precision.
    QVERIFY2(std::hypot(got.x() - position.x(), got.y() - position.y()) < 1e-9,
             qPrintable(QStringLiteral("%1, %2").arg(got.x()).arg(got.y())));
    const GeoPoint back = geo_of(got);
    QVERIFY(qAbs(back.latitude - latitude) < 1e-9 && qAbs(back.longitude - longitude) < 1e-9);
}

void TestQuakeMap::places_lie_in_their_prefecture_data()
{
    QTest::addColumn<double>("latitude");
    QTest::addColumn<double>("longitude");
    QTest::addColumn<QString>("prefecture");

    QTest::newRow("札幌") << 43.062 << 141.354 << "北海道";
    QTest::newRow("仙台") << 38.268 << 140.870 << "宮城県";
    QTest::newRow("東京駅") << 35.681 << 139.767 << "東京都";
    // 父島 lies far south of Tokyo, but its outline still belongs to 東京都.
    QTest::newRow("父島") << 27.094 << 142.192 << "東京都";
    QTest::newRow("金沢") << 36.561 << 136.656 << "石川県";
    QTest::newRow("輪島") << 37.390 << 136.899 << "石川県";
    QTest::newRow("名古屋") << 35.181 << 136.906 << "愛知県";
    QTest::newRow("大阪") << 34.686 << 135.520 << "大阪府";
    QTest::newRow("広島") << 34.396 << 132.459 << "広島県";
    QTest::newRow("松山") << 33.839 << 132.766 << "愛媛県";
    QTest::newRow("福岡") << 33.590 << 130.402 << "福岡県";
    QTest::newRow("鹿児島") << 31.560 << 130.558 << "鹿児島県";
    QTest::newRow("那覇") << 26.212 << 127.681 << "沖縄県";
    // Points over the sea are inside no outline and so expect the empty name.
    QTest::newRow("東京湾") << 35.45 << 139.85 << "";
    QTest::newRow("能登半島沖") << 37.8 << 137.0 << "";
}

void TestQuakeMap::places_lie_in_their_prefecture()
{
    QFETCH(double, latitude);
    QFETCH(double, longitude);
    QFETCH(QString, prefecture);
    QCOMPARE(prefecture_at({latitude, longitude}), prefecture);
}

void TestQuakeMap::framing_data()
{
    QTest::addColumn<QString>("recipe");
    QTest::addColumn<QString>("home");
    QTest::addColumn<bool>("all_japan");
    // A place that must be on the map, and one that must not be ("" for none).
    QTest::addColumn<GeoPoint>("shown");
    QTest::addColumn<GeoPoint>("left_out");

    const GeoPoint sapporo{43.062, 141.354};
    const GeoPoint fukuoka{33.590, 130.402};
    const GeoPoint tokyo{35.681, 139.767};
    // Rows that expect all Japan give a default GeoPoint as left_out, and the `!=` check below
    // then skips it.
    QTest::newRow("a deep quake felt in every prefecture: all Japan")
        << "10-detailscale-ogasawara-2015-correction.json"
        << "東京都" << true << fukuoka << GeoPoint{};
    QTest::newRow("能登 2024, felt from 北海道 to 福岡県: all Japan")
        << "h01-detailscale-noto-2024-70-with-46-tsunami-warning.json"
        << "石川県" << true << sapporo << GeoPoint{};
    // The epicentre lies outside every prefecture. The row's shown point is the epicentre, and the
    // frame must still include it.
    QTest::newRow("a deep quake felt across the north, its epicentre in the Sea of Okhotsk")
        << "h07-detailscale-okhotsk-2024-30-hokkaido.json"
        << "北海道" << false << GeoPoint{47.4, 145.6} << tokyo;
    QTest::newRow("熊本 2016, felt over the west") << "16-detailscale-kumamoto-2016-unpadded-time-46.json"
                                                   << "熊本県" << false << fukuoka << sapporo;
    QTest::newRow("a swarm quake felt in one prefecture, with its neighbours")
        << "h05-detailscale-notooki-2022-1point.json"
        << "石川県" << false << GeoPoint{36.695, 137.211} << GeoPoint{38.268, 140.870};
    QTest::newRow("an offshore quake: the epicentre at sea")
        << "h03-detailscale-fukushimaoki-2022-miyagi-10.json"
        << "宮城県" << false << GeoPoint{37.8, 142.0} << tokyo;
    QTest::newRow("a prompt report: its regions, no epicentre")
        << "02-scaleprompt-chiba-2021-tokyo.json"
        << "東京都" << false << GeoPoint{38.268, 140.870} << fukuoka;
}

void TestQuakeMap::framing()
{
    QFETCH(QString, recipe);
    QFETCH(QString, home);
    QFETCH(bool, all_japan);
    QFETCH(GeoPoint, shown);
    QFETCH(GeoPoint, left_out);

    const QuakeMapView view = report_map(changed(recipe), home);
    QVERIFY(!view.shades.isEmpty());
    // The frames checked are square, slightly tall (0.8) and 16:9. Each frame must have exactly
    // the asked aspect ratio, within 1e-9.
    for (const double aspect : {1.0, 0.8, 16.0 / 9}) {
        const QRectF frame = frame_map(view, japan(), aspect);
        QVERIFY(qAbs(frame.width() / frame.height() - aspect) < 1e-9);
        for (const MapShade &shade : view.shades)
            QVERIFY2(frame.contains(japan().find(shade.prefecture)->main_bounds),
                     qPrintable(shade.prefecture));
        if (view.epicentre)
            QVERIFY(frame.contains(map_point(*view.epicentre)));
        // The frame holds all of the main islands exactly when the row expects all Japan, and at
        // no other time.
        QCOMPARE(frame.contains(japan().main_islands()), all_japan);
        QVERIFY(frame.contains(map_point(shown)));
        if (left_out != GeoPoint{})
            QVERIFY(!frame.contains(map_point(left_out)));
        // Never closer than a few hundred kilometres, nor needlessly wide.
        QVERIFY(std::min(frame.width(), frame.height()) >= 3.0);
        if (!all_japan)
            QVERIFY(frame.height() < japan().main_islands().height() ||
                    frame.width() < japan().main_islands().width());
    }
}

void TestQuakeMap::report_shading_data()
{
    QTest::addColumn<QString>("recipe");
    // prefecture=label of the legend it is coloured by, for some of them
    QTest::addColumn<QStringList>("some");
    // The number of prefectures the view shades, whether or not the row lists them.
    QTest::addColumn<int>("count");
    QTest::addColumn<QStringList>("legend");

    QTest::newRow("能登 2024: 7 in 石川県, its 46s no higher")
        << "h01-detailscale-noto-2024-70-with-46-tsunami-warning.json"
        << QStringList{"石川県=7",   "新潟県=6弱", "富山県=5強", "福井県=5強",
                       "長野県=5弱", "東京都=3",   "北海道=1"}
        << 44 << QStringList{"7", "6弱", "5強", "5弱", "4", "3", "2", "1"};
    QTest::newRow("胆振東部 2018: 北海道 6強")
        << "07-detailscale-iburi-2018-60-with-46.json" << QStringList{"北海道=6強", "青森県=4", "新潟県=1"}
        << 10 << QStringList{"6強", "4", "3", "2", "1"};
    QTest::newRow("a prompt report: its regions")
        << "02-scaleprompt-chiba-2021-tokyo.json"
        << QStringList{"東京都=5強", "埼玉県=5強", "千葉県=5弱", "神奈川県=5弱", "宮城県=3"} << 13
        << QStringList{"5強", "5弱", "4", "3"};
    // Town points with an empty prefecture add nothing, so only the prefectures of the report's
    // regions are shaded.
    QTest::newRow("old town points with pref \"\": the regions only")
        << "12-scaleanddestination-tokushima-2015-empty-pref.json" << QStringList{"徳島県=5強", "高知県=4"}
        << 6 << QStringList{"5強", "4", "3"};
    // A name that is no prefecture leaves nothing shaded and no legend. With count 0, the legend
    // title is not checked below.
    QTest::newRow("a point of no prefecture known is left out")
        << "h05-detailscale-notooki-2022-1point.json#pref=能登国#alone" << QStringList{} << 0
        << QStringList{};
    QTest::newRow("a point of scale 46 alone reads as 5弱")
        << "h05-detailscale-notooki-2022-1point.json#scale=46" << QStringList{"石川県=5弱"} << 1
        << QStringList{"5弱"};
    QTest::newRow("a point of unknown scale is left out")
        << "h05-detailscale-notooki-2022-1point.json#scale=-1" << QStringList{} << 0 << QStringList{};
}

void TestQuakeMap::report_shading()
{
    QFETCH(QString, recipe);
    QFETCH(QStringList, some);
    QFETCH(int, count);
    QFETCH(QStringList, legend);

    const QuakeMapView view = report_map(changed(recipe), QStringLiteral("石川県"));
    const QMap<QString, QString> shown = shading_of(view);
    for (const QString &pair : some)
        QCOMPARE(pair.section(u'=', 0, 0) + u'=' + shown.value(pair.section(u'=', 0, 0)), pair);
    QCOMPARE(int(shown.size()), count);
    QStringList labels;
    for (const MapLegendItem &item : view.legend) {
        labels << item.label;
        // Each a colour of the scale.
        bool of_scale = false;
        // A legend fill must equal the fill of one of these nine tenfold intensities.
        for (const int tenfold : {10, 20, 30, 40, 50, 55, 60, 65, 70})
            of_scale = of_scale || Intensity::from_tenfold(tenfold).colours()->fill == item.fill;
        QVERIFY(of_scale);
    }
    QCOMPARE(labels, legend);
    if (count > 0)
        QCOMPARE(view.legend_title, QStringLiteral("震度"));
}

void TestQuakeMap::report_texts_data()
{
    QTest::addColumn<QString>("time");
    QTest::addColumn<QJsonValue>("depth");
    QTest::addColumn<QJsonValue>("magnitude");
    QTest::addColumn<QJsonValue>("tsunami");
    QTest::addColumn<QString>("time_text");
    QTest::addColumn<QString>("magnitude_text");
    QTest::addColumn<QString>("tsunami_text");

    // Undefined marks a member left out of the built JSON, which is not the same as a member of
    // another kind.
    const QJsonValue none = QJsonValue::Undefined;
    // A depth of 0 reads as "ごく浅い" instead of "0km".
    QTest::newRow("能登 2024") << "2024/01/01 16:10:00" << QJsonValue(0) << QJsonValue(7.4)
                               << QJsonValue("Warning") << "1日16時10分ごろ"
                               << "M7.4　深さ ごく浅い"
                               << "津波警報等を発表中です";
    QTest::newRow("no tsunami") << "2021/10/07 22:41:00" << QJsonValue(80) << QJsonValue(6.1)
                                << QJsonValue("None") << "7日22時41分ごろ"
                                << "M6.1　深さ 80km"
                                << "この地震による津波の心配はありません";
    QTest::newRow("slight changes of sea level") << "2018/09/06 03:08:00" << QJsonValue(40) << QJsonValue(6.7)
                                                 << QJsonValue("NonEffective") << "6日3時8分ごろ"
                                                 << "M6.7　深さ 40km"
                                                 << "若干の海面変動が予想されますが、被害の心配はありません";
    // A depth and magnitude of -1 give no magnitude line at all.
    QTest::newRow("checking") << "2021/10/07 22:41:00" << QJsonValue(-1) << QJsonValue(-1)
                              << QJsonValue("Checking") << "7日22時41分ごろ"
                              << ""
                              << "津波の有無を調査中です";
    // A whole magnitude is still written with one decimal, so 5 reads "M5.0". The hour "1" of the
    // time is not padded.
    QTest::newRow("a watch, a whole magnitude")
        << "2016/04/16 1:25:00" << QJsonValue(10) << QJsonValue(5) << QJsonValue("Watch") << "16日1時25分ごろ"
        << "M5.0　深さ 10km"
        << "津波注意報を発表中です";
    QTest::newRow("unknown tsunami, deep") << "2015/05/30 20:24:00" << QJsonValue(590) << QJsonValue(8.5)
                                           << QJsonValue("Unknown") << "30日20時24分ごろ"
                                           << "M8.5　深さ 590km"
                                           << "津波の有無は不明です";
    QTest::newRow("magnitude alone") << "2021/10/07 22:41:00" << QJsonValue(-1) << QJsonValue(3.9) << none
                                     << "7日22時41分ごろ"
                                     << "M3.9"
                                     << "";
    QTest::newRow("depth alone") << "2021/10/07 22:41:00" << QJsonValue(10) << QJsonValue(-1) << none
                                 << "7日22時41分ごろ"
                                 << "深さ 10km"
                                 << "";
    // Absent members, members of the wrong kind and values out of range each leave all three lines
    // empty.
    QTest::newRow("every member missing") << "" << none << none << none << ""
                                          << ""
                                          << "";
    QTest::newRow("members of other kinds")
        << "not a time" << QJsonValue("10km") << QJsonValue("M7") << QJsonValue(1) << ""
        << ""
        << "";
    QTest::newRow("out of range") << "2024/13/01 16:10:00" << QJsonValue(5000) << QJsonValue(12.5)
                                  << QJsonValue("Tsunami!") << ""
                                  << ""
                                  << "";
}

void TestQuakeMap::report_texts()
{
    QFETCH(QString, time);
    QFETCH(QJsonValue, depth);
    QFETCH(QJsonValue, magnitude);
    QFETCH(QJsonValue, tsunami);
    QFETCH(QString, time_text);
    QFETCH(QString, magnitude_text);
    QFETCH(QString, tsunami_text);

    QJsonObject hypocentre{{"name", "石川県能登地方"}, {"latitude", 37.5}, {"longitude", 137.2}};
    // Name, latitude and longitude are always given. Depth and magnitude are added only when the
    // row supplies them.
    if (!depth.isUndefined())
        hypocentre.insert(QLatin1String("depth"), depth);
    if (!magnitude.isUndefined())
        hypocentre.insert(QLatin1String("magnitude"), magnitude);
    QJsonObject earthquake{{"hypocenter", hypocentre}};
    if (!time.isEmpty())
        earthquake.insert(QLatin1String("time"), time);
    if (!tsunami.isUndefined())
        earthquake.insert(QLatin1String("domesticTsunami"), tsunami);
    const QJsonObject report{
        {"earthquake", earthquake},
        {"issue", QJsonObject{{"time", "2024/01/01 16:16:48"}, {"type", "DetailScale"}}}};
    const ReportView view = report_view(true, QStringLiteral("石川県能登地方"), Intensity::from_tenfold(70),
                                        {}, read_quake_facts(report), QStringLiteral("石川県"));
    QCOMPARE(view.time_text, time_text);
    QCOMPARE(view.magnitude_text, magnitude_text);
    QCOMPARE(view.tsunami_text, tsunami_text);
}

void TestQuakeMap::a_quake_s_reports_update_its_map_and_lines()
{
    // 能登 2024 as the service brings it: the prompt report knows the regions
    // and not the epicentre; the detailed report, every station and the rest.
    AlertState state;
    const AlertSettings settings{true, {QStringLiteral("石川県"), 3}};
    const auto take = [&](const QString &recipe) {
        const QuakeMessage message = message_of(changed(recipe));
        // Each message is taken two seconds after its own issue time.
        return state.take(message, message.issue_time.addSecs(2), settings);
    };
    const QString prompt = QStringLiteral("551-01-ws-sandbox-scaleprompt.json#time=2024/01/01 16:10:00"
                                          "#issued=2024/01/01 16:11:30#pref=石川県#scale=70");
    // The prompt report alone makes one screen change. Its view has no epicentre and no magnitude
    // line, and the tsunami is still being checked.
    QCOMPARE(take(prompt).size(), std::size_t(1));
    ReportView shown = *state.report_on_screen();
    QCOMPARE(shown.place_text, QStringLiteral("震源: 調査中"));
    QCOMPARE(shown.time_text, QStringLiteral("1日16時10分ごろ"));
    QCOMPARE(shown.magnitude_text, QString());
    QCOMPARE(shown.tsunami_text, QStringLiteral("津波の有無を調査中です"));
    QVERIFY(!shown.map.epicentre);
    QCOMPARE(shading_of(shown.map).value(QStringLiteral("石川県")), QStringLiteral("7"));
    QCOMPARE(shown.map.home, QStringLiteral("石川県"));

    const ScreenChanges changes =
        take(QStringLiteral("h01-detailscale-noto-2024-70-with-46-tsunami-warning.json"));
    QCOMPARE(changes.size(), std::size_t(1));
    // The detailed report of the same quake updates the entry on screen instead of adding another.
    QCOMPARE(changes[0].op, ScreenChange::Op::Update);
    shown = *state.report_on_screen();
    QCOMPARE(shown.place_text, QStringLiteral("震源: 石川県能登地方"));
    QCOMPARE(shown.time_text, QStringLiteral("1日16時10分ごろ"));
    QCOMPARE(shown.magnitude_text, QStringLiteral("M7.4　深さ ごく浅い"));
    QCOMPARE(shown.tsunami_text, QStringLiteral("津波警報等を発表中です"));
    QCOMPARE(shown.map.epicentre, std::optional(GeoPoint{37.5, 137.2}));
    QCOMPARE(int(shown.map.shades.size()), 44);

    // The prompt report again, brought late by the catch-up: it undoes nothing.
    take(prompt + QStringLiteral("#run=late"));
    // The late copy of the prompt, sent again with "#run=late", leaves the whole view on screen
    // equal to the detailed one.
    QCOMPARE(*state.report_on_screen(), shown);
}

void TestQuakeMap::early_warning_map()
{
    const QuakeMessage message = message_of(changed(QStringLiteral("556-tokyo-serial1.json")));
    const std::optional<EarlyWarning> warning = read_early_warning(message.body, QStringLiteral("東京都"));
    QVERIFY(warning);
    EarlyWarningView view = early_warning_view(QStringLiteral("東京都"), *warning, false);
    // Each prefecture of the forecast areas, by the upper bound of its highest range.
    QCOMPARE(shading_of(view.map), (QMap<QString, QString>{{"栃木県", "5弱"},
                                                           {"茨城県", "5弱"},
                                                           {"東京都", "5弱"},
                                                           {"千葉県", "4"},
                                                           {"埼玉県", "4"},
                                                           {"群馬県", "4"}}));
    QCOMPARE(view.map.legend_title, QStringLiteral("予想震度"));
    QCOMPARE(view.map.home, QStringLiteral("東京都"));
    QVERIFY(view.map.epicentre);
    QVERIFY(view.map.s_wave);
    // The front starts at the warning's origin time and spreads at the shared S-wave speed.
    QCOMPARE(view.map.s_wave->origin, warning->origin_time.value());
    QCOMPARE(view.map.s_wave->speed_km_s, k_s_wave_km_s);
    // Nothing spreads once it is cancelled; the map stays.
    view = early_warning_view(QStringLiteral("東京都"), *warning, true);
    QVERIFY(!view.map.s_wave);
    QCOMPARE(int(view.map.shades.size()), 6);

    // No hypocentre known (-200): no epicentre, no front; the areas are coloured.
    QJsonObject body = message.body;
    QJsonObject earthquake = body.value(QLatin1String("earthquake")).toObject();
    // The body is copied and given a hypocentre at -200, -200 with depth -1. The message itself is
    // left as it was.
    earthquake.insert(QLatin1String("hypocenter"),
                      QJsonObject{{"latitude", -200}, {"longitude", -200}, {"depth", -1}});
    body.insert(QLatin1String("earthquake"), earthquake);
    view = early_warning_view(QStringLiteral("東京都"), *read_early_warning(body, QStringLiteral("東京都")),
                              false);
    QVERIFY(!view.map.epicentre && !view.map.s_wave);
    QCOMPARE(int(view.map.shades.size()), 6);
}

void TestQuakeMap::s_wave_front_data()
{
    QTest::addColumn<double>("depth");
    QTest::addColumn<double>("seconds");
    QTest::addColumn<int>("phase");
    QTest::addColumn<double>("radius");

    const int below = int(SWaveState::Phase::Below);
    const int spreading = int(SWaveState::Phase::Spreading);
    const int past = int(SWaveState::Phase::Past);
    // From 茨城県南部 (36.1 °N 140.0 °E) to the far side of 東京都 is some 110 km.
    QTest::newRow("at the origin, 50 km down") << 50.0 << 0.0 << below << 0.0;
    QTest::newRow("still below the surface") << 50.0 << 13.0 << below << 0.0;
    // The rows imply a speed of 3.75 km/s, since 37.5 km is reached in 10 s. At 30 s the front has
    // gone 112.5 km from a focus 50 km down, so it meets the surface sqrt(112.5² − 50²) ≈ 100.8 km
    // out. At 13 s it has gone only 48.75 km, which is still below the surface.
    QTest::newRow("30 s on: sqrt(112.5² - 50²)")
        << 50.0 << 30.0 << spreading << std::sqrt(112.5 * 112.5 - 50 * 50);
    QTest::newRow("shallow, 10 s on") << 0.0 << 10.0 << spreading << 37.5;
    // At 60 s the front has gone 225 km. That puts its surface circle beyond the reach to 東京都,
    // which is checked to lie between 100 and 140 km.
    QTest::newRow("past 東京都 a minute on") << 50.0 << 60.0 << past << 0.0;
    QTest::newRow("an origin two minutes ahead of the clock") << 50.0 << -120.0 << past << 0.0;
    // An origin 30 s ahead of the clock has not yet started spreading, so the front is still
    // below.
    QTest::newRow("an origin half a minute ahead") << 50.0 << -30.0 << below << 0.0;
    QTest::newRow("deeper than any quake") << 5000.0 << 30.0 << past << 0.0;
    QTest::newRow("not a number deep") << qQNaN() << 30.0 << past << 0.0;
}

void TestQuakeMap::s_wave_front()
{
    QFETCH(double, depth);
    QFETCH(double, seconds);
    QFETCH(int, phase);
    QFETCH(double, radius);

    const QDateTime origin = jst(QStringLiteral("2026/04/01 10:06:20"));
    QuakeMapView view;
    view.home = QStringLiteral("東京都");
    view.epicentre = GeoPoint{36.1, 140.0};
    view.s_wave = SWaveFront{origin, depth, k_s_wave_km_s};
    const std::optional<double> reach = s_wave_reach_km(view, japan());
    // The reach is the distance from the epicentre to the far side of the home prefecture. The
    // comment in the data puts it at some 110 km.
    QVERIFY(reach && *reach > 100 && *reach < 140);
    // The clock is the origin shifted by the row's seconds, turned into whole milliseconds.
    const SWaveState state = s_wave_state(view, japan(), origin.addMSecs(qint64(seconds * 1000)));
    QCOMPARE(int(state.phase), phase);
    // The radius is only meaningful while the front is spreading, so other phases check only the
    // phase.
    if (phase == int(SWaveState::Phase::Spreading))
        QVERIFY(qAbs(state.radius_km - radius) < 1e-6);
}

void TestQuakeMap::tsunami_map()
{
    const QuakeMessage message =
        message_of(changed(QStringLiteral("552-02-jma-2025-07-30-0940-kamchatka-warning-upgraded.json")));
    const TsunamiView view = tsunami_view(QStringLiteral("千葉県"),
                                          *read_tsunami_forecast(message.body, QStringLiteral("千葉県")));
    const QMap<QString, QString> shown = shading_of(view.map);
    // The warning's coasts in its colour; a prefecture under a watch on one
    // coast and a warning on another (北海道, 青森県, 東京都) at the warning.
    for (const char *name :
         {"北海道", "青森県", "岩手県", "千葉県", "東京都", "静岡県", "和歌山県", "三重県"})
        QCOMPARE(shown.value(QString::fromUtf8(name)), QStringLiteral("津波警報"));
    for (const char *name : {"大阪府", "兵庫県", "岡山県", "高知県", "宮崎県", "鹿児島県", "沖縄県"})
        QCOMPARE(shown.value(QString::fromUtf8(name)), QStringLiteral("津波注意報"));
    // No coast of theirs under the forecast.
    for (const char *name : {"新潟県", "石川県", "長野県", "福岡県", "埼玉県"})
        QVERIFY(!shown.contains(QString::fromUtf8(name)));
    // The legend has exactly two items, warning first and watch second, each with the fill of its
    // grade.
    QCOMPARE(int(view.map.legend.size()), 2);
    QCOMPARE(view.map.legend[0], (MapLegendItem{tsunami_colours(TsunamiGrade::Warning).fill, "津波警報"}));
    QCOMPARE(view.map.legend[1], (MapLegendItem{tsunami_colours(TsunamiGrade::Watch).fill, "津波注意報"}));
    QCOMPARE(view.map.home, QStringLiteral("千葉県"));
    QVERIFY(!view.map.epicentre);
    // Lifted: the window says so over the map it showed.
    QCOMPARE(lifted_tsunami_view(view).map, view.map);
}

void TestQuakeMap::a_broken_map_is_empty_data()
{
    QTest::addColumn<QByteArray>("geojson");
    QTest::addColumn<int>("prefectures");

    QTest::newRow("not JSON") << QByteArray("{\"type\":") << 0;
    QTest::newRow("no features") << QByteArray("{\"type\":\"FeatureCollection\"}") << 0;
    QTest::newRow("a name not among the 47")
        << QByteArray(R"({"features":[{"properties":{"name":"東京"},"geometry":{"type":"Polygon",)"
                      R"("coordinates":[[[139,35],[140,35],[140,36],[139,35]]]}}]})")
        << 0;
    QTest::newRow("a point off the earth")
        << QByteArray(R"({"features":[{"properties":{"name":"東京都"},"geometry":{"type":"Polygon",)"
                      R"("coordinates":[[[139,35],[140,-200],[140,36],[139,35]]]}}]})")
        << 0;
    // The MultiPolygon holds one good square, a ring of a string and a bare number. The good part
    // is kept, so one prefecture loads.
    QTest::newRow("a good one and a broken part")
        << QByteArray(R"({"features":[{"properties":{"name":"東京都"},"geometry":{"type":"MultiPolygon",)"
                      R"("coordinates":[[[[139,35],[140,35],[140,36],[139,35]]],[[["a"]]],7]}}]})")
        << 1;
}

void TestQuakeMap::a_broken_map_is_empty()
{
    QFETCH(QByteArray, geojson);
    QFETCH(int, prefectures);
    const std::shared_ptr<const PrefectureMap> map = PrefectureMap::from_geojson(geojson);
    QCOMPARE(int(map->prefectures().size()), prefectures);
    // Framing still gives a frame of some Japan.
    const QRectF frame = frame_map(QuakeMapView{}, *map, 1.0);
    QVERIFY(frame.isValid() && frame.contains(map_point({36, 138})));
}

QTEST_GUILESS_MAIN(TestQuakeMap)
#include "test_quake_map.moc"
