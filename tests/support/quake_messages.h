#pragma once

#include "quake/quake_message.h"
#include "support/test_data.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

// Earthquake service messages for tests, made from the real records in
// tests/data and changed as a test needs: "file#change=value#…".
namespace messages {

inline const QString k_format = QStringLiteral("yyyy/MM/dd HH:mm:ss");

inline QDateTime jst(const QString &text)
{
    return *service_time(text);
}

inline QString jst_text(const QDateTime &t)
{
    return t.toTimeZone(QTimeZone(9 * 3600)).toString(k_format);
}

// A record from tests/data: quake-push/ holds frames, quake/ the poll's
// bodies (an array of one report).
inline QJsonObject record(const QString &file)
{
    const QString folder =
        file.startsWith(QLatin1String("55")) ? QStringLiteral("quake-push/") : QStringLiteral("quake/");
    const QJsonDocument doc = QJsonDocument::fromJson(test_data(folder + file));
    return doc.isArray() ? doc.array().at(0).toObject() : doc.object();
}

inline QJsonObject member(const QJsonObject &o, const char *name)
{
    return o.value(QLatin1String(name)).toObject();
}

inline void set_member(QJsonObject &o, const char *name, const char *inner, const QJsonValue &value)
{
    QJsonObject m = member(o, name);
    m.insert(QLatin1String(inner), value);
    o.insert(QLatin1String(name), m);
}

// A record changed as a step says: "file#change=value#…". Every change makes
// a message of its own, with an id of its own.
//   all:  issued=T (issue.time)
//   551:  time=T (earthquake.time), epicentre=X, at=LAT,LON (the epicentre's
//         place), pref=X (a point of that prefecture put ahead of the
//         record's own, copied from its first), scale=N (the first point's
//         scale, and the report's maximum), max=N (the report's maximum alone),
//         alone (the first point is the report's only one)
//   556:  event=X, serial=N, scale=F-T (every area), place=X, arrival=+Ns
//         (every arrival, counted from the issue), cancelled
//   552:  grade=G (every area)
inline QJsonObject changed(const QString &recipe)
{
    const QStringList parts = recipe.split(u'#');
    QJsonObject body = record(parts[0]);
    bool own_point = false;
    for (const QString &change : parts.mid(1)) {
        const QString name = change.section(u'=', 0, 0);
        const QString value = change.section(u'=', 1);
        if (name == QLatin1String("issued")) {
            set_member(body, "issue", "time", value);
        } else if (name == QLatin1String("time")) {
            set_member(body, "earthquake", "time", value);
        } else if (name == QLatin1String("epicentre")) {
            QJsonObject earthquake = member(body, "earthquake");
            set_member(earthquake, "hypocenter", "name", value);
            body.insert(QLatin1String("earthquake"), earthquake);
        } else if (name == QLatin1String("alone")) {
            const QJsonArray points = body.value(QLatin1String("points")).toArray();
            body.insert(QLatin1String("points"), QJsonArray{points.at(0)});
        } else if (name == QLatin1String("max")) {
            set_member(body, "earthquake", "maxScale", value.toInt());
        } else if (name == QLatin1String("at")) {
            QJsonObject earthquake = member(body, "earthquake");
            QJsonObject hypocenter = member(earthquake, "hypocenter");
            hypocenter.insert(QLatin1String("latitude"), value.section(u',', 0, 0).toDouble());
            hypocenter.insert(QLatin1String("longitude"), value.section(u',', 1).toDouble());
            earthquake.insert(QLatin1String("hypocenter"), hypocenter);
            body.insert(QLatin1String("earthquake"), earthquake);
        } else if (name == QLatin1String("place")) {
            QJsonObject earthquake = member(body, "earthquake");
            set_member(earthquake, "hypocenter", "name", value);
            body.insert(QLatin1String("earthquake"), earthquake);
        } else if (name == QLatin1String("pref") || name == QLatin1String("scale")) {
            if (body.value(QLatin1String("code")).toInt() == 556) {
                const int from = value.section(u'-', 0, 0).toInt();
                const int to = value.section(u'-', 1).isEmpty() ? from : value.section(u'-', 1).toInt();
                QJsonArray areas = body.value(QLatin1String("areas")).toArray();
                for (qsizetype i = 0; i < areas.size(); ++i) {
                    QJsonObject a = areas.at(i).toObject();
                    a.insert(QLatin1String("scaleFrom"), from);
                    a.insert(QLatin1String("scaleTo"), to);
                    areas.replace(i, a);
                }
                body.insert(QLatin1String("areas"), areas);
                continue;
            }
            QJsonArray points = body.value(QLatin1String("points")).toArray();
            if (name == QLatin1String("pref") && !own_point) {
                points.prepend(points.isEmpty() ? QJsonObject{{QStringLiteral("isArea"), false}}
                                                : points.at(0));
                own_point = true;
            }
            QJsonObject first = points.at(0).toObject();
            if (name == QLatin1String("pref")) {
                first.insert(QLatin1String("pref"), value);
            } else {
                first.insert(QLatin1String("scale"), value.toInt());
                set_member(body, "earthquake", "maxScale", value.toInt());
            }
            points.replace(0, first);
            body.insert(QLatin1String("points"), points);
        } else if (name == QLatin1String("event")) {
            set_member(body, "issue", "eventId", value);
        } else if (name == QLatin1String("serial")) {
            set_member(body, "issue", "serial", value);
        } else if (name == QLatin1String("arrival")) {
            const QDateTime issued = jst(member(body, "issue").value(QLatin1String("time")).toString());
            QJsonArray areas = body.value(QLatin1String("areas")).toArray();
            for (qsizetype i = 0; i < areas.size(); ++i) {
                QJsonObject a = areas.at(i).toObject();
                a.insert(QLatin1String("arrivalTime"), jst_text(issued.addSecs(value.toInt())));
                a.insert(QLatin1String("kindCode"), QStringLiteral("10"));
                areas.replace(i, a);
            }
            body.insert(QLatin1String("areas"), areas);
        } else if (name == QLatin1String("cancelled")) {
            body.insert(QLatin1String("cancelled"), true);
            body.insert(QLatin1String("areas"), QJsonValue::Null);
            body.insert(QLatin1String("earthquake"), QJsonValue::Null);
        } else if (name == QLatin1String("run")) {
            // Only tells two otherwise equal messages apart.
        } else if (name == QLatin1String("grade")) {
            QJsonArray areas = body.value(QLatin1String("areas")).toArray();
            for (qsizetype i = 0; i < areas.size(); ++i) {
                QJsonObject a = areas.at(i).toObject();
                a.insert(QLatin1String("grade"), value);
                areas.replace(i, a);
            }
            body.insert(QLatin1String("areas"), areas);
        } else {
            qFatal("unknown change %s", qPrintable(change));
        }
    }
    // Bodies from outside the frames (the converter's output) get what a frame carries.
    if (!body.contains(QLatin1String("code")))
        body.insert(QLatin1String("code"), parts[0].left(3).toInt());
    body.remove(QLatin1String("id"));
    body.insert(
        QLatin1String("_id"),
        QString::fromLatin1(QCryptographicHash::hash(recipe.toUtf8(), QCryptographicHash::Md5).toHex()));
    return body;
}

inline QuakeMessage message_of(const QJsonObject &body)
{
    const std::optional<QuakeMessage> m = read_message(body);
    if (!m)
        qFatal("not a message: %s", QJsonDocument(body).toJson(QJsonDocument::Compact).constData());
    return *m;
}

}  // namespace messages
