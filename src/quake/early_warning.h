#pragma once

#include "quake/intensity.h"
#include "quake/map_view.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// Earthquake early warnings (緊急地震速報, code 556) as the earthquake service
// pushes them: one message per serial of a JMA event (`issue.eventId`,
// `issue.serial`), `areas` listing the forecast areas where strong shaking is
// expected, each with its 府県予報区 in `pref` (東京, 伊豆諸島, 北海道道北),
// the predicted intensity as `scaleFrom`..`scaleTo` in the service's scale codes
// (10 to 40 for 1 to 4, 45 5弱, 50 5強, 55 6弱, 60 6強, 70 7, -1 unknown,
// `scaleTo` 99 for "or more"), `kindCode` ("10" not yet arrived, "11" already
// arrived, "19" predicted without a time by the PLUM method) and `arrivalTime`.
// A cancellation has `cancelled` true with null `earthquake` and `areas`, and
// may repeat the serial of the warning it cancels.

// Predicted arrivals kept for a prefecture.
inline constexpr qsizetype k_arrivals_kept = 64;

// A predicted intensity in the service's scale codes: the ones an early
// warning uses (0, 10 to 40, 45, 50, 55, 60, 70, and 99 for "or more"); -1
// and any other code, 46 among them (it marks estimates in reports only),
// are unknown.
Intensity predicted_intensity(double code);

// "5弱", "4～5弱", "6弱程度以上", "不明".
QString predicted_intensity_text(const Intensity &from, const Intensity &to);

struct EarlyWarning {
    QString event_id;
    qint64 serial = 0;  // 0 when not a whole number from 0 to 2^53
    bool cancelled = false;
    bool test = false;             // a test transmission: never shown
    std::optional<QString> place;  // the epicentre's name, when given

    // For the user's prefecture:
    bool concerns = false;  // one of its regions is among the areas
    Intensity scale_from;   // the highest predicted range over its areas
    Intensity scale_to;
    Intensity reach;            // the highest upper bound over its areas ("or more" above all)
    bool arrived = false;       // JMA says the main shaking has arrived in one of its areas
    QList<QDateTime> arrivals;  // the predicted arrivals in its other areas, earliest first

    // For the map, over every area named: the intensity each prefecture is to
    // be coloured in (the highest predicted, the upper bound of a range), and
    // the hypocentre (`earthquake.hypocenter`, -200 and -1 for unknown) with
    // the origin time, whence the S-wave front spreads.
    PrefectureIntensities predicted;
    std::optional<GeoPoint> epicentre;
    std::optional<double> depth_km;
    std::optional<QDateTime> origin_time;

    bool operator==(const EarlyWarning &) const = default;
};

// Reads a 556 message's body for `my_area` (a prefecture, 東京都). Nothing when
// the message is not an early warning of a usable shape; areas of another shape
// are skipped.
std::optional<EarlyWarning> read_early_warning(const QJsonObject &body, const QString &my_area);

// Whether a warning predicts `min_intensity` (1 to 4) or more somewhere in the
// prefecture: the upper bound of an area's range reaches it, or is "or more"
// (or nothing is known of it).
bool reaches(const EarlyWarning &warning, int min_intensity);

// The earliest predicted arrival still to come at `now`, if any.
std::optional<QDateTime> next_arrival(const EarlyWarning &warning, const QDateTime &now);

// What the countdown line says at `now`: "到達まで あと 12 秒" to the earliest
// arrival still to come in the prefecture, even where the shaking has already
// reached another of its areas; "到達" once none is left to come; "" when the
// warning gives no time and no arrival for the prefecture.
QString arrival_text(const EarlyWarning &warning, const QDateTime &now);
