/*
 * Turns a tsunami forecast message's body into a TsunamiForecast and formats its parts as text.
 * read_tsunami_forecast walks `areas` once. It maps each region name to prefectures through
 * tsunami_region_prefectures and folds every region into the per-prefecture `coasts` list. For
 * regions touching the user's prefecture it also builds a TsunamiAreaForecast, taking the grade
 * from grade_of and the first-wave line from first_wave_text. The two text functions only format
 * what that produced and keep no state.
 */
#include "quake/tsunami_forecast.h"

#include "quake/quake_message.h"
#include "quake/region_tables.h"

#include <QJsonArray>
#include <QJsonValue>

#include <algorithm>

namespace {

// Any other text, including an absent `grade` read as "", maps to Unknown and never to None, so
// every named region counts as under some forecast.
TsunamiGrade grade_of(const QString &grade)
{
    if (grade == QLatin1String("MajorWarning"))
        return TsunamiGrade::MajorWarning;
    if (grade == QLatin1String("Warning"))
        return TsunamiGrade::Warning;
    if (grade == QLatin1String("Watch"))
        return TsunamiGrade::Watch;
    return TsunamiGrade::Unknown;
}

QString first_wave_text(const QJsonObject &area)
{
    // What JMA says of the first wave: a condition ("第１波の到達を確認",
    // "津波到達中と推測") where it gives one, else the expected time; the
    // generic "immediate" wording only where it says neither.
    const QJsonObject first = area.value(QLatin1String("firstHeight")).toObject();
    const QJsonValue condition = first.value(QLatin1String("condition"));
    // A blank or whitespace-only condition falls through to the arrival time; a kept condition is
    // returned untrimmed.
    if (condition.isString() && !condition.toString().trimmed().isEmpty())
        return condition.toString();
    const QJsonValue arrival = first.value(QLatin1String("arrivalTime"));
    if (arrival.isString()) {
        if (const std::optional<QDateTime> t = service_time(arrival.toString()))
            return QStringLiteral("第1波 ") + t->toString(QStringLiteral("HH:mm"));
        // Text that service_time cannot read is shown as it came instead of being dropped.
        return QStringLiteral("第1波 ") + arrival.toString();
    }
    if (area.value(QLatin1String("immediate")).toBool())
        return QStringLiteral("ただちに津波来襲と予測");
    // Empty when the area says nothing of the first wave; tsunami_area_text then leaves that part
    // out.
    return QString();
}

}  // namespace

QString tsunami_grade_text(TsunamiGrade grade)
{
    switch (grade) {
    case TsunamiGrade::MajorWarning:
        return QStringLiteral("大津波警報");
    case TsunamiGrade::Warning:
        return QStringLiteral("津波警報");
    case TsunamiGrade::Watch:
        return QStringLiteral("津波注意報");
    case TsunamiGrade::Unknown:
        // The service's "Unknown": JMA named no grade for the region.
        return QStringLiteral("津波 不明");
    case TsunamiGrade::None:
        break;
    }
    return QString();
}

std::optional<TsunamiForecast> read_tsunami_forecast(const QJsonObject &body, const QString &my_area)
{
    TsunamiForecast forecast;
    const QJsonValue cancelled = body.value(QLatin1String("cancelled"));
    // An absent `cancelled` reads as false; any other non-boolean makes the whole message
    // unusable.
    if (!cancelled.isUndefined() && !cancelled.isBool())
        return std::nullopt;
    forecast.cancelled = cancelled.toBool();
    // A cancellation returns with grade None and empty areas and coasts, whatever else the body
    // holds.
    if (forecast.cancelled)
        return forecast;
    const QJsonValue areas = body.value(QLatin1String("areas"));
    if (!areas.isArray())
        return std::nullopt;
    for (const QJsonValue &a : areas.toArray()) {
        // A non-object element becomes an empty object here, so its missing name skips it below.
        const QJsonObject area = a.toObject();
        const QJsonValue name = area.value(QLatin1String("name"));
        if (!name.isString())
            continue;
        const QStringList prefectures = tsunami_region_prefectures(name.toString());
        const TsunamiGrade grade = grade_of(area.value(QLatin1String("grade")).toString());
        for (const QString &prefecture : prefectures) {
            // A prefecture at most once, so at most 47 entries.
            auto at = std::find_if(forecast.coasts.begin(), forecast.coasts.end(),
                                   [&prefecture](const auto &c) { return c.first == prefecture; });
            // Keeps the strongest grade per prefecture: a region naming A and B at Watch, then one
            // naming A at Warning, leaves A at Warning and B at Watch.
            if (at == forecast.coasts.end())
                forecast.coasts.emplace_back(prefecture, grade);
            else if (grade > at->second)
                at->second = grade;
        }
        if (!prefectures.contains(my_area))
            continue;
        TsunamiAreaForecast f;
        f.name = name.toString();
        f.grade = grade;
        f.first_wave = first_wave_text(area);
        const QJsonValue height =
            area.value(QLatin1String("maxHeight")).toObject().value(QLatin1String("description"));
        if (height.isString())
            f.max_height = height.toString();
        // The grade starts at None, so it stays None only when no region names my_area.
        if (f.grade > forecast.grade)
            forecast.grade = f.grade;
        forecast.areas << f;
    }
    return forecast;
}

QString tsunami_area_text(const TsunamiAreaForecast &area)
{
    QString line = area.name;
    if (!area.first_wave.isEmpty())
        line += QStringLiteral("　") + area.first_wave;
    if (!area.max_height.isEmpty())
        line += QStringLiteral("　最大 ") + area.max_height;
    return line;
}
