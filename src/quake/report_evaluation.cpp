#include "quake/report_evaluation.h"

#include "quake/quake_message.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace {

// A text holding a decimal integer: optional surrounding white space, an optional
// sign, then ASCII digits only.
std::optional<double> decimal_integer(const QString &text)
{
    const QString t = text.trimmed();
    qsizetype i = 0;
    if (i < t.size() && (t[i] == u'+' || t[i] == u'-'))
        ++i;
    if (i == t.size())
        return std::nullopt;
    for (qsizetype j = i; j < t.size(); ++j)
        if (t[j] < u'0' || t[j] > u'9')
            return std::nullopt;
    // Digits only, so the conversion cannot fail; a double keeps any length
    // comparable without overflow.
    return t.toDouble();
}

// A whole number cut toward zero, or nothing for anything but a finite number.
std::optional<double> whole_number(const QJsonValue &v)
{
    if (!v.isDouble() || !std::isfinite(v.toDouble()))
        return std::nullopt;
    return std::trunc(v.toDouble());
}

// What was observed at one point; nothing when the point's members have kinds
// the format does not allow.
std::optional<Intensity> point_intensity(const QJsonObject &point)
{
    const QJsonValue intensity = point.value(QLatin1String("intensity"));
    if (!intensity.isUndefined()) {
        const std::optional<double> tenfold =
            intensity.isString() ? decimal_integer(intensity.toString()) : whole_number(intensity);
        if (!tenfold)
            return std::nullopt;
        return Intensity::from_tenfold(*tenfold);
    }
    // The service's own member, in its own codes; unknown is nothing observed.
    const QJsonValue scale = point.value(QLatin1String("scale"));
    if (!scale.isUndefined()) {
        if (!scale.isDouble())
            return std::nullopt;
        return Intensity::from_tenfold(Intensity::from_scale(scale.toDouble()).tenfold());
    }
    return Intensity::from_tenfold(0);
}

enum class Match { No, Yes, Malformed };

// A point counts when its address contains the prefecture as plain text, or when
// the service's `pref` names exactly that prefecture. Detailed reports give only
// the station in `addr` ("東京千代田区大手町", "八王子市大横町"), and Hokkaido regions
// never contain "北海道", so `pref` is the reliable one there.
Match point_in_area(const QJsonObject &point, const QString &my_area)
{
    const QJsonValue addr = point.value(QLatin1String("addr"));
    QString address;
    if (addr.isString())
        address = addr.toString();
    else if (!addr.isUndefined())
        return Match::Malformed;
    if (address.contains(my_area))
        return Match::Yes;
    const QJsonValue pref = point.value(QLatin1String("pref"));
    return pref.isString() && pref.toString() == my_area ? Match::Yes : Match::No;
}

// The report's maximum: `maxIntensity` where given (a text as it stands, a
// number as ten times the intensity, anything else 0), else the service's
// `earthquake.maxScale`, an unknown one 0, else 0.
Intensity max_intensity(const QJsonObject &report, const QJsonObject &earthquake)
{
    const QJsonValue max = report.value(QLatin1String("maxIntensity"));
    if (!max.isUndefined()) {
        if (max.isString())
            return Intensity::from_code(max.toString());
        if (max.isDouble() && std::isfinite(max.toDouble()))
            return Intensity::from_tenfold(max.toDouble());
        return Intensity::from_tenfold(0);
    }
    const QJsonValue max_scale = earthquake.value(QLatin1String("maxScale"));
    if (max_scale.isDouble())
        return Intensity::from_tenfold(Intensity::from_scale(max_scale.toDouble()).tenfold());
    return Intensity::from_tenfold(0);
}

// An object member that defaults to an empty object when missing; nothing when
// it is present with another kind (null included).
std::optional<QJsonObject> object_member(const QJsonObject &parent, const char *name)
{
    const QJsonValue v = parent.value(QLatin1String(name));
    if (v.isUndefined())
        return QJsonObject();
    if (!v.isObject())
        return std::nullopt;
    return v.toObject();
}

}  // namespace

std::optional<NewReport> newest_unseen_report(const QByteArray &body, const QJsonValue &last_eq_id)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray())
        return std::nullopt;
    const QJsonArray reports = doc.array();
    if (reports.isEmpty() || !reports.at(0).isObject())
        return std::nullopt;
    const QJsonObject report = reports.at(0).toObject();
    // A report without an id counts as "nothing", like the state before the first.
    const QJsonValue id = report.value(QLatin1String("id"));
    if (id == last_eq_id)
        return std::nullopt;
    return NewReport{id, report};
}

std::optional<ReportSummary> summarize_report(const QJsonObject &report, const QString &my_area)
{
    const QJsonValue points = report.value(QLatin1String("points"));
    if (!points.isUndefined() && !points.isArray())
        return std::nullopt;

    ReportSummary summary;
    // The strongest observed, compared by ten times the intensity.
    for (const QJsonValue &p : points.toArray()) {
        if (!p.isObject())
            return std::nullopt;
        const QJsonObject point = p.toObject();
        const Match match = point_in_area(point, my_area);
        if (match == Match::Malformed)
            return std::nullopt;
        const QJsonValue pref = point.value(QLatin1String("pref"));
        // Names longer than any prefecture's are no prefecture.
        const bool named =
            pref.isString() && pref.toString().size() <= 8 &&
            (summary.shaken.size() < k_max_report_prefectures || summary.shaken.contains(pref.toString()));
        if (match == Match::No && !named)
            continue;
        const std::optional<Intensity> v = point_intensity(point);
        // Only a point of the user's prefecture fails the report; elsewhere
        // a malformed one is left out of what the report says was shaken.
        if (!v && match == Match::Yes)
            return std::nullopt;
        if (named && v) {
            double &most = summary.shaken[pref.toString()];
            most = std::max(most, v->tenfold());
        }
        if (match == Match::No)
            continue;
        if (v->tenfold() > summary.local.tenfold())
            summary.local = *v;
    }

    const std::optional<QJsonObject> earthquake = object_member(report, "earthquake");
    if (!earthquake)
        return std::nullopt;
    const std::optional<QJsonObject> hypocenter = object_member(*earthquake, "hypocenter");
    if (!hypocenter)
        return std::nullopt;
    summary.place = QStringLiteral("不明");
    const QJsonValue name = hypocenter->value(QLatin1String("name"));
    if (name.isNull())
        summary.place.reset();
    else if (name.isString())
        summary.place = name.toString();
    else if (!name.isUndefined())
        return std::nullopt;
    if (name.isString())
        summary.epicentre = name.toString();
    // The service writes -200 for a latitude or longitude not known yet.
    const QJsonValue latitude = hypocenter->value(QLatin1String("latitude"));
    const QJsonValue longitude = hypocenter->value(QLatin1String("longitude"));
    if (latitude.isDouble() && longitude.isDouble())
        summary.hypocentre = geo_point(latitude.toDouble(), longitude.toDouble());

    summary.max_i = max_intensity(report, *earthquake);
    const QJsonObject issue = report.value(QLatin1String("issue")).toObject();
    summary.prompt = issue.value(QLatin1String("type")) == QLatin1String("ScalePrompt");
    if (const QJsonValue issued = issue.value(QLatin1String("time")); issued.isString())
        summary.issued = service_time(issued.toString());
    const QJsonValue time = earthquake->value(QLatin1String("time"));
    if (time.isString())
        summary.quake_time = service_time(time.toString());
    return summary;
}

std::optional<QuakeAlert> alert_for(const ReportSummary &summary, int min_intensity)
{
    if (summary.local.tenfold() < Intensity::from_whole(min_intensity).tenfold())
        return std::nullopt;
    QuakeAlert alert;
    alert.kind = summary.local.tenfold() >= 50 ? AlertKind::Full : AlertKind::Popup;
    alert.place = summary.place;
    alert.max_i = summary.max_i;
    return alert;
}
