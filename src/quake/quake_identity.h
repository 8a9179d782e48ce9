#pragma once

#include "quake/intensity.h"
#include "quake/report_evaluation.h"

#include <QHash>
#include <QString>

#include <optional>

// Which quake a report is about. JMA's prompt report (震度速報), its epicentre
// report (震源に関する情報) and its detailed report (震源・震度情報) share no
// id, so a quake is told by what its reports say:
//  - the minute of `earthquake.time`: reports of one quake share it, and two
//    prompt reports of different minutes are two quakes, whatever they list.
//    But a prompt report gives the minute the shaking was detected, the
//    others the minute of the origin, and the two may lie a minute apart
//    either way (the real sandbox trio: prompt 00:01, the others 00:02);
//  - so a report with an epicentre joins a quake known only from its prompt
//    report of the next or the previous minute only when the two agree: its
//    maximum is at least the prompt's, and in every prefecture the prompt
//    listed its stations show at least what the prompt gave there (a
//    region's intensity in the prompt is the strongest of its stations). An
//    epicentre report with neither says nothing against it;
//  - the epicentre: within one minute, epicentres named differently but less
//    than k_same_epicentre_km apart (石川県能登地方, 能登半島沖) are one quake.
//    Aftershocks a minute apart are other quakes.

inline constexpr double k_same_epicentre_km = 100;

// How closely a report fits a quake: not at all, through the minute next to
// its prompt report's, or by its own minute.
enum class QuakeFit { None, NextMinute, SameMinute };

// What the reports of one quake taken so far say of who it is.
class QuakeIdentity {
public:
    // The quake of this first report.
    explicit QuakeIdentity(const ReportSummary &first);

    QuakeFit fit(const ReportSummary &report) const;
    // A report found to fit: what it adds (its prompt minute, its epicentre
    // when none was known, its maximum, what it observed where).
    void add(const ReportSummary &report);

    // When it happened, as its first report said: never moved by a later one.
    const std::optional<QDateTime> &time() const { return time_; }
    const QString &epicentre() const { return epicentre_; }

private:
    bool has_epicentre() const { return origin_minute_.has_value(); }

    std::optional<QDateTime> time_;
    std::optional<qint64> bare_minute_;    // of its reports without an epicentre (the prompt)
    std::optional<qint64> origin_minute_;  // of its first report with one
    QString epicentre_;
    std::optional<GeoPoint> hypocentre_;
    Intensity max_i_;                // the highest maximum its reports gave; unknown while none did
    QHash<QString, double> shaken_;  // the strongest its reports observed in each prefecture
};
