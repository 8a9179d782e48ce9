#pragma once

#include "common/settings_record.h"
#include "quake/alert_kind.h"
#include "quake/geo_point.h"
#include "quake/intensity.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

// Earthquake reports as the P2P earthquake-information service (JSON API v2,
// /v2/jma/quake) serves them: a JSON array of reports, newest first.
//
// A report's station observes an Intensity: its `intensity` (ten times the
// intensity, the older form) or its `scale` (the service's code), where an
// unknown one (-1) counts as nothing observed. The report's maximum is its
// `maxIntensity` (a code as the alerts write it, or a text kept as it is) or
// else `earthquake.maxScale`, an unknown one reading as 0.

struct QuakeAlert {
    AlertKind kind = AlertKind::Popup;
    std::optional<QString> place;  // the epicentre's name; none when the service gave null
    Intensity max_i;               // the report's maximum

    bool operator==(const QuakeAlert &) const = default;
};

// A report names at most this many prefectures as shaken: there are 47.
inline constexpr qsizetype k_max_report_prefectures = 64;

// What one report says about the user's prefecture, and which quake it is about.
struct ReportSummary {
    Intensity local = Intensity::from_tenfold(0);  // the strongest observed in the prefecture
    std::optional<QString> place;                  // as QuakeAlert::place
    Intensity max_i;                               // as QuakeAlert::max_i
    std::optional<QDateTime> quake_time;           // `earthquake.time`, JST
    std::optional<QDateTime> issued;               // `issue.time`: when JMA issued the report
    QString epicentre;                             // the epicentre's name; "" while not known
    std::optional<GeoPoint> hypocentre;            // where the epicentre lies, when the report says
    // The prefectures of its points (`pref`), each with ten times the
    // strongest intensity observed there (0 where none is known).
    QHash<QString, double> shaken;
    bool prompt = false;  // a prompt report: its time is the minute of detection
};

// Reads a report for `my_area`: the strongest intensity observed at points
// whose address contains it (or whose `pref` is it). Nothing when a member has
// a kind the format does not allow: `points` not an array of objects, an
// `addr` of another kind, a point of the prefecture with an intensity that is
// neither a number nor a text holding a decimal integer, `earthquake` or
// `hypocenter` not an object, a `name` neither text nor null.
std::optional<ReportSummary> summarize_report(const QJsonObject &report, const QString &my_area);

// The alert a summary calls for against `min_intensity`; nothing below it.
std::optional<QuakeAlert> alert_for(const ReportSummary &summary, int min_intensity);

// The newest report, when it is not the one evaluated last.
struct NewReport {
    QJsonValue id;  // Undefined when the report has none
    QJsonObject report;
};

// Reads the response body down to the newest report. Nothing when the body is
// not JSON, not an array, empty, its first element is not an object, or that
// report carries `last_eq_id` (already evaluated). Only element 0 is read.
std::optional<NewReport> newest_unseen_report(const QByteArray &body, const QJsonValue &last_eq_id);
