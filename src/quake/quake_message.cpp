/*
 * Turns the earthquake service's JSON objects, whether a socket frame, a catch-up item or the
 * poll's newest report, into QuakeMessage values, and records which ones were already handled.
 * read_frame parses the bytes and hands the object to read_message, which checks the code, the id,
 * the issue time and the shape that code needs; polled_message wraps a polled report without those
 * checks. quake_report_key and message_key build texts that name one JMA report on any road.
 * MessageLedger keeps ids and keys in bounded SeenSets so each is acted on once, and service_time
 * reads the service's JST times for all of them.
 */
#include "quake/quake_message.h"

#include "quake/report_evaluation.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QJsonValue>
#include <QTimeZone>

#include <algorithm>
#include <cmath>

namespace {

// Japan keeps no daylight saving time: JST is UTC+9 all year.
constexpr int k_jst_offset_s = 9 * 3600;

// 1 to `max_digits` ASCII digits; -1 otherwise.
int small_number(QStringView digits, int max_digits)
{
    // Empty text, or more digits than allowed, is refused before any arithmetic; with the callers'
    // limits of at most four digits the value never passes 9999.
    if (digits.isEmpty() || digits.size() > max_digits)
        return -1;
    int value = 0;
    for (QChar c : digits) {
        if (c < u'0' || c > u'9')
            return -1;
        // Each digit shifts the value one decimal place: "2024" goes 2, 20, 202, 2024.
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

// A missing member and a member of another kind both read as an empty QString; has_text tells them
// apart where that matters.
QString text_member(const QJsonObject &object, const char *name)
{
    const QJsonValue v = object.value(QLatin1String(name));
    return v.isString() ? v.toString() : QString();
}

bool has_text(const QJsonObject &object, const char *name)
{
    return object.value(QLatin1String(name)).isString();
}

// A service time as a key part: the same instant gives the same text however
// the service padded it ("1:25:00" and "01:25:00"); any other text stays as is.
QString time_key(const QString &text)
{
    // Parsing and printing again makes "2024/01/01 1:25:00" and "2024/01/01 01:25:00" the same ISO
    // text, while text service_time refuses is kept verbatim, so keys still differ by content.
    const std::optional<QDateTime> t = service_time(text);
    return t ? t->toString(Qt::ISODate) : text;
}

bool is_early_warning_shape(const QJsonObject &object, const QJsonObject &issue)
{
    // message_key builds a warning's key from eventId and serial, so both must be of a kind it can
    // print.
    if (!has_text(issue, "eventId"))
        return false;
    const QJsonValue serial = issue.value(QLatin1String("serial"));
    if (!serial.isString() && !serial.isDouble())
        return false;
    const QJsonValue cancelled = object.value(QLatin1String("cancelled"));
    // An absent `cancelled` is allowed, but one of any kind other than boolean is not.
    if (!cancelled.isUndefined() && !cancelled.isBool())
        return false;
    // A cancellation carries null for both.
    if (cancelled.toBool())
        return true;
    // A warning that is not cancelled must also carry an earthquake object and an areas array.
    return object.value(QLatin1String("earthquake")).isObject() &&
           object.value(QLatin1String("areas")).isArray();
}

bool is_tsunami_shape(const QJsonObject &object)
{
    const QJsonValue cancelled = object.value(QLatin1String("cancelled"));
    if (!cancelled.isUndefined() && !cancelled.isBool())
        return false;
    const QJsonValue areas = object.value(QLatin1String("areas"));
    // A cancelled forecast may have `areas` missing or null; otherwise it must be an array.
    return areas.isArray() || ((areas.isUndefined() || areas.isNull()) && cancelled.toBool());
}

bool is_quake_report_shape(const QJsonObject &object, const QJsonObject &issue)
{
    const QJsonValue earthquake = object.value(QLatin1String("earthquake"));
    // These are the members quake_report_key needs (issue.time is checked by read_message), so
    // every 551 taken here yields a key.
    if (!has_text(issue, "type") || !earthquake.isObject() || !has_text(earthquake.toObject(), "time"))
        return false;
    // Read for a prefecture that every address contains, every point and
    // member the evaluation reads must have its kind: a report it would fail
    // on is refused here, before it counts as seen.
    return summarize_report(object, QString()).has_value();
}

}  // namespace

std::optional<QDateTime> service_time(const QString &text)
{
    const QStringView t(text);
    // The text is split at its first space: a date of three '/' parts, then a clock of three ':'
    // parts with an optional fraction after '.'.
    const qsizetype space = t.indexOf(u' ');
    if (space < 0)
        return std::nullopt;
    const QList<QStringView> date = t.left(space).split(u'/');
    QStringView clock = t.mid(space + 1);
    int millis = 0;
    if (const qsizetype dot = clock.indexOf(u'.'); dot >= 0) {
        const QStringView fraction = clock.mid(dot + 1);
        const int digits = small_number(fraction, 3);
        if (digits < 0)
            return std::nullopt;
        // The fraction is scaled to milliseconds by its digit count: ".5" gives 500, ".25" gives
        // 250, ".125" gives 125.
        millis = digits * (fraction.size() == 1 ? 100 : fraction.size() == 2 ? 10 : 1);
        clock = clock.left(dot);
    }
    const QList<QStringView> hms = clock.split(u':');
    if (date.size() != 3 || hms.size() != 3)
        return std::nullopt;
    // A bad month, day or clock part becomes -1 from small_number, which QDate and QTime reject
    // just as they reject 2024/02/30 or 24:00:00.
    const QDate day(small_number(date[0], 4), small_number(date[1], 2), small_number(date[2], 2));
    const QTime time(small_number(hms[0], 2), small_number(hms[1], 2), small_number(hms[2], 2), millis);
    if (!day.isValid() || !time.isValid())
        return std::nullopt;
    // A fixed offset of +9 hours, not a named zone, since JST never changes.
    return QDateTime(day, time, QTimeZone(k_jst_offset_s));
}

std::optional<QuakeMessage> read_message(const QJsonObject &object)
{
    const QJsonValue code = object.value(QLatin1String("code"));
    // The code must be a JSON number and one of the three taken; every other code ends here.
    if (!code.isDouble())
        return std::nullopt;
    const double c = code.toDouble();
    if (c != k_code_quake_report && c != k_code_tsunami && c != k_code_early_warning)
        return std::nullopt;

    // The socket's frames carry `_id`, the catch-up's items `id`: one value.
    QJsonValue id = object.value(QLatin1String("_id"));
    // `_id` wins when both are present; `id` is read only when `_id` is absent.
    if (id.isUndefined())
        id = object.value(QLatin1String("id"));
    // first_message keys on this text, so an id that is not text, or is empty, is refused.
    if (!id.isString() || id.toString().isEmpty())
        return std::nullopt;

    const QJsonValue issue_value = object.value(QLatin1String("issue"));
    if (!issue_value.isObject())
        return std::nullopt;
    const QJsonObject issue = issue_value.toObject();
    // A missing or non-text issue.time reads as an empty text, which service_time refuses, so the
    // message is dropped.
    const std::optional<QDateTime> issue_time = service_time(text_member(issue, "time"));
    if (!issue_time)
        return std::nullopt;

    QuakeMessage message;
    message.code = static_cast<int>(c);
    // The code is already limited to three values, so only 556 reaches the default branch.
    switch (message.code) {
    case k_code_quake_report:
        if (!is_quake_report_shape(object, issue))
            return std::nullopt;
        break;
    case k_code_tsunami:
        if (!is_tsunami_shape(object))
            return std::nullopt;
        break;
    default:
        if (!is_early_warning_shape(object, issue))
            return std::nullopt;
        break;
    }
    message.id = id.toString();
    message.issue_time = *issue_time;
    message.body = object;
    return message;
}

std::optional<QuakeMessage> read_frame(const QByteArray &utf8)
{
    // Size is checked before parsing, so an oversize frame never reaches the JSON parser.
    if (utf8.size() > k_max_push_frame)
        return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(utf8, &error);
    // A parse error, or a top-level array or scalar, yields nothing.
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    return read_message(doc.object());
}

QuakeMessage polled_message(const QJsonObject &report, const QJsonValue &id)
{
    QuakeMessage message;
    message.code = k_code_quake_report;
    // The id may be of any JSON kind, so it is written as a one-element compact array: the text
    // "abc" becomes ["abc"] and the number 5 becomes [5], keeping ids of different kinds apart.
    message.id = QString::fromUtf8(QJsonDocument(QJsonArray{id}).toJson(QJsonDocument::Compact));
    // A missing or unreadable issue time leaves issue_time a default, invalid QDateTime.
    if (const std::optional<QDateTime> issued = service_time(
            report.value(QLatin1String("issue")).toObject().value(QLatin1String("time")).toString()))
        message.issue_time = *issued;
    message.body = report;
    message.road = Road::Poll;
    return message;
}

std::optional<QString> quake_report_key(const QJsonObject &report)
{
    const QJsonObject issue = report.value(QLatin1String("issue")).toObject();
    const QJsonObject earthquake = report.value(QLatin1String("earthquake")).toObject();
    // All three members must be text; the key reads "551|type|issue time|origin time", with both
    // times passed through time_key.
    if (!has_text(issue, "type") || !has_text(issue, "time") || !has_text(earthquake, "time"))
        return std::nullopt;
    return QStringLiteral("551|%1|%2|%3")
        .arg(text_member(issue, "type"), time_key(text_member(issue, "time")),
             time_key(text_member(earthquake, "time")));
}

std::optional<QString> message_key(const QuakeMessage &message)
{
    const QJsonObject issue = message.body.value(QLatin1String("issue")).toObject();
    // A missing or non-boolean `cancelled` reads as false and keys as "issued".
    const QString cancelled = message.body.value(QLatin1String("cancelled")).toBool()
                                  ? QStringLiteral("cancelled")
                                  : QStringLiteral("issued");
    // Messages made by read_message always have a valid issue_time here, so equal instants key
    // alike whatever their padding.
    const QString issued = message.issue_time.toString(Qt::ISODate);
    switch (message.code) {
    case k_code_quake_report:
        return quake_report_key(message.body);
    case k_code_tsunami:
        return QStringLiteral("552|%1|%2|%3").arg(text_member(issue, "type"), issued, cancelled);
    case k_code_early_warning: {
        const QJsonValue serial = issue.value(QLatin1String("serial"));
        const QString serial_text =
            serial.isString() ? serial.toString() : QString::number(serial.toDouble(), 'g', 17);
        return QStringLiteral("556|%1|%2|%3|%4")
            .arg(text_member(issue, "eventId"), serial_text, issued, cancelled);
    }
    default:
        // Messages of any other code have no key.
        return std::nullopt;
    }
}

bool is_stale(const QDateTime &issue_time, const QDateTime &now)
{
    // Stale only beyond k_stale_after_s: exactly ten minutes is still fresh, a future issue time
    // gives a negative gap, and an invalid one makes secsTo return 0, so neither is stale.
    return issue_time.secsTo(now) > k_stale_after_s;
}

bool SeenSet::insert(const QString &text)
{
    // A text already present returns false and keeps its place: the order is that of first
    // insertion, not of last use.
    if (set_.contains(text))
        return false;
    // With capacity zero nothing is remembered, so every insert returns true.
    if (capacity_ == 0)
        return true;
    // When full, the oldest entry leaves both the set and the deque before the new one enters, so
    // the two always hold the same texts; with 512, the 513th new text pushes out the first.
    if (order_.size() >= capacity_) {
        set_.remove(order_.front());
        order_.pop_front();
    }
    set_.insert(text);
    order_.push_back(text);
    return true;
}

bool MessageLedger::first_message(const QString &id)
{
    return messages_.insert(id);
}

bool MessageLedger::first_push_report(const QString &key)
{
    // A key the poll already evaluated is refused without being recorded in pushed_.
    if (polled_.contains(key))
        return false;
    return pushed_.insert(key);
}

bool MessageLedger::first_polled_report(const QString &key)
{
    if (pushed_.contains(key))
        return false;
    // The result of insert is ignored, so a repeated polled key returns true again; only a key a
    // push road recorded refuses it.
    polled_.insert(key);
    return true;
}

std::size_t MessageLedger::message_count() const
{
    return messages_.size();
}

std::size_t MessageLedger::report_count() const
{
    // The sum of both sets' sizes, so at most twice k_capacity.
    return pushed_.size() + polled_.size();
}
