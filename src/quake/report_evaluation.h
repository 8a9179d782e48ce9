#pragma once

#include "common/settings_record.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <functional>
#include <optional>

// Earthquake reports as the P2P earthquake-information service (JSON API v2,
// /v2/jma/quake) serves them: a JSON array of reports, newest first.
//
// Intensities are kept as ten times the JMA seismic intensity: 30 is intensity 3,
// 50 is 5弱, 55 is 5強, 60 is 6弱, 65 is 6強, 70 is 7. The service itself writes a
// station's observation as `scale` and a report's maximum as `earthquake.maxScale`
// in its own codes (45 for 5弱, 46 for "5弱以上と推定", 50 for 5強, 55 for 6弱,
// 60 for 6強, -1 unknown); see scale_to_intensity().

// The display label of an intensity code: "45" -> "4強", "50" -> "5弱", ...;
// any text outside the ten known codes comes back unchanged. Any thread.
QString intensity_label(const QString &raw);

// The service's `scale` code as an intensity code: 10..40 stay, 45 (5弱) and
// 46 (5弱 or more, estimated while the station has not reported) become 50,
// 50 (5強) 55, 55 (6弱) 60, 60 (6強) 65, 70 stays; anything else (-1, 99, a
// fraction) is 0.
int scale_to_intensity(double scale);

enum class AlertKind { Popup, Full };

struct QuakeAlert {
    AlertKind kind = AlertKind::Popup;
    std::optional<QString> place;  // the epicentre's name; none when the service gave null
    QString max_i;                 // the report's maximum intensity code, as text

    bool operator==(const QuakeAlert &) const = default;
};

// What one report says about the user's prefecture, and which quake it is about.
struct ReportSummary {
    double local = 0;                     // ten times the strongest intensity observed in the prefecture
    std::optional<QString> place;         // as QuakeAlert::place
    QString max_i;                        // as QuakeAlert::max_i
    std::optional<QDateTime> quake_time;  // `earthquake.time`, JST
    QString epicentre;                    // the epicentre's name; "" while not known
    bool prompt = false;                  // a prompt report: its time is the minute of detection
};

// Reads a report for `my_area` under the same rules as evaluate_report; nothing
// when a member has a kind the format does not allow.
std::optional<ReportSummary> summarize_report(const QJsonObject &report, const QString &my_area);

// The alert a summary calls for against `min_intensity`; nothing below it.
std::optional<QuakeAlert> alert_for(const ReportSummary &summary, int min_intensity);

// Whether two reports are about one quake. JMA's prompt report (震度速報), its
// epicentre report (震源に関する情報) and its detailed report (震源・震度情報)
// share no id, and even `earthquake.time` may differ by a minute between them:
// the prompt report gives the minute the shaking was detected, the others the
// minute of the origin, either side of it. So the times lie within a minute of
// each other, and the epicentre names agree where both have one. Aftershocks
// two minutes apart are other quakes.
inline constexpr qint64 k_same_quake_s = 60;
bool same_quake(const ReportSummary &a, const ReportSummary &b);

// The newest report, when it is not the one evaluated last.
struct NewReport {
    QJsonValue id;  // Undefined when the report has none
    QJsonObject report;
};

// Reads the response body down to the newest report. Nothing when the body is
// not JSON, not an array, empty, its first element is not an object, or that
// report carries `last_eq_id` (already evaluated). Only element 0 is read.
std::optional<NewReport> newest_unseen_report(const QByteArray &body, const QJsonValue &last_eq_id);

// Decides on one report: the strongest intensity observed in `my_area` against
// `min_intensity` (1 to 4); a full-screen alert from intensity 5 up. Nothing when
// it stays below, and nothing when a member has a kind the format does not allow.
std::optional<QuakeAlert> evaluate_report(const QJsonObject &report, const QString &my_area,
                                          int min_intensity);

// One check after the response arrived. `remember` is set as soon as a new report
// is seen, before anything else of it is read, so a report whose evaluation then
// fails is still not evaluated again.
struct QuakeDecision {
    std::optional<QJsonValue> remember;
    std::optional<ReportSummary> summary;  // set whenever the report was read for the prefecture
    std::optional<QuakeAlert> alert;
    QJsonObject report;  // the report read, with `summary`
    AlertArea area;      // and the settings it was read for
};

// `read_area` is called once, and only when a new report has arrived: the
// prefecture and the minimum are read together at that moment, not earlier.
// `first_evaluation`, when given, is asked right after the new id is
// remembered; false means another road evaluated this report already, and
// the check ends there.
QuakeDecision decide_on_response(const QByteArray &body, const QJsonValue &last_eq_id,
                                 const std::function<AlertArea()> &read_area,
                                 const std::function<bool(const QJsonObject &)> &first_evaluation = {});
