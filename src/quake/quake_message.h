#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QSet>
#include <QString>

#include <deque>
#include <optional>
#include <vector>

// Messages of the earthquake service, whichever of its three roads brings
// them: the WebSocket (/v2/ws), one JSON object per text frame; the catch-up
// list (/v2/history), a JSON array of the same objects, newest first; and the
// poll (/v2/jma/quake), whose newest report is all that is read of it. The
// first two carry the stored record's ObjectId, the socket as `_id` and the
// list as `id`; the poll's list serves the same earthquake reports from
// another collection under a different `id`.

// The codes taken: an earthquake report (551), a tsunami forecast (552) and an
// earthquake early warning (556). The others (554, 555, 561, 9611) are the
// service's own peer network's chatter and are ignored.
inline constexpr int k_code_quake_report = 551;
inline constexpr int k_code_tsunami = 552;
inline constexpr int k_code_early_warning = 556;

// A frame larger than this is not one the service sends (a report with every
// station of a great earthquake is a few hundred kilobytes).
inline constexpr qsizetype k_max_push_frame = 4 * 1024 * 1024;

// The road a message came by.
enum class Road { Socket, CatchUp, Poll };

struct QuakeMessage {
    int code = 0;
    QString id;            // `_id` or `id`
    QDateTime issue_time;  // `issue.time`: when JMA issued it (not `time`, the service's receipt); invalid
                           // when a polled report gives none
    QJsonObject body;
    Road road = Road::Socket;
};

// The service writes times in JST without an offset: "2024/01/01 16:10:09",
// `time` with up to three fraction digits. Nothing for any other text.
std::optional<QDateTime> service_time(const QString &text);

// One object from either road, when it is one of the three codes and has the
// members every later step relies on: `_id`/`id` a text, `code` a number,
// `issue.time` a service time; a 551 with `issue.type`, `earthquake.time` and
// every member the report's evaluation reads of the kind it needs; a 556 with
// `issue.eventId` and, unless cancelled, `earthquake` and `areas`; a 552 with
// `areas` unless cancelled.
// Nothing for another code or another shape.
std::optional<QuakeMessage> read_message(const QJsonObject &object);

// One text frame's bytes (UTF-8). Nothing when larger than k_max_push_frame,
// not a JSON object, or not a message read_message takes.
std::optional<QuakeMessage> read_frame(const QByteArray &utf8);

// The poll's newest report as a message: the poll's own `id`, whatever its
// kind, written as JSON text; its issue time when it gives one. Every other
// member is the evaluation's to judge.
QuakeMessage polled_message(const QJsonObject &report, const QJsonValue &id);

// What tells one JMA report from another whichever road brought it, since the
// ids differ between /v2/jma/quake and the push roads: for an earthquake report
// its `issue.type`, `issue.time` and `earthquake.time` (a prompt report, the
// epicentre report and the detailed report of one quake differ in type and
// issue time). Nothing when a member is missing or not a text.
std::optional<QString> quake_report_key(const QJsonObject &report);
// The same for any message taken: a tsunami forecast by issue type, time and
// cancellation, an early warning by event, serial, issue time and cancellation
// (a cancellation may repeat the serial of the warning it cancels).
std::optional<QString> message_key(const QuakeMessage &message);

// Items that the push roads bring late (a catch-up after hours offline, records
// the service registered again days after the event) never alert: JMA issued
// them more than this long before `now`.
inline constexpr qint64 k_stale_after_s = 10 * 60;
bool is_stale(const QDateTime &issue_time, const QDateTime &now);

// Texts seen lately, at most `capacity` of them: the oldest is forgotten first.
// Not thread-safe.
class SeenSet {
public:
    explicit SeenSet(std::size_t capacity) : capacity_(capacity) {}

    // True when `text` was not in the set; it is then the newest entry.
    bool insert(const QString &text);
    bool contains(const QString &text) const { return set_.contains(text); }
    std::size_t size() const { return order_.size(); }
    std::size_t capacity() const { return capacity_; }

private:
    std::size_t capacity_;
    QSet<QString> set_;
    std::deque<QString> order_;
};

// What the roads have already brought: message ids of the socket and the
// catch-up, and the report keys each road evaluated. Each set keeps the newest
// few hundred entries, far more than the service publishes in the time a
// message can come back. Not thread-safe.
//
// A report evaluated by one road does nothing when the other brings it. The
// poll alone keeps its own rule: a new id is evaluated even if its report
// reads the same as the last (it only ever looks at the newest report).
class MessageLedger {
public:
    static constexpr std::size_t k_capacity = 512;

    // True the first time a message id is offered.
    bool first_message(const QString &id);
    // The push roads: true when no road has evaluated the report; the caller
    // evaluates it now.
    bool first_push_report(const QString &key);
    // The poll: true unless a push road evaluated the report.
    bool first_polled_report(const QString &key);

    std::size_t message_count() const;
    std::size_t report_count() const;  // keys of both roads

private:
    SeenSet messages_{k_capacity};
    SeenSet pushed_{k_capacity};
    SeenSet polled_{k_capacity};
};
