/*
 * Checks read_tsunami_forecast, which takes a pushed tsunami forecast body and one prefecture and
 * returns the grade and the list of coastal areas that concern it, or nothing when the body cannot
 * be read. Each area becomes a display line through tsunami_area_text: the name, then the
 * first-wave time or a stated condition, then the maximum height, joined by full-width spaces.
 * Data rows pair a stored fixture with a prefecture. Other tests cover cancellations, malformed
 * areas and the grade names.
 */
#include "quake/tsunami_forecast.h"
#include "support/test_data.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

// Registered so that TsunamiGrade can be a column of test data.
Q_DECLARE_METATYPE(TsunamiGrade)

namespace {

QJsonObject forecast_fixture(const QString &name)
{
    // A fixture that is not valid JSON gives a null document, whose object() is empty, so such a
    // row fails at QVERIFY(f) rather than crashing.
    return QJsonDocument::fromJson(test_data(QStringLiteral("quake-push/") + name)).object();
}

}  // namespace

class TestTsunamiForecast : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void for_a_prefecture_data();
    void for_a_prefecture();
    void cancellations_data();
    void cancellations();
    void odd_areas_are_skipped();
    void grade_texts();
};

void TestTsunamiForecast::for_a_prefecture_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("my_area");
    QTest::addColumn<TsunamiGrade>("grade");
    QTest::addColumn<QStringList>("lines");

    // Chiba's lines include Tokyo Bay, and the lines follow the order of the areas in the body.
    QTest::newRow("Chiba under the warning: its two coasts and Tokyo Bay")
        << "552-02-jma-2025-07-30-0940-kamchatka-warning-upgraded.json"
        << "千葉県" << TsunamiGrade::Warning
        << QStringList{"千葉県九十九里・外房　第1波 10:30　最大 ３ｍ", "千葉県内房　第1波 11:00　最大 ３ｍ",
                       "東京湾内湾　第1波 11:30　最大 １ｍ"};
    // The grade is the highest among the prefecture's areas: Warning, even though the bay is only
    // under a watch.
    QTest::newRow("Tokyo: islands under the warning, the bay under a watch")
        << "552-02-jma-2025-07-30-0940-kamchatka-warning-upgraded.json"
        << "東京都" << TsunamiGrade::Warning
        << QStringList{"伊豆諸島　第1波 11:00　最大 ３ｍ", "小笠原諸島　第1波 11:30　最大 ３ｍ",
                       "東京湾内湾　第1波 11:30　最大 １ｍ"};
    QTest::newRow("Chiba, first issue: a watch")
        << "552-01-jma-2025-07-30-0837-kamchatka-warning-first.json"
        << "千葉県" << TsunamiGrade::Watch << QStringList{"千葉県九十九里・外房　第1波 11:00　最大 １ｍ"};
    // Once arrival is confirmed, that condition takes the place of the first-wave time.
    QTest::newRow("Chiba, watch with conditions")
        << "552-03-jma-2025-07-30-2045-kamchatka-watch-only.json"
        << "千葉県" << TsunamiGrade::Watch
        << QStringList{"千葉県九十九里・外房　第１波の到達を確認　最大 １ｍ",
                       "千葉県内房　第１波の到達を確認　最大 １ｍ",
                       "東京湾内湾　第１波の到達を確認　最大 １ｍ"};
    // With an immediate arrival and a condition, the condition is shown instead of a time.
    QTest::newRow("Kochi, immediate with a condition: the condition")
        << "552-05-history-2023-10-09-watch-conditions.json"
        << "高知県" << TsunamiGrade::Watch << QStringList{"高知県　津波到達中と推測　最大 １ｍ"};
    QTest::newRow("Hyogo, immediate with a condition: the condition")
        << "552-03-jma-2025-07-30-2045-kamchatka-watch-only.json"
        << "兵庫県" << TsunamiGrade::Watch
        << QStringList{"兵庫県瀬戸内海沿岸　津波到達中と推測　最大 １ｍ",
                       "淡路島南部　第１波の到達を確認　最大 １ｍ"};
    // In this older body one area has neither condition nor time and is shown by name alone; the
    // other area is marked immediate and gets the fixed phrase.
    QTest::newRow("Chiba, legacy: immediate with neither condition nor time")
        << "552-08-legacy-2016-11-22-warning-no-heights.json"
        << "千葉県" << TsunamiGrade::Watch
        << QStringList{"千葉県九十九里・外房", "千葉県内房　ただちに津波来襲と予測"};
    // Without heights the line is just the area name.
    QTest::newRow("Fukushima, legacy without heights")
        << "552-08-legacy-2016-11-22-warning-no-heights.json"
        << "福島県" << TsunamiGrade::Warning << QStringList{"福島県"};
    // Areas spelled the older way still match Kagoshima; with no maximum height the "最大" part is
    // left out.
    QTest::newRow("Kagoshima, a region under the old spelling")
        << "552-body-converter-2011-style-majorwarning.json"
        << "鹿児島県" << TsunamiGrade::Watch
        << QStringList{"種子島・屋久島地方　第1波 17:10", "奄美諸島・トカラ列島　第1波 17:10"};
    // A major warning with no known height shows 巨大 as its maximum.
    QTest::newRow("Iwate, major warning of unknown height")
        << "552-body-converter-2011-style-majorwarning.json"
        << "岩手県" << TsunamiGrade::MajorWarning << QStringList{"岩手県　既に津波到達と推測　最大 巨大"};
    // A prefecture not named in the body still gives a forecast, with grade None and no lines,
    // rather than nothing.
    QTest::newRow("Osaka not named") << "552-01-jma-2025-07-30-0837-kamchatka-warning-first.json"
                                     << "大阪府" << TsunamiGrade::None << QStringList{};
    QTest::newRow("landlocked Yamanashi") << "552-02-jma-2025-07-30-0940-kamchatka-warning-upgraded.json"
                                          << "山梨県" << TsunamiGrade::None << QStringList{};
}

void TestTsunamiForecast::for_a_prefecture()
{
    QFETCH(QString, file);
    QFETCH(QString, my_area);
    QFETCH(TsunamiGrade, grade);
    QFETCH(QStringList, lines);
    // The forecast is checked for presence before its fields are read, since dereferencing an
    // empty optional is undefined.
    const std::optional<TsunamiForecast> f = read_tsunami_forecast(forecast_fixture(file), my_area);
    QVERIFY(f);
    QVERIFY(!f->cancelled);
    QCOMPARE(f->grade, grade);
    QStringList got;
    for (const TsunamiAreaForecast &a : f->areas)
        got << tsunami_area_text(a);
    QCOMPARE(got, lines);
}

void TestTsunamiForecast::cancellations_data()
{
    QTest::addColumn<QString>("file");
    // A cancellation in its current form has an empty areas array.
    QTest::newRow("current shape, areas []") << "552-04-jma-2025-07-31-1630-kamchatka-cancelled.json";
}

void TestTsunamiForecast::cancellations()
{
    QFETCH(QString, file);
    const std::optional<TsunamiForecast> f =
        read_tsunami_forecast(forecast_fixture(file), QStringLiteral("千葉県"));
    QVERIFY(f);
    QVERIFY(f->cancelled);
    QCOMPARE(f->grade, TsunamiGrade::None);

    // Areas null or missing in a cancellation are not a fault.
    QJsonObject body = forecast_fixture(file);
    // With the fixture's cancellation left in place, a null or absent areas member is still
    // accepted.
    body.insert(QLatin1String("areas"), QJsonValue::Null);
    QVERIFY(read_tsunami_forecast(body, QStringLiteral("千葉県")));
    body.remove(QLatin1String("areas"));
    QVERIFY(read_tsunami_forecast(body, QStringLiteral("千葉県")));
}

void TestTsunamiForecast::odd_areas_are_skipped()
{
    QJsonObject body =
        forecast_fixture(QStringLiteral("552-01-jma-2025-07-30-0837-kamchatka-warning-first.json"));
    QJsonArray areas = body.value(QLatin1String("areas")).toArray();
    // Three entries go before the fixture's one Chiba area: an area with odd member types, one
    // whose name is a number, and a null. Of the four, the null and the numbered one are dropped,
    // which leaves 2.
    areas.prepend(QJsonValue::Null);
    areas.prepend(QJsonObject{{QStringLiteral("name"), 310}});
    areas.prepend(QJsonObject{{QStringLiteral("name"), QStringLiteral("千葉県内房")},
                              {QStringLiteral("grade"), QStringLiteral("Huge")},
                              {QStringLiteral("firstHeight"), QStringLiteral("soon")},
                              {QStringLiteral("maxHeight"), 5}});
    body.insert(QLatin1String("areas"), areas);
    const std::optional<TsunamiForecast> f = read_tsunami_forecast(body, QStringLiteral("千葉県"));
    QVERIFY(f);
    // An unknown grade ranks below a watch; odd members are left out of the line.
    QCOMPARE(f->grade, TsunamiGrade::Watch);
    QCOMPARE(f->areas.size(), 2);
    // The area's grade, first height and maximum height are all of the wrong kind, so its line is
    // its name alone.
    QCOMPARE(tsunami_area_text(f->areas.first()), QStringLiteral("千葉県内房"));

    // An object where the areas array belongs makes the whole body unreadable.
    body.insert(QLatin1String("areas"), QJsonObject());
    QVERIFY(!read_tsunami_forecast(body, QStringLiteral("千葉県")));
    // A string "yes" is not taken as a cancellation, so the object-valued areas still make the
    // body unreadable.
    body.insert(QLatin1String("cancelled"), QStringLiteral("yes"));
    QVERIFY(!read_tsunami_forecast(body, QStringLiteral("千葉県")));
}

void TestTsunamiForecast::grade_texts()
{
    QCOMPARE(tsunami_grade_text(TsunamiGrade::MajorWarning), QStringLiteral("大津波警報"));
    QCOMPARE(tsunami_grade_text(TsunamiGrade::Warning), QStringLiteral("津波警報"));
    QCOMPARE(tsunami_grade_text(TsunamiGrade::Watch), QStringLiteral("津波注意報"));
    QCOMPARE(tsunami_grade_text(TsunamiGrade::Unknown), QStringLiteral("津波 不明"));
    // No grade gives an empty text, so nothing is shown.
    QCOMPARE(tsunami_grade_text(TsunamiGrade::None), QString());
}

QTEST_GUILESS_MAIN(TestTsunamiForecast)
#include "test_tsunami_forecast.moc"
