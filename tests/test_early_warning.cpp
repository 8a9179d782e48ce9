/*
 * Checks how quake push messages are read into an EarlyWarning for one prefecture, and the texts
 * built from it. Each fixture is parsed into a JSON object and passed to read_early_warning with a
 * prefecture name. Some tests first edit that object to set the test flag, add malformed areas or
 * swap in null fields. The countdown tests pair arrival_text with a chosen current time, taken
 * from a hand-built EarlyWarning or from a fixture's issue time parsed by service_time. Intensity
 * codes go through predicted_intensity and predicted_intensity_text to a display label.
 */
#include "quake/early_warning.h"
#include "quake/quake_message.h"
#include "support/test_data.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>
#include <QTimeZone>

namespace {

// Reads a file under quake-push/ from the test data. If the file is not a JSON object, object()
// gives an empty QJsonObject, and read_early_warning is expected to reject that (see the end of
// odd_areas_are_skipped).
QJsonObject warning_fixture(const QString &name)
{
    return QJsonDocument::fromJson(test_data(QStringLiteral("quake-push/") + name)).object();
}

// Builds a wall-clock time at a fixed offset of nine hours ahead of UTC, the offset the fixtures'
// times are written in. QDateTime compares instants, so the machine's own zone does not change the
// results.
QDateTime jst(int y, int mo, int d, int h, int mi, int s, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), QTimeZone(9 * 3600));
}

}  // namespace

// Each _data slot fills a table, and QTest runs the slot of the same name without the suffix once
// per row.
class TestEarlyWarning : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void for_a_prefecture_data();
    void for_a_prefecture();
    void test_transmissions_data();
    void test_transmissions();
    void odd_areas_are_skipped();
    void countdown_data();
    void countdown();
    void countdown_to_the_strongest_still_coming_data();
    void countdown_to_the_strongest_still_coming();
    void predicted_intensity_data();
    void predicted_intensity();
};

// arrival is compared with the first entry of arrivals, and an invalid QDateTime stands for an
// empty list. concerns tells whether any area of the message lies in my_area.
void TestEarlyWarning::for_a_prefecture_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("my_area");
    QTest::addColumn<bool>("concerns");
    QTest::addColumn<QString>("intensity");
    QTest::addColumn<bool>("arrived");
    QTest::addColumn<QDateTime>("arrival");
    QTest::addColumn<int>("serial");
    QTest::addColumn<QString>("place");

    // Tokyo has two areas in this fixture, so the row expects the range covering both and the
    // earlier of their two times.
    QTest::newRow("Tokyo, serial 1: 4 to 5弱, earliest of its two areas")
        << "556-tokyo-serial1.json"
        << "東京都" << true << "4～5弱" << false << jst(2026, 4, 1, 10, 6, 51) << 1 << "茨城県南部";
    QTest::newRow("Tokyo, serial 2: 5弱 or more")
        << "556-tokyo-serial2.json"
        << "東京都" << true << "5弱程度以上" << false << jst(2026, 4, 1, 10, 6, 51) << 2 << "茨城県南部";
    // A kind 11 area with no time leaves arrivals empty but sets arrived.
    QTest::newRow("Chiba, already arrived (kind 11, no time)")
        << "556-tokyo-serial1.json"
        << "千葉県" << true << "4" << true << QDateTime() << 1 << "茨城県南部";
    // The intensity code here is written as 45.0 and must map like the integer 45. One area has
    // already shaken while another still has a time, so arrived and an arrival are both expected.
    QTest::newRow("Hokkaido by 北海道道北: 45.0 read as 5弱, one area arrived")
        << "556-01-history-2022-08-11-soya-serial1.json"
        << "北海道" << true << "5弱" << true << jst(2022, 8, 11, 0, 53, 59) << 1 << "宗谷地方北部";
    QTest::newRow("Kumamoto, PLUM areas with times")
        << "556-02-history-2026-07-29-kumamoto-plum-serial1.json"
        << "熊本県" << true << "5弱" << false << jst(2026, 7, 29, 22, 19, 44) << 1 << "熊本県天草・芦北地方";
    QTest::newRow("Kagoshima, the weaker area")
        << "556-02-history-2026-07-29-kumamoto-plum-serial1.json"
        << "鹿児島県" << true << "4" << false << jst(2026, 7, 29, 22, 19, 43) << 1 << "熊本県天草・芦北地方";
    QTest::newRow("Tokyo not among the areas")
        << "556-01-history-2022-08-11-soya-serial1.json"
        << "東京都" << false << "不明" << false << QDateTime() << 1 << "宗谷地方北部";
    // my_area has to match the prefecture name as the message writes it, suffix included, so a
    // bare 熊本 matches nothing.
    QTest::newRow("a name with the suffix is not a region")
        << "556-02-history-2026-07-29-kumamoto-plum-serial1.json"
        << "熊本" << false << "不明" << false << QDateTime() << 1 << "熊本県天草・芦北地方";
}

void TestEarlyWarning::for_a_prefecture()
{
    QFETCH(QString, file);
    QFETCH(QString, my_area);
    QFETCH(bool, concerns);
    QFETCH(QString, intensity);
    QFETCH(bool, arrived);
    QFETCH(QDateTime, arrival);
    QFETCH(int, serial);
    QFETCH(QString, place);
    // Every row expects a warning, including the rows where the prefecture is not concerned.
    const std::optional<EarlyWarning> w = read_early_warning(warning_fixture(file), my_area);
    QVERIFY(w);
    QVERIFY(!w->cancelled);
    QVERIFY(!w->test);
    QCOMPARE(w->concerns, concerns);
    QCOMPARE(predicted_intensity_text(w->scale_from, w->scale_to), intensity);
    QCOMPARE(w->arrived, arrived);
    // QList::value returns a default QDateTime when the list is empty, which matches the rows that
    // give QDateTime().
    QCOMPARE(w->arrivals.value(0), arrival);
    QCOMPARE(w->serial, serial);
    // An absent place compares as an empty string.
    QCOMPARE(w->place.value_or(QString()), place);
}

// The rows show which values of the test key give a normal message: only absence, false and null.
// A string, even "false", and the number 1 are treated as tests.
void TestEarlyWarning::test_transmissions_data()
{
    QTest::addColumn<QJsonValue>("test");
    QTest::addColumn<bool>("is_test");
    QTest::newRow("absent, as in every real message") << QJsonValue(QJsonValue::Undefined) << false;
    QTest::newRow("false") << QJsonValue(false) << false;
    QTest::newRow("true") << QJsonValue(true) << true;
    QTest::newRow("null") << QJsonValue(QJsonValue::Null) << false;
    QTest::newRow("a text: doubtful, so a test") << QJsonValue(QStringLiteral("false")) << true;
    QTest::newRow("1") << QJsonValue(1) << true;
}

void TestEarlyWarning::test_transmissions()
{
    QFETCH(QJsonValue, test);
    QFETCH(bool, is_test);
    QJsonObject body = warning_fixture(QStringLiteral("556-tokyo-serial1.json"));
    // The absent row removes the key, so the value stored in the fixture cannot decide the result.
    if (test.isUndefined())
        body.remove(QLatin1String("test"));
    else
        body.insert(QLatin1String("test"), test);
    const std::optional<EarlyWarning> w = read_early_warning(body, QStringLiteral("東京都"));
    QVERIFY(w);
    QCOMPARE(w->test, is_test);

    // This check runs on every row and does not depend on it: a fixture written as a test message
    // must be read as one.
    const std::optional<EarlyWarning> assembled =
        read_early_warning(warning_fixture(QStringLiteral("556-tokyo-test.json")), QStringLiteral("東京都"));
    QVERIFY(assembled && assembled->test);
}

void TestEarlyWarning::odd_areas_are_skipped()
{
    QJsonObject body = warning_fixture(QStringLiteral("556-tokyo-serial1.json"));
    QJsonArray areas = body.value(QLatin1String("areas")).toArray();
    // Three malformed entries go ahead of the real areas: a bare number, an area with a numeric
    // pref, and an area with an unparsable scale and time. Reading must pass over them and give
    // the same range and times as the unedited fixture.
    areas.prepend(42);
    areas.prepend(QJsonObject{{QStringLiteral("pref"), 13}});
    areas.prepend(QJsonObject{{QStringLiteral("pref"), QStringLiteral("東京")},
                              {QStringLiteral("scaleFrom"), QStringLiteral("70")},
                              {QStringLiteral("arrivalTime"), QStringLiteral("soon")}});
    body.insert(QLatin1String("areas"), areas);
    const std::optional<EarlyWarning> w = read_early_warning(body, QStringLiteral("東京都"));
    QVERIFY(w);
    // The odd Tokyo area counts as Tokyo, with an unknown range and no time.
    QCOMPARE(predicted_intensity_text(w->scale_from, w->scale_to), QStringLiteral("4～5弱"));
    // Both real Tokyo times, two seconds apart and in order, with nothing added by the odd entry.
    QCOMPARE(w->arrivals, (QList<QDateTime>{jst(2026, 4, 1, 10, 6, 51), jst(2026, 4, 1, 10, 6, 53)}));

    // A cancellation: areas and earthquake are null.
    const std::optional<EarlyWarning> cancelled =
        read_early_warning(warning_fixture(QStringLiteral("556-04-abridged-2026-10-16-kuril-cancelled.json")),
                           QStringLiteral("東京都"));
    QVERIFY(cancelled);
    QVERIFY(cancelled->cancelled);
    // A cancellation still carries its event id and serial, so it can be matched to the warning it
    // cancels.
    QCOMPARE(cancelled->event_id, QStringLiteral("20261016123810"));
    QCOMPARE(cancelled->serial, 2);

    // An areas value that is an object rather than an array makes the message unreadable, and so
    // does an empty body.
    body.insert(QLatin1String("areas"), QJsonObject());
    QVERIFY(!read_early_warning(body, QStringLiteral("東京都")));
    QVERIFY(!read_early_warning(QJsonObject(), QStringLiteral("東京都")));
}

// The rows expect remaining time rounded up to whole seconds, so 200 ms before arrival shows 1 s.
// At the arrival time and after, 到達 is shown. A UTC now gives the same count because the instants
// are compared.
void TestEarlyWarning::countdown_data()
{
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<bool>("arrived");
    QTest::addColumn<QString>("text");
    const QDateTime arrival = jst(2026, 4, 1, 10, 6, 51);
    QTest::newRow("ten seconds before") << arrival.addSecs(-10) << false << "到達まで あと 10 秒";
    QTest::newRow("a moment before: rounded up") << arrival.addMSecs(-200) << false << "到達まで あと 1 秒";
    QTest::newRow("in UTC, ten seconds before")
        << arrival.addSecs(-10).toUTC() << false << "到達まで あと 10 秒";
    QTest::newRow("the moment itself") << arrival << false << "到達";
    QTest::newRow("after") << arrival.addSecs(30) << false << "到達";
    // arrived set by another area does not stop the countdown while this time is still ahead.
    QTest::newRow("arrived in another area: the countdown still runs")
        << arrival.addSecs(-10) << true << "到達まで あと 10 秒";
    QTest::newRow("arrived in another area, and here too") << arrival.addSecs(1) << true << "到達";
}

void TestEarlyWarning::countdown()
{
    QFETCH(QDateTime, now);
    QFETCH(bool, arrived);
    QFETCH(QString, text);
    EarlyWarning w;
    w.arrivals = {jst(2026, 4, 1, 10, 6, 51)};
    w.arrived = arrived;
    QCOMPARE(arrival_text(w, now), text);
    // With no arrival times, the text depends on the arrived flag alone: 到達 when set, empty
    // otherwise.
    w.arrivals.clear();
    QCOMPARE(arrival_text(w, now), arrived ? QStringLiteral("到達") : QString());
}

// after_issue_s is the current time in seconds after the message's issue time.
void TestEarlyWarning::countdown_to_the_strongest_still_coming_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("my_area");
    QTest::addColumn<qint64>("after_issue_s");
    QTest::addColumn<QString>("text");
    // 上川地方北部 (5弱) arrives 35 s after the issue; the other areas of 北海道道北 already shook.
    const QString soya = QStringLiteral("556-01-history-2022-08-11-soya-serial1.json");
    // 上川地方北部 is due 35 s after the issue, so at 2 s the text shows 35 − 2 = 33 s.
    QTest::newRow("北海道: 上川地方北部 still to come")
        << soya << "北海道" << qint64(2) << "到達まで あと 33 秒";
    QTest::newRow("北海道: once it has come too") << soya << "北海道" << qint64(36) << "到達";
    // 能登 has shaken, 加賀 is still to come.
    const QString noto = QStringLiteral("556-body-converter-2024-01-16-noto-oki-serial1.json");
    // Five seconds remain at 1 s after the issue, so 加賀 is due 6 s after it.
    QTest::newRow("石川県: 加賀 still to come") << noto << "石川県" << qint64(1) << "到達まで あと 5 秒";
}

void TestEarlyWarning::countdown_to_the_strongest_still_coming()
{
    QFETCH(QString, file);
    QFETCH(QString, my_area);
    QFETCH(qint64, after_issue_s);
    QFETCH(QString, text);
    const QJsonObject body = warning_fixture(file);
    const std::optional<EarlyWarning> w = read_early_warning(body, my_area);
    // These fixtures must have arrived already set, so the rows show that a time still ahead wins
    // over the flag.
    QVERIFY(w && w->concerns && w->arrived);
    // The rows rely on each fixture's issue.time parsing, because the optional is dereferenced
    // here.
    const QDateTime issued =
        *service_time(body.value(QLatin1String("issue")).toObject().value(QLatin1String("time")).toString());
    QCOMPARE(arrival_text(*w, issued.addSecs(after_issue_s)), text);
}

// The rows show the code scale: 40 gives 4, 45 gives 5弱, 55 gives 6弱, 60 gives 6強 and 70 gives 7.
// An upper bound of 99 adds 程度以上, and an upper bound of -1 leaves only the lower label. A code
// between steps, such as 46, gives 不明 like -1.
void TestEarlyWarning::predicted_intensity_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QString>("text");
    QTest::newRow("one value") << 45 << 45 << "5弱";
    QTest::newRow("a range") << 45 << 55 << "5弱～6弱";
    QTest::newRow("or more") << 60 << 99 << "6強程度以上";
    QTest::newRow("7") << 70 << 70 << "7";
    QTest::newRow("unknown upper") << 40 << -1 << "4";
    QTest::newRow("unknown") << -1 << -1 << "不明";
    QTest::newRow("a code outside the scale") << 46 << 46 << "不明";
}

void TestEarlyWarning::predicted_intensity()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QString, text);
    // The :: is needed because this slot has the same name and would hide the free function.
    QCOMPARE(predicted_intensity_text(::predicted_intensity(from), ::predicted_intensity(to)), text);
}

QTEST_GUILESS_MAIN(TestEarlyWarning)
#include "test_early_warning.moc"
