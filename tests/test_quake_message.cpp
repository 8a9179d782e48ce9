/*
 * Tests for reading the quake service's messages: its time strings, single pushed frames, history
 * lists read whole or byte by byte by a reader that stops once it has its limit, the limit named
 * in a history URL, the keys that match one report across socket, catch-up and poll, staleness,
 * the bounded seen-sets and ledger that drop repeats, and the jittered reconnect waits. Each
 * `_data` slot builds rows that QTest feeds to the slot of the same name without the suffix.
 * Fixtures are read from the test data directory; some are loaded as-is and some are altered
 * before use.
 */
#include "quake/history_reader.h"
#include "quake/quake_message.h"
#include "quake/reconnect_backoff.h"
#include "quake/report_evaluation.h"
#include "support/test_data.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>
#include <QTimeZone>

#include <climits>
#include <cmath>

namespace {

// Reads a fixture from the `quake-push/` folder of the test data.
QByteArray push_fixture(const QString &name)
{
    return test_data(QStringLiteral("quake-push/") + name);
}

// Bytes that are not a JSON object give an empty object, since a failed parse yields a null
// document.
QJsonObject object_of(const QByteArray &json)
{
    return QJsonDocument::fromJson(json).object();
}

// Compact form, so the byte counts the history rows work out from these bodies match exactly what
// the reader is fed.
QByteArray json_of(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// A frame in the shape /v2/history serves it: `id` instead of `_id`.
QJsonObject as_history_item(QJsonObject frame)
{
    // `take` removes `_id` and hands back its value, so the item ends up with `id` alone.
    frame.insert(QLatin1String("id"), frame.take(QLatin1String("_id")));
    frame.remove(QLatin1String("expire"));
    return frame;
}

// A fixed +9 h offset rather than a named zone; milliseconds default to zero.
QDateTime jst(int y, int mo, int d, int h, int mi, int s, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), QTimeZone(9 * 3600));
}

}  // namespace

class TestQuakeMessage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void service_times_data();
    void service_times();
    void frames_data();
    void frames();
    void frame_over_the_cap_is_dropped();
    void history_items_oldest_first();
    void history_read_no_further_than_asked_data();
    void history_read_no_further_than_asked();
    void history_limit_of_url_data();
    void history_limit_of_url();
    void report_key_finds_one_report_on_every_road();
    void report_keys_tell_reports_apart();
    void stale_items_data();
    void stale_items();
    void seen_set_is_bounded();
    void ledger_shares_reports_between_roads();
    void reconnect_delays_data();
    void reconnect_delays();
};

void TestQuakeMessage::service_times_data()
{
    QTest::addColumn<QString>("text");
    // An invalid QDateTime in a row means the text must give no time at all.
    QTest::addColumn<QDateTime>("time");  // invalid: none
    QTest::newRow("issue time") << "2023/09/11 00:03:25" << jst(2023, 9, 11, 0, 3, 25);
    // Fractions of up to three digits are read as milliseconds: ".186" gives 186 ms, ".04" gives
    // 40 ms and ".1" gives 100 ms.
    QTest::newRow("receipt time, three digits")
        << "2026/04/06 12:05:20.186" << jst(2026, 4, 6, 12, 5, 20, 186);
    QTest::newRow("two digits") << "2026/04/06 12:04:20.04" << jst(2026, 4, 6, 12, 4, 20, 40);
    QTest::newRow("one digit") << "2023/10/22 04:57:31.1" << jst(2023, 10, 22, 4, 57, 31, 100);
    // An hour written with one digit is accepted, while out-of-range fields, a missing seconds
    // field, four fraction digits, a sign, the ISO form and the v1 shape are all refused.
    QTest::newRow("unpadded hour") << "2016/04/16 1:25:00" << jst(2016, 4, 16, 1, 25, 0);
    QTest::newRow("empty") << "" << QDateTime();
    QTest::newRow("ISO form") << "2023-09-11T00:03:25" << QDateTime();
    QTest::newRow("v1 shape") << "14日17時09分" << QDateTime();
    QTest::newRow("no seconds") << "2023/09/11 00:03" << QDateTime();
    QTest::newRow("25 o'clock") << "2023/09/11 25:00:00" << QDateTime();
    QTest::newRow("february 30") << "2023/02/30 00:00:00" << QDateTime();
    QTest::newRow("four fraction digits") << "2023/09/11 00:03:25.1234" << QDateTime();
    QTest::newRow("sign") << "2023/09/11 -1:03:25" << QDateTime();
}

void TestQuakeMessage::service_times()
{
    QFETCH(QString, text);
    QFETCH(QDateTime, time);
    // QDateTime equality compares instants, so the offset is checked separately below to make sure
    // the result carries +9 h and is not merely the same moment in another zone.
    const std::optional<QDateTime> read = service_time(text);
    QCOMPARE(read.has_value(), time.isValid());
    if (read) {
        QCOMPARE(*read, time);
        QCOMPARE(read->offsetFromUtc(), 9 * 3600);
    }
}

void TestQuakeMessage::frames_data()
{
    QTest::addColumn<QByteArray>("frame");
    // 0 means read_frame must give nothing; otherwise it is the message code that is kept.
    QTest::addColumn<int>("code");  // 0: dropped
    QTest::addColumn<QString>("id");

    // Unaltered fixtures: 551, 552 and 556 are kept, while 554, 561, 9611, a body without a code
    // and an abridged 556 without an id are dropped.
    const auto real = [](const char *row, const char *file, int code, const char *id) {
        QTest::newRow(row) << push_fixture(QLatin1String(file)) << code << QString::fromLatin1(id);
    };
    real("551 prompt report, socket", "551-01-ws-sandbox-scaleprompt.json", 551, "69d322b4e72797fa8af3285a");
    real("551 epicentre report, no points", "551-02-ws-sandbox-destination.json", 551,
         "69d322d2e72797fa8af3285b");
    real("552 warning, jma shape", "552-02-jma-2025-07-30-0940-kamchatka-warning-upgraded.json", 552,
         "68896a0064680b00075a51de");
    real("552 cancelled, areas []", "552-04-jma-2025-07-31-1630-kamchatka-cancelled.json", 552,
         "688b1b9b64680b00075a5408");
    real("552 legacy without heights", "552-08-legacy-2016-11-22-warning-no-heights.json", 552,
         "5d615d7cb94edb2ab8d60a0e");
    real("556 history, scale 45.0", "556-01-history-2022-08-11-soya-serial1.json", 556,
         "62ff70ca30fbd9f45f8c77e2");
    // A cancelled 556 is kept with its areas and earthquake null; the row below drops an
    // uncancelled one whose areas are null.
    real("556 cancelled, areas and earthquake null", "556-04-abridged-2026-10-16-kuril-cancelled.json", 556,
         "6ad19ea2e88ee598246bf3f1");
    real("556 abridged without an id", "556-03-abridged-2026-04-01-ibaraki-serial1.json", 0, "");
    real("554 detection: ignored", "554-history-2020-11-22-eew-detection.json", 0, "");
    real("561 peer report: ignored", "561-ws-2026-08-09-userquake.json", 0, "");
    real("9611 evaluation: ignored", "9611-ws-2026-08-09-evaluation.json", 0, "");
    real("converter body without code", "552-body-converter-2011-style-majorwarning.json", 0, "");

    const QJsonObject report = object_of(push_fixture(QStringLiteral("551-01-ws-sandbox-scaleprompt.json")));
    // Each changed row starts from the same real 551 frame and alters one field, and every one of
    // them must be dropped. Types are held strictly: a code given as text or as a fraction, an
    // `_id` that is a number or empty, an issue that is missing, null or has an unreadable time,
    // containers of the wrong kind, and a point's scale given as text.
    const auto changed = [&report](const char *row, const std::function<void(QJsonObject &)> &change) {
        QJsonObject o = report;
        change(o);
        QTest::newRow(row) << json_of(o) << 0 << QString();
    };
    changed("code as text", [](QJsonObject &o) { o.insert(QLatin1String("code"), QStringLiteral("551")); });
    changed("code 551.5", [](QJsonObject &o) { o.insert(QLatin1String("code"), 551.5); });
    changed("_id a number", [](QJsonObject &o) { o.insert(QLatin1String("_id"), 42); });
    changed("_id empty", [](QJsonObject &o) { o.insert(QLatin1String("_id"), QString()); });
    changed("no issue", [](QJsonObject &o) { o.remove(QLatin1String("issue")); });
    changed("issue null", [](QJsonObject &o) { o.insert(QLatin1String("issue"), QJsonValue::Null); });
    changed("issue time unreadable", [](QJsonObject &o) {
        QJsonObject issue = o.value(QLatin1String("issue")).toObject();
        issue.insert(QLatin1String("time"), QStringLiteral("yesterday"));
        o.insert(QLatin1String("issue"), issue);
    });
    changed("551 earthquake an array",
            [](QJsonObject &o) { o.insert(QLatin1String("earthquake"), QJsonArray()); });
    changed("551 points an object", [](QJsonObject &o) { o.insert(QLatin1String("points"), QJsonObject()); });
    changed("551 a point's scale as text", [](QJsonObject &o) {
        QJsonArray points = o.value(QLatin1String("points")).toArray();
        QJsonObject point = points.at(0).toObject();
        point.insert(QLatin1String("scale"), QStringLiteral("40"));
        points.replace(0, point);
        o.insert(QLatin1String("points"), points);
    });
    changed("551 hypocenter null", [](QJsonObject &o) {
        QJsonObject earthquake = o.value(QLatin1String("earthquake")).toObject();
        earthquake.insert(QLatin1String("hypocenter"), QJsonValue::Null);
        o.insert(QLatin1String("earthquake"), earthquake);
    });
    changed("551 without issue type", [](QJsonObject &o) {
        QJsonObject issue = o.value(QLatin1String("issue")).toObject();
        issue.remove(QLatin1String("type"));
        o.insert(QLatin1String("issue"), issue);
    });
    const QJsonObject warning = object_of(push_fixture(QStringLiteral("556-tokyo-serial1.json")));
    QTest::newRow("556 assembled for Tokyo")
        << json_of(warning) << 556 << QStringLiteral("69cc6e87e88ee598246b0001");
    QJsonObject no_areas = warning;
    no_areas.insert(QLatin1String("areas"), QJsonValue::Null);
    QTest::newRow("556 not cancelled with areas null") << json_of(no_areas) << 0 << QString();
    QJsonObject cancelled_text = warning;
    cancelled_text.insert(QLatin1String("cancelled"), QStringLiteral("no"));
    // `cancelled` must be a JSON bool; the text "no" makes the frame unreadable.
    QTest::newRow("556 cancelled as text") << json_of(cancelled_text) << 0 << QString();
    QJsonObject tsunami_areas =
        object_of(push_fixture(QStringLiteral("552-01-jma-2025-07-30-0837-kamchatka-warning-first.json")));
    tsunami_areas.insert(QLatin1String("areas"), QJsonObject());
    // A 552 with `areas` as an empty array is kept by a row above, but an object there is refused.
    QTest::newRow("552 areas an object") << json_of(tsunami_areas) << 0 << QString();

    // Bodies that are not one JSON object, or are cut short, are all dropped.
    QTest::newRow("not JSON") << QByteArray("<html>502 Bad Gateway</html>") << 0 << QString();
    QTest::newRow("empty") << QByteArray() << 0 << QString();
    QTest::newRow("array") << QByteArray("[{\"code\":551}]") << 0 << QString();
    QTest::newRow("string") << QByteArray("\"551\"") << 0 << QString();
    QTest::newRow("number") << QByteArray("551") << 0 << QString();
    QTest::newRow("null") << QByteArray("null") << 0 << QString();
    QTest::newRow("object, nothing else") << QByteArray("{}") << 0 << QString();
    QTest::newRow("cut short") << push_fixture(QStringLiteral("551-01-ws-sandbox-scaleprompt.json")).left(200)
                               << 0 << QString();
    QByteArray broken = push_fixture(QStringLiteral("551-01-ws-sandbox-scaleprompt.json"));
    // The swap puts bytes that are not valid UTF-8 inside a string; the frame must be refused
    // rather than read with the bad bytes patched.
    broken.replace("気象庁", "\xff\xfe\xfd");
    QTest::newRow("invalid UTF-8 inside a text") << broken << 0 << QString();
}

void TestQuakeMessage::frames()
{
    QFETCH(QByteArray, frame);
    QFETCH(int, code);
    QFETCH(QString, id);
    const std::optional<QuakeMessage> message = read_frame(frame);
    // A dropped frame counts as code 0, so one comparison covers both kept and dropped rows.
    QCOMPARE(message ? message->code : 0, code);
    if (message) {
        QCOMPARE(message->id, id);
        QVERIFY(message->issue_time.isValid());
    }
}

void TestQuakeMessage::frame_over_the_cap_is_dropped()
{
    // A real report with white space after it, which JSON allows, past 4 MiB.
    QByteArray frame = push_fixture(QStringLiteral("551-01-ws-sandbox-scaleprompt.json"));
    QVERIFY(read_frame(frame));
    // The padding brings the frame to exactly k_max_push_frame bytes. A frame of N bytes gets
    // k_max_push_frame − N spaces, and that size is still read, so the cap is inclusive.
    frame += QByteArray(k_max_push_frame - frame.size(), ' ');
    QVERIFY(read_frame(frame));
    frame += ' ';
    // A single byte past the cap drops the frame, even though its JSON is unchanged.
    QVERIFY(!read_frame(frame));
}

void TestQuakeMessage::history_items_oldest_first()
{
    // Items of other codes, a bare number and an id-less abridged 556 are mixed in; only the three
    // 551 items come out.
    QJsonArray items;  // newest first, as served
    items << as_history_item(object_of(push_fixture(QStringLiteral("551-03-ws-sandbox-detailscale.json"))));
    items << object_of(push_fixture(QStringLiteral("561-ws-2026-08-09-userquake.json")));
    items << QJsonValue(42);
    items << as_history_item(object_of(push_fixture(QStringLiteral("551-02-ws-sandbox-destination.json"))));
    items << object_of(push_fixture(QStringLiteral("556-03-abridged-2026-04-01-ibaraki-serial1.json")));
    items << as_history_item(object_of(push_fixture(QStringLiteral("551-01-ws-sandbox-scaleprompt.json"))));
    // The limit of 20 is well above the six items, so none is left unread.
    const std::vector<QuakeMessage> read = read_history(QJsonDocument(items).toJson(), 20);
    QCOMPARE(read.size(), std::size_t(3));
    // Ids ending 5a, 5b, 5c: the served newest-first order comes back reversed.
    QCOMPARE(read[0].id, QStringLiteral("69d322b4e72797fa8af3285a"));
    QCOMPARE(read[1].id, QStringLiteral("69d322d2e72797fa8af3285b"));
    QCOMPARE(read[2].id, QStringLiteral("69d322f0e72797fa8af3285c"));
}

void TestQuakeMessage::history_read_no_further_than_asked_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QStringList>("ids");   // the messages taken, oldest first
    // `wanted` is the 1-based count of the byte on which feed first returns false.
    QTest::addColumn<qsizetype>("wanted");  // bytes read before it wants no more; -1: it would read on
    // Three reports as served, newest first: their ids end in 5c, 5b, 5a.
    const QByteArray c = json_of(
        as_history_item(object_of(push_fixture(QStringLiteral("551-03-ws-sandbox-detailscale.json")))));
    const QByteArray b = json_of(
        as_history_item(object_of(push_fixture(QStringLiteral("551-02-ws-sandbox-destination.json")))));
    const QByteArray a = json_of(
        as_history_item(object_of(push_fixture(QStringLiteral("551-01-ws-sandbox-scaleprompt.json")))));
    const QString id_a = QStringLiteral("69d322b4e72797fa8af3285a");
    const QString id_b = QStringLiteral("69d322d2e72797fa8af3285b");
    const QString id_c = QStringLiteral("69d322f0e72797fa8af3285c");
    const auto row = [](const char *name, const QByteArray &body, int limit, const QStringList &ids,
                        qsizetype wanted) { QTest::newRow(name) << body << limit << ids << wanted; };

    const QByteArray all = "[" + c + "," + b + "," + a + "]";
    // The list holds fewer items than the limit, so the reader wants no more only at the list's
    // closing `]`, the last byte.
    row("fewer than asked", all, 20, {id_a, id_b, id_c}, all.size());
    // With the limit met by the third item, the reader stops on that item's closing brace, one
    // byte before the list's `]`.
    row("as many as asked", all, 3, {id_a, id_b, id_c}, all.size() - 1);
    // With a limit of 2, the reader stops on b's last byte: 1 for `[`, c, 1 for the comma, then b.
    // The result is b, c, oldest first.
    row("more than asked: the oldest is never read", all, 2, {id_b, id_c}, 1 + c.size() + 1 + b.size());
    row("more than asked: nothing after them is read, not even broken JSON",
        "[" + c + "," + b + ",{\"oops" + QByteArray(1000, '{'), 2, {id_b, id_c}, 1 + c.size() + 1 + b.size());
    QJsonArray pretty{object_of(c), object_of(b)};
    row("indented, as a person would write it", QJsonDocument(pretty).toJson(QJsonDocument::Indented), 20,
        {id_b, id_c}, QJsonDocument(pretty).toJson(QJsonDocument::Indented).trimmed().size());
    // Useless items count toward the limit. The reader stops on byte 15, the comma after `null`: a
    // bare literal is known to end only at the byte that follows it. Nothing usable was reached,
    // so no messages are taken.
    row("items of no use count toward the limit", "[42 , \"x\",null," + c + "]", 3, {}, 15);
    QJsonObject tricky = object_of(c);
    // Brackets, quotes, an escaped backslash and multibyte text inside a string must not be
    // counted as structure, even when fed a byte at a time.
    tricky.insert(QLatin1String("note"), QStringLiteral("]}\"[{\\ 東京 , ]"));
    const QByteArray tricky_body = "[" + json_of(tricky) + "," + b + "]";
    row("texts holding brackets, quotes and escapes", tricky_body, 1, {id_c},
        tricky_body.size() - b.size() - 2);
    // A string of k_max_item bytes plus its two quotes goes over the item cap. It is skipped but
    // still counted, so the limit of 2 is met on c's last byte.
    const QByteArray too_long = "[\"" + QByteArray(HistoryReader::k_max_item, 'x') + "\"," + c + "]";
    row("an item over the size cap is passed over, and counted", too_long, 2, {id_c}, too_long.size() - 1);
    // The list is never finished, so feed keeps asking for more, and take yields nothing even
    // though c and b were complete.
    row("cut short before the limit", "[" + c + "," + b, 20, {}, -1);
    row("an empty list", "[]", 20, {}, 2);
    row("not an array", "{\"code\":551}", 20, {}, 1);
    row("not JSON", "not json", 20, {}, 1);
    // A trailing comma makes the whole list yield nothing; the reader gives up on the `]` that
    // follows the comma.
    row("a comma before the end", "[" + c + ",]", 20, {}, c.size() + 3);
    // The reader gives up on byte 8, the `}` where a value is missing, and the good item after it
    // is never taken.
    row("an item that is not JSON", "[{\"id\":}," + c + "]", 20, {}, 8);
    // One outer `[` for the list wraps an item 100,000 levels deep. The reader gives up on the
    // item's last bracket, just before the list's own, and takes nothing from it.
    const QByteArray deep = "[" + QByteArray(100'000, '[') + QByteArray(100'000, ']') + "]";
    row("an item nested 100,000 deep", deep, 20, {}, deep.size() - 1);
}

void TestQuakeMessage::history_read_no_further_than_asked()
{
    QFETCH(QByteArray, body);
    QFETCH(int, limit);
    QFETCH(QStringList, ids);
    QFETCH(qsizetype, wanted);
    const auto ids_of = [](const std::vector<QuakeMessage> &messages) {
        QStringList out;
        for (const QuakeMessage &m : messages)
            out << m.id;
        return out;
    };
    // The one-shot read of the whole body must agree with the streaming read below.
    QCOMPARE(ids_of(read_history(body, limit)), ids);
    // Byte by byte as it might arrive: the same messages, and not a byte more read than needed.
    HistoryReader reader(limit);
    qsizetype read = 0;
    // feed returns false once it wants no more input; the loop stops there without counting that
    // byte.
    while (read < body.size() && reader.feed(QByteArrayView(body).sliced(read, 1)))
        ++read;
    // Turns the count of accepted bytes into the 1-based position of the refusing byte, or −1 if
    // every byte was accepted.
    QCOMPARE(read < body.size() ? read + 1 : qsizetype(-1), wanted);
    QCOMPARE(ids_of(reader.take()), ids);
}

void TestQuakeMessage::history_limit_of_url_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<int>("limit");
    const QString base = QStringLiteral("https://api.p2pquake.net/v2/history?codes=551&codes=552");
    QTest::newRow("the program's own") << base + "&codes=556&limit=20" << 20;
    // A missing or non-numeric limit gives 10, and other values are clamped into 1 to 100.
    QTest::newRow("none: the service's default") << base << 10;
    QTest::newRow("below the service's range") << base + "&limit=0" << 1;
    QTest::newRow("above the service's range") << base + "&limit=5000" << 100;
    QTest::newRow("not a number") << base + "&limit=all" << 10;
}

void TestQuakeMessage::history_limit_of_url()
{
    QFETCH(QString, url);
    QFETCH(int, limit);
    QCOMPARE(history_limit(QUrl(url)), limit);
}

void TestQuakeMessage::report_key_finds_one_report_on_every_road()
{
    // The socket's frame, the catch-up's item and the poll's record of one report.
    const QJsonObject frame = object_of(push_fixture(QStringLiteral("551-tokyo-5plus-ws.json")));
    // The polled record of the same report comes from a different source file, and its id differs
    // from the frame's.
    const QJsonObject polled =
        QJsonDocument::fromJson(test_data(QStringLiteral("quake/tokyo-5plus-jma.json")))
            .array()
            .at(0)
            .toObject();
    // The ids differ, so the key that matches the three copies cannot be built from the id.
    QVERIFY(frame.value(QLatin1String("_id")) != polled.value(QLatin1String("id")));
    const std::optional<QuakeMessage> pushed = read_message(frame);
    // The socket shape (`_id`) and the history shape (`id`) must read to the same id.
    const std::optional<QuakeMessage> caught_up = read_message(as_history_item(frame));
    QVERIFY(pushed && caught_up);
    QCOMPARE(pushed->id, caught_up->id);
    const std::optional<QString> key = message_key(*pushed);
    QVERIFY(key);
    QCOMPARE(message_key(*caught_up), key);
    QCOMPARE(quake_report_key(polled), key);

    // Older records write an hour without its leading zero; the key does not care.
    QJsonObject unpadded = polled;
    QJsonObject earthquake = unpadded.value(QLatin1String("earthquake")).toObject();
    // The same time as the fixture's, but with the hour's leading zero dropped.
    earthquake.insert(QLatin1String("time"), QStringLiteral("2021/10/7 22:41:00"));
    unpadded.insert(QLatin1String("earthquake"), earthquake);
    QCOMPARE(quake_report_key(unpadded), key);

    // An empty record gives no key.
    QVERIFY(!quake_report_key(QJsonObject()));
}

void TestQuakeMessage::report_keys_tell_reports_apart()
{
    // Every real report at hand, of every road: no two share a key.
    QHash<QString, QString> seen;
    // A failed check inside the lambda returns from the lambda only; the loop runs on, but the
    // test is still marked failed.
    const auto add = [&seen](const QJsonObject &report, const QString &file) {
        const std::optional<QString> key = quake_report_key(report);
        QVERIFY2(key, qPrintable(file));
        QVERIFY2(!seen.contains(*key), qPrintable(file + QStringLiteral(" = ") + seen.value(*key)));
        seen.insert(*key, file);
    };
    const QDir polled(QStringLiteral(LUMAROO_TEST_DATA "/quake"));
    // Only polled fixtures whose names start with a digit are taken.
    for (const QString &file : polled.entryList({QStringLiteral("[0-9]*.json")})) {
        const QJsonObject report =
            QJsonDocument::fromJson(test_data(QStringLiteral("quake/") + file)).array().at(0).toObject();
        add(report, file);
    }
    for (const char *file : {"551-01-ws-sandbox-scaleprompt.json", "551-02-ws-sandbox-destination.json",
                             "551-03-ws-sandbox-detailscale.json"})
        add(object_of(push_fixture(QLatin1String(file))), QLatin1String(file));
    // Sixteen fixtures in all, each with its own key, so adding a fixture changes this count.
    QCOMPARE(seen.size(), 16);

    // Early warnings: a cancellation repeats the serial of the warning it cancels.
    const std::optional<QuakeMessage> serial2 =
        read_frame(push_fixture(QStringLiteral("556-tokyo-serial2.json")));
    const std::optional<QuakeMessage> cancelled =
        read_frame(push_fixture(QStringLiteral("556-tokyo-cancelled.json")));
    QVERIFY(serial2 && cancelled);
    // The cancellation shares the warning's serial, yet the two keys must differ, so the serial
    // alone cannot be the key.
    QVERIFY(message_key(*serial2) != message_key(*cancelled));
}

void TestQuakeMessage::stale_items_data()
{
    QTest::addColumn<int>("age_s");
    QTest::addColumn<bool>("stale");
    QTest::newRow("just issued") << 1 << false;
    // The boundary is inclusive: 600 s old is still fresh and 601 s is stale. A negative age, from
    // a source clock a little ahead of ours, is fresh.
    QTest::newRow("ten minutes") << 600 << false;
    QTest::newRow("ten minutes and a second") << 601 << true;
    QTest::newRow("days later") << 8 * 86'400 << true;
    QTest::newRow("from a clock a little ahead") << -30 << false;
}

void TestQuakeMessage::stale_items()
{
    QFETCH(int, age_s);
    QFETCH(bool, stale);
    const QDateTime issued = jst(2026, 4, 1, 10, 6, 39);
    // `now` is local time, whatever the machine's zone: the instants compare.
    QCOMPARE(is_stale(issued, issued.addSecs(age_s).toLocalTime()), stale);
    // The same instant given in UTC must give the same answer.
    QCOMPARE(is_stale(issued, issued.addSecs(age_s).toUTC()), stale);
}

void TestQuakeMessage::seen_set_is_bounded()
{
    // insert returns true only for a key not held. At capacity, the oldest key is dropped to make
    // room, first in, first out.
    SeenSet seen(3);
    QVERIFY(seen.insert(QStringLiteral("a")));
    QVERIFY(!seen.insert(QStringLiteral("a")));
    QVERIFY(seen.insert(QStringLiteral("b")));
    QVERIFY(seen.insert(QStringLiteral("c")));
    // The set now holds b, c and d.
    QVERIFY(seen.insert(QStringLiteral("d")));  // forgets "a", the oldest
    QCOMPARE(seen.size(), std::size_t(3));
    QVERIFY(!seen.contains(QStringLiteral("a")));
    QVERIFY(seen.contains(QStringLiteral("b")));
    // A dropped key counts as new again, and inserting it would now push out b.
    QVERIFY(seen.insert(QStringLiteral("a")));

    SeenSet many(MessageLedger::k_capacity);
    // 10,000 keys overflow the capacity, so the set keeps the newest: "9999" is held and "0" is
    // gone.
    for (int i = 0; i < 10'000; ++i)
        many.insert(QString::number(i));
    QCOMPARE(many.size(), MessageLedger::k_capacity);
    QVERIFY(many.contains(QStringLiteral("9999")));
    QVERIFY(!many.contains(QStringLiteral("0")));
}

void TestQuakeMessage::ledger_shares_reports_between_roads()
{
    MessageLedger ledger;
    // Message ids are dropped on repeat.
    QVERIFY(ledger.first_message(QStringLiteral("id1")));
    QVERIFY(!ledger.first_message(QStringLiteral("id1")));

    // Pushed first: the poll's copy does nothing, nor does the catch-up's.
    QVERIFY(ledger.first_push_report(QStringLiteral("pushed")));
    QVERIFY(!ledger.first_polled_report(QStringLiteral("pushed")));
    QVERIFY(!ledger.first_push_report(QStringLiteral("pushed")));
    // Polled first (the socket was down): push does nothing; the poll keeps its
    // own rule of evaluating every new id.
    QVERIFY(ledger.first_polled_report(QStringLiteral("polled")));
    // The poll says yes to its own key again; only the push road is shut out by it.
    QVERIFY(ledger.first_polled_report(QStringLiteral("polled")));
    QVERIFY(!ledger.first_push_report(QStringLiteral("polled")));

    for (int i = 0; i < 5'000; ++i) {
        ledger.first_message(QStringLiteral("m%1").arg(i));
        ledger.first_push_report(QStringLiteral("p%1").arg(i));
        ledger.first_polled_report(QStringLiteral("q%1").arg(i));
    }
    // Message ids settle at k_capacity, while report keys settle at twice that, the push and poll
    // keys together.
    QCOMPARE(ledger.message_count(), MessageLedger::k_capacity);
    QCOMPARE(ledger.report_count(), 2 * MessageLedger::k_capacity);
}

void TestQuakeMessage::reconnect_delays_data()
{
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("shortest");
    QTest::addColumn<int>("longest");
    // Steps count from 0, and the base wait doubles from 1 s. Jitter raises the wait by up to a
    // quarter: step 0 gives 1,000 to 1,250 ms and step 5 gives 32,000 to 40,000 ms.
    QTest::newRow("first: 1 s") << 0 << 1'000 << 1'250;
    QTest::newRow("second: 2 s") << 1 << 2'000 << 2'500;
    QTest::newRow("sixth: 32 s") << 5 << 32'000 << 40'000;
    // From step 6 on, where doubling would give 64 s, the wait stays within 48,000 to 60,000 ms.
    QTest::newRow("seventh: the cap") << 6 << 48'000 << 60'000;
    QTest::newRow("thirtieth: still the cap") << 29 << 48'000 << 60'000;
}

void TestQuakeMessage::reconnect_delays()
{
    QFETCH(int, step);
    QFETCH(int, shortest);
    QFETCH(int, longest);
    const PushTimings timings;
    int low = INT_MAX;
    int high = 0;
    // Jitter values span 0 to 1 with both ends included, and every wait must fall inside the row's
    // bounds.
    for (double jitter : {0.0, 0.25, 0.5, 0.999, 1.0}) {
        const int d = reconnect_delay_ms(step, jitter, timings);
        low = std::min(low, d);
        high = std::max(high, d);
        QVERIFY2(d >= shortest && d <= longest, qPrintable(QString::number(d)));
    }
    // The jitter really spreads the waits.
    QVERIFY(high > low);
    // A NaN jitter must give the same wait as a jitter of 0.
    QCOMPARE(reconnect_delay_ms(step, std::nan(""), timings), reconnect_delay_ms(step, 0.0, timings));
}

// Runs without a GUI; none of these tests needs widgets.
QTEST_GUILESS_MAIN(TestQuakeMessage)
#include "test_quake_message.moc"
