/*
 * Reads one JSON quake report into QuakeFacts, stamping every fact it finds with that report's
 * issue time. It also merges a quake's reports so that each fact keeps the value from the newest
 * report that knew it. The origin time follows its own rule: a real origin time first, then issue
 * time. Each point's scale is folded into the strongest intensity per prefecture. The text
 * functions turn the merged facts into broadcast-style lines, with times shown in JST.
 */
#include "quake/quake_facts.h"

#include "common/settings_record.h"
#include "quake/quake_message.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QTimeZone>

#include <algorithm>
#include <cmath>

namespace {

// JST is UTC+9 all year with no daylight saving, so a fixed offset is enough for the conversion in
// origin_time_text.
constexpr int k_jst_offset_s = 9 * 3600;
// Beyond these a depth or a magnitude is not one JMA gives.
constexpr double k_most_depth_km = 1000;
constexpr double k_most_magnitude = 10;

// Because of >=, a report with the same issue time as the held one replaces it, so of two equal
// ones the one merged later wins. An empty `from` never clears a fact already known.
template <class T>
void take_newer(std::optional<ReportedFact<T>> &into, const std::optional<ReportedFact<T>> &from)
{
    if (from && (!into || from->issued >= into->issued))
        into = from;
}

// Only a finite JSON number counts. A string such as "10", a missing member or null gives nothing,
// so a member of the wrong kind reads as unknown.
std::optional<double> finite_number(const QJsonValue &v)
{
    if (!v.isDouble() || !std::isfinite(v.toDouble()))
        return std::nullopt;
    return v.toDouble();
}

// The point's prefecture: its `pref` when that is one of the 47; in old
// reports, whose town points have `pref` "", the prefecture the address
// starts with, if any.
QString point_prefecture(const QJsonObject &point)
{
    const QString pref = point.value(QLatin1String("pref")).toString();
    if (prefecture_names().contains(pref))
        return pref;
    // A non-empty `pref` that is not one of the 47 is rejected outright rather than guessed from
    // the address.
    if (!pref.isEmpty())
        return QString();
    const QString addr = point.value(QLatin1String("addr")).toString();
    // The names are tried in the order prefecture_names() gives them, and the first one the
    // address starts with wins.
    for (const QString &name : prefecture_names())
        if (addr.startsWith(name))
            return name;
    return QString();
}

// Keeps one entry per prefecture, in the order prefectures first appear. Each entry holds the
// highest-ranked intensity among its points: two points in one prefecture, the second stronger,
// leave a single entry at the second's intensity.
PrefectureIntensities strongest_by_prefecture(const QJsonArray &points)
{
    PrefectureIntensities out;
    for (const QJsonValue &p : points) {
        const QJsonObject point = p.toObject();
        const std::optional<double> scale = finite_number(point.value(QLatin1String("scale")));
        if (!scale)
            continue;
        // 46, "5弱 or more, estimated", reads as 5弱; -1 is nothing observed.
        const Intensity observed = Intensity::from_scale(*scale);
        // Skips any scale that from_scale cannot read, and any intensity whose tenfold value is
        // not above zero.
        if (!observed.known() || observed.tenfold() <= 0)
            continue;
        const QString prefecture = point_prefecture(point);
        if (prefecture.isEmpty())
            continue;
        // At most 47 entries, so a plain search.
        auto at = std::find_if(out.begin(), out.end(),
                               [&prefecture](const auto &e) { return e.first == prefecture; });
        if (at == out.end())
            out.emplace_back(prefecture, observed);
        else if (observed.rank() > at->second.rank())
            at->second = observed;
    }
    return out;
}

}  // namespace

// The time is chosen apart from the other facts so that a prompt report's detection minute never
// displaces an origin time, however late the prompt arrives. Every other fact goes by issue time
// alone.
void QuakeFacts::merge(const QuakeFacts &report)
{
    if (report.time) {
        // An origin time beats a prompt report's minute of detection, whenever it came.
        const bool better = !time || (report.time_is_origin && !time_is_origin) ||
                            (report.time_is_origin == time_is_origin && report.time->issued >= time->issued);
        if (better) {
            time = report.time;
            time_is_origin = report.time_is_origin;
        }
    }
    take_newer(epicentre, report.epicentre);
    take_newer(depth_km, report.depth_km);
    take_newer(magnitude, report.magnitude);
    take_newer(domestic_tsunami, report.domestic_tsunami);
    take_newer(shaking, report.shaking);
}

QuakeFacts read_quake_facts(const QJsonObject &report)
{
    QuakeFacts facts;
    const QJsonObject issue = report.value(QLatin1String("issue")).toObject();
    const QDateTime issued =
        service_time(issue.value(QLatin1String("time")).toString()).value_or(QDateTime());
    // A ScalePrompt report's earthquake.time is the minute of detection, so it is marked as not
    // being an origin time.
    const bool prompt = issue.value(QLatin1String("type")) == QLatin1String("ScalePrompt");

    const QJsonObject earthquake = report.value(QLatin1String("earthquake")).toObject();
    if (const std::optional<QDateTime> t = service_time(earthquake.value(QLatin1String("time")).toString())) {
        facts.time = ReportedFact<QDateTime>{*t, issued};
        facts.time_is_origin = !prompt;
    }
    const QJsonObject hypocentre = earthquake.value(QLatin1String("hypocenter")).toObject();
    const std::optional<double> latitude = finite_number(hypocentre.value(QLatin1String("latitude")));
    const std::optional<double> longitude = finite_number(hypocentre.value(QLatin1String("longitude")));
    // Both coordinates must be finite numbers and geo_point must accept them; otherwise the
    // epicentre stays unknown.
    if (latitude && longitude)
        if (const std::optional<GeoPoint> g = geo_point(*latitude, *longitude))
            facts.epicentre = ReportedFact<GeoPoint>{*g, issued};
    // The service's -1 for an unknown depth falls below 0 and is dropped, while 0 is kept as ごく浅い.
    if (const std::optional<double> depth = finite_number(hypocentre.value(QLatin1String("depth"))))
        if (*depth >= 0 && *depth <= k_most_depth_km)
            facts.depth_km = ReportedFact<double>{*depth, issued};
    // The lower bound is open: -1, the unknown marker, is excluded, while anything above it up to
    // 10 is kept.
    if (const std::optional<double> m = finite_number(hypocentre.value(QLatin1String("magnitude"))))
        if (*m > -1 && *m <= k_most_magnitude)
            facts.magnitude = ReportedFact<double>{*m, issued};
    const QString tsunami = earthquake.value(QLatin1String("domesticTsunami")).toString();
    // Only values that domestic_tsunami_text has a line for are kept, so an unrecognised value
    // leaves the fact unknown.
    if (!domestic_tsunami_text(tsunami).isEmpty())
        facts.domestic_tsunami = ReportedFact<QString>{tsunami, issued};

    PrefectureIntensities shaking = strongest_by_prefecture(report.value(QLatin1String("points")).toArray());
    // A report with no usable points leaves shaking unset, so merge keeps the earlier report's
    // list.
    if (!shaking.empty())
        facts.shaking = ReportedFact<PrefectureIntensities>{std::move(shaking), issued};
    return facts;
}

QuakeFacts drill_facts(const QString &prefecture, const Intensity &level)
{
    QuakeFacts facts;
    // The issue time is left invalid, and the facts hold only this one prefecture at the given
    // level.
    facts.shaking = ReportedFact<PrefectureIntensities>{{{prefecture, level}}, QDateTime()};
    return facts;
}

QString origin_time_text(const QDateTime &time)
{
    const QDateTime jst = time.toTimeZone(QTimeZone(k_jst_offset_s));
    // Day, hour and minute are not zero-padded: 5 past 4 in the afternoon on the 1st gives
    // 1日16時5分ごろ.
    return QStringLiteral("%1日%2時%3分ごろ")
        .arg(jst.date().day())
        .arg(jst.time().hour())
        .arg(jst.time().minute());
}

QString magnitude_text(const std::optional<double> &magnitude)
{
    if (!magnitude)
        return QString();
    // JMA gives one decimal: M5.0, never M5.
    return QStringLiteral("M") + QString::number(*magnitude, 'f', 1);
}

QString depth_text(const std::optional<double> &depth_km)
{
    if (!depth_km)
        return QString();
    // Exactly 0 is the service's marker for very shallow. Any other depth is rounded to the
    // nearest kilometre, so 9.6 gives 深さ 10km.
    if (*depth_km == 0)
        return QStringLiteral("深さ ごく浅い");
    return QStringLiteral("深さ %1km").arg(std::lround(*depth_km));
}

QString domestic_tsunami_text(const QString &value)
{
    if (value == QLatin1String("None"))
        return QStringLiteral("この地震による津波の心配はありません");
    if (value == QLatin1String("NonEffective"))
        return QStringLiteral("若干の海面変動が予想されますが、被害の心配はありません");
    if (value == QLatin1String("Checking"))
        return QStringLiteral("津波の有無を調査中です");
    if (value == QLatin1String("Watch"))
        return QStringLiteral("津波注意報を発表中です");
    if (value == QLatin1String("Warning"))
        return QStringLiteral("津波警報等を発表中です");
    if (value == QLatin1String("Unknown"))
        return QStringLiteral("津波の有無は不明です");
    // Any other value gives an empty QString.
    return QString();
}
