#include "quake/early_warning.h"

#include "quake/quake_message.h"
#include "quake/region_tables.h"

#include <QJsonArray>
#include <QJsonValue>

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace {

// Which predicted range is higher: the lower bound first, then the upper, where
// "or more" beats any bound.
bool higher_range(const Intensity &from, const Intensity &to, const Intensity &best_from,
                  const Intensity &best_to)
{
    if (from.rank() != best_from.rank())
        return from.rank() > best_from.rank();
    return to.rank() > best_to.rank();
}

// The intensity a prefecture is coloured in for one area: the upper bound of
// its range where known, else the lower ("6弱程度以上" as 6弱); the highest of
// its areas.
void note_predicted(PrefectureIntensities &predicted, const QString &prefecture, const Intensity &from,
                    const Intensity &to)
{
    const Intensity shade = to.known() ? to : from;
    if (prefecture.isEmpty() || !shade.known())
        return;
    // A prefecture at most once, so at most 47 entries.
    auto at = std::find_if(predicted.begin(), predicted.end(),
                           [&prefecture](const auto &e) { return e.first == prefecture; });
    if (at == predicted.end())
        predicted.emplace_back(prefecture, shade);
    else if (shade.rank() > at->second.rank())
        at->second = shade;
}

void read_map_facts(const QJsonObject &earthquake, const QJsonObject &hypocentre, EarlyWarning &w)
{
    const QJsonValue latitude = hypocentre.value(QLatin1String("latitude"));
    const QJsonValue longitude = hypocentre.value(QLatin1String("longitude"));
    if (latitude.isDouble() && longitude.isDouble())
        w.epicentre = geo_point(latitude.toDouble(), longitude.toDouble());
    const QJsonValue depth = hypocentre.value(QLatin1String("depth"));
    // 0 is "very shallow"; the deepest quakes are some 700 km down.
    if (depth.isDouble() && depth.toDouble() >= 0 && depth.toDouble() <= 1000)
        w.depth_km = depth.toDouble();
    const QJsonValue origin = earthquake.value(QLatin1String("originTime"));
    if (origin.isString())
        w.origin_time = service_time(origin.toString());
}

// JMA numbers the serials of an event from 1; anything that is not a whole
// number a double holds exactly reads as 0.
qint64 serial_number(const QJsonValue &v)
{
    constexpr double k_largest = 9007199254740992.0;  // 2^53
    if (v.isDouble()) {
        const double d = v.toDouble();
        return std::isfinite(d) && d >= 0 && d <= k_largest && std::trunc(d) == d ? static_cast<qint64>(d)
                                                                                  : 0;
    }
    bool ok = false;
    const qint64 n = v.toString().trimmed().toLongLong(&ok);
    return ok && n >= 0 && n <= qint64(k_largest) ? n : 0;
}

// The upper bound of a predicted range, for comparing: "or more" above all.
int upper_rank(const Intensity &from, const Intensity &to)
{
    if (to.or_more())
        return to.rank();
    return to.known() ? std::max(to.rank(), from.rank()) : from.rank();
}

}  // namespace

Intensity predicted_intensity(double code)
{
    // Written 45 or 45.0.
    const double rounded = std::isfinite(code) ? std::round(code) : -1;
    if (rounded == 46)
        return Intensity();
    return Intensity::from_scale(rounded);
}

QString predicted_intensity_text(const Intensity &from, const Intensity &to)
{
    if (!from.known())
        return Intensity().label();
    if (to.or_more())
        return from.label() + to.label();
    if (!to.known() || to.rank() <= from.rank())
        return from.label();
    return from.label() + QStringLiteral("～") + to.label();
}

std::optional<EarlyWarning> read_early_warning(const QJsonObject &body, const QString &my_area)
{
    const QJsonObject issue = body.value(QLatin1String("issue")).toObject();
    const QJsonValue event_id = issue.value(QLatin1String("eventId"));
    if (!event_id.isString())
        return std::nullopt;

    EarlyWarning w;
    w.event_id = event_id.toString();
    w.serial = serial_number(issue.value(QLatin1String("serial")));
    w.cancelled = body.value(QLatin1String("cancelled")).toBool();
    // Absent in every real message: JMA's test transmissions are not relayed.
    // Anything but false counts as a test, so that a doubtful one stays unseen.
    const QJsonValue test = body.value(QLatin1String("test"));
    w.test = !test.isUndefined() && !test.isNull() && test != QJsonValue(false);
    if (w.cancelled)
        return w;

    const QJsonValue earthquake = body.value(QLatin1String("earthquake"));
    const QJsonValue areas = body.value(QLatin1String("areas"));
    if (!earthquake.isObject() || !areas.isArray())
        return std::nullopt;
    const QJsonObject hypocentre = earthquake.toObject().value(QLatin1String("hypocenter")).toObject();
    const QJsonValue name = hypocentre.value(QLatin1String("name"));
    if (name.isString() && !name.toString().isEmpty())
        w.place = name.toString();
    read_map_facts(earthquake.toObject(), hypocentre, w);

    for (const QJsonValue &a : areas.toArray()) {
        const QJsonObject area = a.toObject();
        const QJsonValue pref = area.value(QLatin1String("pref"));
        if (!pref.isString())
            continue;
        const QString prefecture = early_warning_prefecture(pref.toString());
        const Intensity from = predicted_intensity(area.value(QLatin1String("scaleFrom")).toDouble(-1));
        Intensity to = predicted_intensity(area.value(QLatin1String("scaleTo")).toDouble(-1));
        if (to.known() && to.rank() < from.rank())
            to = from;
        note_predicted(w.predicted, prefecture, from, to);
        if (prefecture != my_area)
            continue;
        if (!w.concerns || higher_range(from, to, w.scale_from, w.scale_to)) {
            w.scale_from = from;
            w.scale_to = to;
        }
        if (!w.concerns || upper_rank(from, to) > w.reach.rank())
            w.reach = to.or_more() || (to.known() && to.rank() > from.rank()) ? to : from;
        w.concerns = true;
        if (area.value(QLatin1String("kindCode")).toString() == QLatin1String("11"))
            w.arrived = true;
        const QJsonValue arrival = area.value(QLatin1String("arrivalTime"));
        if (arrival.isString()) {
            if (const std::optional<QDateTime> t = service_time(arrival.toString()))
                w.arrivals << *t;
        }
    }
    std::sort(w.arrivals.begin(), w.arrivals.end());
    // A prefecture has a handful of areas; a message naming thousands is kept
    // to its earliest.
    if (w.arrivals.size() > k_arrivals_kept)
        w.arrivals.resize(k_arrivals_kept);
    return w;
}

bool reaches(const EarlyWarning &warning, int min_intensity)
{
    // Nothing known of the prediction is not a prediction below the minimum.
    return warning.concerns && (warning.reach.or_more() || !warning.reach.known() ||
                                warning.reach.tenfold() >= Intensity::from_whole(min_intensity).tenfold());
}

std::optional<QDateTime> next_arrival(const EarlyWarning &warning, const QDateTime &now)
{
    for (const QDateTime &t : warning.arrivals)
        if (now.msecsTo(t) > 0)
            return t;
    return std::nullopt;
}

QString arrival_text(const EarlyWarning &warning, const QDateTime &now)
{
    if (const std::optional<QDateTime> next = next_arrival(warning, now)) {
        // Rounded up: "あと 1 秒" until the moment itself.
        const qint64 seconds = (now.msecsTo(*next) + 999) / 1000;
        return QStringLiteral("到達まで あと %1 秒").arg(seconds);
    }
    if (warning.arrived || !warning.arrivals.isEmpty())
        return QStringLiteral("到達");
    return QString();
}
