/*
 * Table-driven tests of how one poll of the quake report feed becomes a decision: whether the
 * newest report's id is remembered, and what alert, if any, it raises for the chosen prefecture.
 * decide chains newest_unseen_report, summarize_report and alert_for. decision_data builds bodies
 * with report, with the real lambda or from recorded fixtures, and decision compares each outcome
 * field by field. Ids and expected values are written as JSON text and turned into QJsonValue by
 * json_value. intensity_label checks that format_intensity and Intensity::from_code give the same
 * label for each code.
 */
#include "quake/intensity.h"
#include "quake/report_evaluation.h"
#include "support/test_data.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

// Registers std::optional<QString>, the type compared against an alert's place, with Qt's
// meta-type system.
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

const QString k_tokyo = QStringLiteral("東京都");
// Not valid JSON, so json_value catches it before parsing and returns an Undefined value, meaning
// no id seen yet.
const QByteArray k_undefined = "undefined";
const QByteArray k_unchanged = "-";  // the check remembers no new id
// An expected place written as this text means the alert's place must be std::nullopt, as opposed
// to an empty string.
const QString k_no_place = QStringLiteral("<null>");

QByteArray fixture(const char *name)
{
    // Reads a recorded real report body from the quake fixtures directory.
    return test_data(QStringLiteral("quake/") + QLatin1String(name));
}

// A JSON value written as text; "undefined" stands for "nothing".
QJsonValue json_value(const QByteArray &text)
{
    if (text == k_undefined)
        return QJsonValue(QJsonValue::Undefined);
    // Wrapping the text in brackets lets bare scalars such as 7.0, null or "new" parse, since
    // QJsonDocument::fromJson accepts only an object or array at the top level.
    const QJsonDocument doc = QJsonDocument::fromJson("[" + text + "]");
    // Anything but exactly one element aborts the run, so a table typo such as "1,2" cannot
    // silently become a different value.
    if (!doc.isArray() || doc.array().size() != 1)
        qFatal("bad JSON in test table: %s", text.constData());
    return doc.array().at(0);
}

// A one-report body in the members the monitor was first written against:
// `addr`, `intensity`, `maxIntensity`.
QByteArray
report(const QByteArray &points,
       const QByteArray &rest = R"("earthquake":{"hypocenter":{"name":"東京湾"}},"maxIntensity":45)")
{
    // Example: report(two_points) gives
    // [{"id":"new","points":[...],"earthquake":{...},"maxIntensity":45}]; an empty rest drops the
    // comma, so the object stays valid JSON.
    return R"([{"id":"new","points":[)" + points + "]" + (rest.isEmpty() ? "" : "," + rest) + "}]";
}

// One check of the poll, as the monitor makes it: the newest report, its id
// remembered when new, and the alert its reading for the prefecture calls for.
struct Decision {
    // Set whenever a new report was found, holding the id to store; left empty when the stored id
    // should stay as it is.
    std::optional<QJsonValue> remember;
    // Empty when the report fails to summarize or its reading for the prefecture falls below the
    // minimum.
    std::optional<QuakeAlert> alert;
};

Decision decide(const QByteArray &body, const QJsonValue &last_id, const AlertArea &area)
{
    Decision d;
    // Returns nothing for a body with no readable first report, or when that report's id equals
    // last_id; in both cases neither field is set.
    const std::optional<NewReport> fresh = newest_unseen_report(body, last_id);
    if (!fresh)
        return d;
    // The id is taken before summarizing, so a report that fails to summarize is still marked seen
    // and is not read again on the next poll.
    d.remember = fresh->id;
    if (const std::optional<ReportSummary> summary = summarize_report(fresh->report, area.my_area))
        d.alert = alert_for(*summary, area.min_intensity);
    return d;
}

}  // namespace

class TestReportEvaluation : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void decision_data();
    void decision();
    void intensity_label_data();
    void intensity_label();
};

void TestReportEvaluation::decision_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("last_id");  // JSON, or "undefined"
    QTest::addColumn<QString>("my_area");
    QTest::addColumn<int>("min_intensity");
    QTest::addColumn<QByteArray>("remember");  // JSON, "undefined", or "-" for no change
    QTest::addColumn<QString>("kind");         // "none", "popup", "full"
    QTest::addColumn<QString>("place");        // "<null>" for nothing
    // The expected code of the alert's maximum intensity, compared as text.
    QTest::addColumn<QString>("max_i");

    const QString tokyo_bay = QStringLiteral("東京湾");
    const QString unknown = QStringLiteral("不明");
    // The defaults remember "new", the id report() writes, with no id seen before; place and max_i
    // are checked only when kind is not "none".
    const auto row = [](const char *name, const QByteArray &body, const QString &area, int min,
                        const QString &kind, const QString &place = QString(),
                        const QString &max_i = QString(), const QByteArray &remember = "\"new\"",
                        const QByteArray &last = "undefined") {
        QTest::newRow(name) << body << last << area << min << remember << kind << place << max_i;
    };
    const QString none = QStringLiteral("none");
    const QString popup = QStringLiteral("popup");
    const QString full = QStringLiteral("full");
    // Tokyo at 30 and Kanagawa at 50; only points whose addr names the chosen prefecture are read,
    // so Kanagawa's 50 never counts for Tokyo.
    const QByteArray two_points =
        R"({"addr":"東京都千代田区","intensity":30},{"addr":"神奈川県横浜市","intensity":50})";

    // The rules for documents in the monitor's own members.
    row("tokyo 30 beside kanagawa 50: pop-up", report(two_points), k_tokyo, 3, popup, tokyo_bay, "45");
    row("tokyo 50: full screen",
        report(R"({"addr":"東京都千代田区","intensity":50},{"addr":"神奈川県横浜市","intensity":30})"),
        k_tokyo, 3, full, tokyo_bay, "45");
    // Minimum 4 needs 40, and Tokyo's 30 falls short.
    row("minimum 4, tokyo 30: no alert", report(two_points), k_tokyo, 4, none);
    row("minimum 3, tokyo 29: no alert", report(R"({"addr":"東京都","intensity":29})"), k_tokyo, 3, none);
    row("minimum 1, tokyo 10: pop-up", report(R"({"addr":"東京都","intensity":10})"), k_tokyo, 1, popup,
        tokyo_bay, "45");
    row("49 is below 5: pop-up", report(R"({"addr":"東京都","intensity":49})"), k_tokyo, 3, popup, tokyo_bay,
        "45");
    // The highest Tokyo point, 55, decides the kind, not the first or the last.
    row("highest point counts",
        report(
            R"({"addr":"東京都A","intensity":30},{"addr":"東京都B","intensity":55},{"addr":"東京都C","intensity":40})"),
        k_tokyo, 3, full, tokyo_bay, "45");
    row("prefecture elsewhere: no alert", report(two_points), QStringLiteral("大阪府"), 1, none);
    // An id equal to the stored one stops the check before any reading: nothing is remembered and
    // there is no alert.
    row("same id as last time: nothing read", report(two_points), k_tokyo, 3, none, QString(), QString(),
        k_unchanged, "\"new\"");
    row("different id from last time", report(two_points), k_tokyo, 3, popup, tokyo_bay, "45", "\"new\"",
        "\"old\"");
    // Ids are compared as JSON values, so the integer 7 equals the stored 7.0.
    row("numeric id equal to last", R"([{"id":7,"points":[{"addr":"東京都","intensity":50}]}])", k_tokyo, 3,
        none, QString(), QString(), k_unchanged, "7.0");
    // A missing id equals a missing stored id, so the report counts as already seen.
    row("report without id at start: skipped", R"([{"points":[{"addr":"東京都","intensity":50}]}])", k_tokyo,
        3, none, QString(), QString(), k_unchanged, k_undefined);
    // A missing id differs from "old", so the report is evaluated and Undefined is remembered;
    // there is no earthquake or maxIntensity, so place and max_i fall back to the unknown-place
    // text and "0".
    row("report without id after another: evaluated", R"([{"points":[{"addr":"東京都","intensity":50}]}])",
        k_tokyo, 3, full, unknown, "0", k_undefined, "\"old\"");
    // A null id is a value of its own, unequal to Undefined, so it is remembered as null.
    row("null id differs from nothing", R"([{"id":null,"points":[{"addr":"東京都","intensity":50}]}])",
        k_tokyo, 3, full, unknown, "0", "null");
    // Object ids are kept whole; the empty points list gives no alert.
    row("object id", R"([{"id":{"a":[1,2]},"points":[]}])", k_tokyo, 3, none, QString(), QString(),
        R"({"a":[1,2]})");
    row("without earthquake: place unknown", report(two_points, R"("maxIntensity":45)"), k_tokyo, 3, popup,
        unknown, "45");
    row("without hypocenter: place unknown", report(two_points, R"("earthquake":{},"maxIntensity":45)"),
        k_tokyo, 3, popup, unknown, "45");
    // A null name yields no place at all, unlike a missing earthquake or hypocenter, which yields
    // the unknown-place text.
    row("null name: no place", report(two_points, R"("earthquake":{"hypocenter":{"name":null}})"), k_tokyo, 3,
        popup, k_no_place, "0");
    row("without maxIntensity: 0", report(two_points, R"("earthquake":{"hypocenter":{"name":"東京湾"}})"),
        k_tokyo, 3, popup, tokyo_bay, "0");
    // A text maxIntensity is passed through as the code; the place is unknown because rest has no
    // earthquake.
    row("text maxIntensity as given", report(two_points, R"("maxIntensity":"5+")"), k_tokyo, 3, popup,
        unknown, "5+");
    row("fractional maxIntensity", report(two_points, R"("maxIntensity":45.5)"), k_tokyo, 3, popup, unknown,
        "45.5");
    row("null maxIntensity", report(two_points, R"("maxIntensity":null)"), k_tokyo, 3, popup, unknown, "0");
    row("maxIntensity wins over maxScale",
        report(two_points, R"("maxIntensity":40,"earthquake":{"maxScale":45})"), k_tokyo, 3, popup, unknown,
        "40");
    // No readable Tokyo point means no alert, but the id is still remembered.
    row("no points member", R"([{"id":"new","maxIntensity":45}])", k_tokyo, 1, none);
    row("point without addr skipped", report(R"({"intensity":50})"), k_tokyo, 1, none);
    row("point without intensity counts 0", report(R"({"addr":"東京都"})"), k_tokyo, 1, none);
    // Only points in the chosen prefecture have their intensity read, so Osaka's bad value causes
    // no failure.
    row("outside point with bad intensity is not read",
        report(R"({"addr":"大阪府","intensity":"abc"},{"addr":"東京都","intensity":30})"), k_tokyo, 3, popup,
        tokyo_bay, "45");

    // Intensity given as text, or as a number with a fraction.
    row("text intensity with spaces and sign", report(R"({"addr":"東京都","intensity":" +45 "})"), k_tokyo, 3,
        popup, tokyo_bay, "45");
    row("text intensity 50: full screen", report(R"({"addr":"東京都","intensity":"50"})"), k_tokyo, 3, full,
        tokyo_bay, "45");
    row("negative text intensity", report(R"({"addr":"東京都","intensity":"-50"})"), k_tokyo, 1, none);
    // Fractions are cut toward zero: 49.9 becomes 49 (pop-up), 29.9 becomes 29 (below 30), and
    // 50.7 becomes 50 (full screen).
    row("fraction cut toward zero: 49.9", report(R"({"addr":"東京都","intensity":49.9})"), k_tokyo, 3, popup,
        tokyo_bay, "45");
    row("fraction cut toward zero: 29.9", report(R"({"addr":"東京都","intensity":29.9})"), k_tokyo, 3, none);
    row("fraction cut toward zero: 50.7", report(R"({"addr":"東京都","intensity":50.7})"), k_tokyo, 3, full,
        tokyo_bay, "45");

    // Kinds the format does not allow: the evaluation fails, the id is still remembered.
    row("intensity abc", report(R"({"addr":"東京都","intensity":"abc"})"), k_tokyo, 1, none);
    // Text must be a whole number; "45.0" is rejected even though the number 45.0 would be
    // accepted.
    row("intensity 4.5 as text", report(R"({"addr":"東京都","intensity":"45.0"})"), k_tokyo, 1, none);
    row("intensity empty text", report(R"({"addr":"東京都","intensity":""})"), k_tokyo, 1, none);
    row("intensity sign only", report(R"({"addr":"東京都","intensity":" + "})"), k_tokyo, 1, none);
    row("intensity null", report(R"({"addr":"東京都","intensity":null})"), k_tokyo, 1, none);
    row("intensity boolean", report(R"({"addr":"東京都","intensity":true})"), k_tokyo, 1, none);
    // One malformed Tokyo point fails the whole report, even after a point of 60 that would have
    // qualified.
    row("bad point after a strong one",
        report(R"({"addr":"東京都A","intensity":60},{"addr":"東京都B","intensity":[]})"), k_tokyo, 1, none);
    row("points null", R"([{"id":"new","points":null}])", k_tokyo, 1, none);
    row("points an object", R"([{"id":"new","points":{"addr":"東京都","intensity":50}}])", k_tokyo, 1, none);
    row("point a number", report("50"), k_tokyo, 1, none);
    row("point null", report("null"), k_tokyo, 1, none);
    row("addr null", report(R"({"addr":null,"intensity":50})"), k_tokyo, 1, none);
    row("addr a number", report(R"({"addr":13,"intensity":50})"), k_tokyo, 1, none);
    row("addr an array", report(R"({"addr":["東京都"],"intensity":50})"), k_tokyo, 1, none);
    // A malformed earthquake member fails the report even though Tokyo's 30 meets the minimum.
    row("earthquake null", report(two_points, R"("earthquake":null)"), k_tokyo, 3, none);
    row("hypocenter null", report(two_points, R"("earthquake":{"hypocenter":null})"), k_tokyo, 3, none);
    row("hypocenter a text", report(two_points, R"("earthquake":{"hypocenter":"東京湾"})"), k_tokyo, 3, none);
    row("name a number", report(two_points, R"("earthquake":{"hypocenter":{"name":1}})"), k_tokyo, 3, none);
    // Tokyo's 30 is below 40 here, so there is no alert either way.
    row("bad earthquake unread below the minimum", report(two_points, R"("earthquake":null)"), k_tokyo, 4,
        none);

    // Bodies that hold no report: nothing is remembered.
    row("not JSON", "<html>502 Bad Gateway</html>", k_tokyo, 1, none, QString(), QString(), k_unchanged);
    // chopped(3) removes the closing "}]" and one more character, leaving JSON that cannot parse.
    row("truncated JSON", report(two_points).chopped(3), k_tokyo, 1, none, QString(), QString(), k_unchanged);
    row("empty body", "", k_tokyo, 1, none, QString(), QString(), k_unchanged);
    row("an object, not an array", R"({"id":"new","points":[]})", k_tokyo, 1, none, QString(), QString(),
        k_unchanged);
    row("empty array", "[]", k_tokyo, 1, none, QString(), QString(), k_unchanged);
    row("array of numbers", "[1,2]", k_tokyo, 1, none, QString(), QString(), k_unchanged);
    row("array of null", "[null]", k_tokyo, 1, none, QString(), QString(), k_unchanged);
    // Only the first array element is considered: its empty points give no alert, and the 70 in
    // the older report is never read.
    row("only the first report is read",
        R"([{"id":"new","points":[]},{"id":"older","points":[{"addr":"東京都","intensity":70}]}])", k_tokyo,
        1, none);

    // The service's own members: the prefecture in `pref`, the observation in
    // `scale` and the maximum in `earthquake.maxScale`, in its own codes.
    const auto real = [](const QByteArray &points, const QByteArray &max_scale = "45") {
        return R"([{"id":"new","earthquake":{"hypocenter":{"name":"東京湾"},"maxScale":)" + max_scale +
               R"(},"points":[)" + points + "]}]";
    };
    row("pref matches a station", real(R"({"addr":"八王子市大横町","pref":"東京都","scale":30})"), k_tokyo, 3,
        popup, tokyo_bay, "50");
    row("scale 45 is 5弱: full screen", real(R"({"addr":"東京千代田区大手町","pref":"東京都","scale":45})"),
        k_tokyo, 3, full, tokyo_bay, "50");
    // A scale of 46 counts the same as 45 for both the point and the maximum, giving a full screen
    // and max 50.
    row("scale 46 counts as 5弱", real(R"({"addr":"東京千代田区大手町","pref":"東京都","scale":46})", "46"),
        k_tokyo, 3, full, tokyo_bay, "50");
    // Scale 40 reads as 40, a pop-up at minimum 4, and maxScale 50 becomes 55.
    row("scale 40 is 4", real(R"({"addr":"東京","pref":"東京都","scale":40})", "50"), k_tokyo, 4, popup,
        tokyo_bay, "55");
    // Scale values outside the accepted set, including -1, 99 and the fraction 44.9, read as 0;
    // unlike intensity, a scale is not cut toward zero.
    row("scale -1 is 0", real(R"({"addr":"東京","pref":"東京都","scale":-1})", "-1"), k_tokyo, 1, none);
    row("unknown scale 99 is 0", real(R"({"addr":"東京","pref":"東京都","scale":99})"), k_tokyo, 1, none);
    row("scale 44.9 is 0", real(R"({"addr":"東京","pref":"東京都","scale":44.9})"), k_tokyo, 1, none);
    // Unlike maxScale, a point's scale of the wrong kind fails the report rather than reading as
    // 0.
    row("scale as text fails", real(R"({"addr":"東京","pref":"東京都","scale":"45"})"), k_tokyo, 1, none);
    row("scale null fails", real(R"({"addr":"東京","pref":"東京都","scale":null})"), k_tokyo, 1, none);
    // When both members are present, intensity is used: 20 is below 30, so the scale of 70 does
    // not raise an alert.
    row("intensity wins over scale", real(R"({"addr":"東京","pref":"東京都","intensity":20,"scale":70})"),
        k_tokyo, 3, none);
    // A pref that is not a string is ignored, and the addr does not name Tokyo, so the point is
    // not Tokyo's.
    row("pref of another kind is ignored", real(R"({"addr":"八王子市大横町","pref":13,"scale":45})"), k_tokyo,
        1, none);
    // With pref null, the point is matched by its addr, which names Tokyo.
    row("pref null is ignored", real(R"({"addr":"東京都多摩東部","pref":null,"scale":30})"), k_tokyo, 3,
        popup, tokyo_bay, "50");
    row("pref of another prefecture", real(R"({"addr":"横浜中区","pref":"神奈川県","scale":45})"), k_tokyo, 1,
        none);
    row("outside point with bad scale is not read",
        real(
            R"({"addr":"横浜中区","pref":"神奈川県","scale":"x"},{"addr":"東京","pref":"東京都","scale":30})"),
        k_tokyo, 3, popup, tokyo_bay, "50");
    row("maxScale 70 stays", real(R"({"addr":"東京","pref":"東京都","scale":30})", "70"), k_tokyo, 3, popup,
        tokyo_bay, "70");
    row("maxScale 60 is 6強", real(R"({"addr":"東京","pref":"東京都","scale":30})", "60"), k_tokyo, 3, popup,
        tokyo_bay, "65");
    // A text maxScale reads as 0, unlike a text maxIntensity, which is passed through.
    row("maxScale as text is 0", real(R"({"addr":"東京","pref":"東京都","scale":30})", "\"45\""), k_tokyo, 3,
        popup, tokyo_bay, "0");
    row("maxScale null is 0", real(R"({"addr":"東京","pref":"東京都","scale":30})", "null"), k_tokyo, 3,
        popup, tokyo_bay, "0");

    // Real reports.
    row("01 chiba 2021, tokyo 5強", fixture("01-detailscale-chiba-2021-tokyo.json"), k_tokyo, 3, full,
        QStringLiteral("千葉県北西部"), "55", "\"615efb5d02add671add9043d\"");
    row("01 chiba 2021, kanagawa 5弱", fixture("01-detailscale-chiba-2021-tokyo.json"),
        QStringLiteral("神奈川県"), 3, full, QStringLiteral("千葉県北西部"), "55",
        "\"615efb5d02add671add9043d\"");
    row("01 chiba 2021, osaka 1", fixture("01-detailscale-chiba-2021-tokyo.json"), QStringLiteral("大阪府"),
        1, popup, QStringLiteral("千葉県北西部"), "55", "\"615efb5d02add671add9043d\"");
    // With the fixture's own id stored, the report is skipped entirely.
    row("01 seen already", fixture("01-detailscale-chiba-2021-tokyo.json"), k_tokyo, 3, none, QString(),
        QString(), k_unchanged, "\"615efb5d02add671add9043d\"");
    // Expects a place that is present but empty, distinct from both k_no_place and the
    // unknown-place text.
    row("02 prompt, epicentre not known yet", fixture("02-scaleprompt-chiba-2021-tokyo.json"), k_tokyo, 3,
        full, QString(), "55", "\"615ef9d002add671aad9046a\"");
    // Reports without points still have their id remembered but raise no alert.
    row("03 destination report, no points", fixture("03-destination-sakhalin-2020.json"), k_tokyo, 1, none,
        QString(), QString(), "\"5fc579f202add60b326981f3\"");
    row("04 foreign, no points", fixture("04-foreign-alaska-2020.json"), k_tokyo, 1, none, QString(),
        QString(), "\"5f8e05f402add60b34694906\"");
    row("05 yamanashi, tokyo 3: pop-up", fixture("05-scaleprompt-yamanashi-2021-45.json"), k_tokyo, 3, popup,
        QString(), "50", "\"61a93d7902add671add93b20\"");
    // The same Tokyo reading that gives a pop-up at minimum 3 gives nothing at minimum 4.
    row("05 yamanashi, tokyo 3 below minimum 4", fixture("05-scaleprompt-yamanashi-2021-45.json"), k_tokyo, 4,
        none, QString(), QString(), "\"61a93d7902add671add93b20\"");
    row("05 yamanashi, kanagawa 4", fixture("05-scaleprompt-yamanashi-2021-45.json"),
        QStringLiteral("神奈川県"), 4, popup, QString(), "50", "\"61a93d7902add671add93b20\"");
    row("07 iburi, hokkaido stations by pref", fixture("07-detailscale-iburi-2018-60-with-46.json"),
        QStringLiteral("北海道"), 3, full, QStringLiteral("胆振地方中東部"), "65",
        "\"5b901d2af837cf68164a675f\"");
    row("08 kumamoto 7", fixture("08-scaleprompt-kumamoto-2016-70.json"), QStringLiteral("熊本県"), 3, full,
        QString(), "70", "\"570f976e843b7327f4000000\"");
    row("10 ogasawara, tokyo islands by pref", fixture("10-detailscale-ogasawara-2015-correction.json"),
        k_tokyo, 3, full, QStringLiteral("小笠原諸島西方沖"), "55", "\"5569a90e746b327bb7030000\"");
    row("11 other, no points", fixture("11-other-2020.json"), k_tokyo, 1, none, QString(), QString(),
        "\"5fba537b02add60b2f696cbf\"");
    // Points with an empty pref are matched by their addr, so both Tokushima and Kochi are found.
    row("12 empty pref, tokushima by region",
        fixture("12-scaleanddestination-tokushima-2015-empty-pref.json"), QStringLiteral("徳島県"), 3, full,
        QStringLiteral("徳島県南部"), "55", "\"5514033277777719e7b40300\"");
    row("12 empty pref, kochi by region", fixture("12-scaleanddestination-tokushima-2015-empty-pref.json"),
        QStringLiteral("高知県"), 4, popup, QStringLiteral("徳島県南部"), "55",
        "\"5514033277777719e7b40300\"");
    row("14 nemuro region, hokkaido by pref", fixture("14-scaleprompt-nemuro-2021-hokkaido-region.json"),
        QStringLiteral("北海道"), 3, popup, QString(), "30", "\"00000000000000000000000e\"");
    row("14 nemuro region, tokyo untouched", fixture("14-scaleprompt-nemuro-2021-hokkaido-region.json"),
        k_tokyo, 1, none, QString(), QString(), "\"00000000000000000000000e\"");
    row("15 foreign volcano", fixture("15-foreign-volcano-2023-comment.json"), k_tokyo, 1, none, QString(),
        QString(), "\"00000000000000000000000f\"");
    row("16 kumamoto main shock, 6強", fixture("16-detailscale-kumamoto-2016-unpadded-time-46.json"),
        QStringLiteral("熊本県"), 3, full, QStringLiteral("熊本県熊本地方"), "65",
        "\"571121b0843b731514000003\"");
}

void TestReportEvaluation::decision()
{
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, last_id);
    QFETCH(QString, my_area);
    QFETCH(int, min_intensity);
    QFETCH(QByteArray, remember);
    QFETCH(QString, kind);
    QFETCH(QString, place);
    QFETCH(QString, max_i);

    // AlertArea is built from the prefecture and the minimum, in that order.
    const Decision d = decide(body, json_value(last_id), AlertArea{my_area, min_intensity});

    // The "-" marker requires that nothing was remembered; any other value must be remembered and
    // equal, as JSON, to the parsed expectation.
    if (remember == k_unchanged) {
        QVERIFY(!d.remember);
    } else {
        QVERIFY(d.remember);
        QCOMPARE(*d.remember, json_value(remember));
    }

    if (kind == QLatin1String("none")) {
        // On failure, the unexpected alert's maximum code is printed to show what was raised.
        QVERIFY2(!d.alert, d.alert ? qPrintable(d.alert->max_i.code()) : "");
        return;
    }
    QVERIFY(d.alert);
    QCOMPARE(d.alert->kind, kind == QLatin1String("full") ? AlertKind::Full : AlertKind::Popup);
    // Compares against nullopt for k_no_place, and otherwise against a present string, which may
    // be empty.
    QCOMPARE(d.alert->place, place == k_no_place ? std::optional<QString>() : std::optional<QString>(place));
    QCOMPARE(d.alert->max_i.code(), max_i);
}

void TestReportEvaluation::intensity_label_data()
{
    QTest::addColumn<QString>("raw");
    QTest::addColumn<QString>("label");
    // Only exact table codes become labels; any other text, such as 46, padded or zero-led codes,
    // or a label already, comes back unchanged with no trimming or parsing.
    QTest::newRow("10") << QStringLiteral("10") << QStringLiteral("1");
    QTest::newRow("20") << QStringLiteral("20") << QStringLiteral("2");
    QTest::newRow("30") << QStringLiteral("30") << QStringLiteral("3");
    QTest::newRow("40") << QStringLiteral("40") << QStringLiteral("4");
    QTest::newRow("45") << QStringLiteral("45") << QStringLiteral("4強");
    QTest::newRow("50") << QStringLiteral("50") << QStringLiteral("5弱");
    QTest::newRow("55") << QStringLiteral("55") << QStringLiteral("5強");
    QTest::newRow("60") << QStringLiteral("60") << QStringLiteral("6弱");
    QTest::newRow("65") << QStringLiteral("65") << QStringLiteral("6強");
    QTest::newRow("70") << QStringLiteral("70") << QStringLiteral("7");
    QTest::newRow("46 is not in the table") << QStringLiteral("46") << QStringLiteral("46");
    QTest::newRow("0") << QStringLiteral("0") << QStringLiteral("0");
    QTest::newRow("empty") << QStringLiteral("") << QStringLiteral("");
    QTest::newRow("padded") << QStringLiteral(" 45") << QStringLiteral(" 45");
    QTest::newRow("leading zero") << QStringLiteral("050") << QStringLiteral("050");
    QTest::newRow("a label already") << QStringLiteral("5弱") << QStringLiteral("5弱");
}

void TestReportEvaluation::intensity_label()
{
    QFETCH(QString, raw);
    QFETCH(QString, label);
    QCOMPARE(format_intensity(raw), label);
    // Every label of the program comes from the same table.
    QCOMPARE(Intensity::from_code(raw).label(), label);
}

// Runs the slots without creating any application object.
QTEST_APPLESS_MAIN(TestReportEvaluation)
#include "test_report_evaluation.moc"
