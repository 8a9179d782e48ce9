#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

// Tsunami forecasts (津波予報, code 552) as the earthquake service pushes them:
// each message is the whole forecast in force, `areas` naming JMA's tsunami
// forecast regions with their `grade` ("MajorWarning" 大津波警報, "Warning"
// 津波警報, "Watch" 津波注意報, "Unknown"), `immediate` when the tsunami is
// expected at once, `firstHeight` with either `arrivalTime` or a `condition`
// ("第１波の到達を確認"), and `maxHeight.description` ("３ｍ", "巨大"). Records
// from before November 2023 carry neither height. A cancellation has
// `cancelled` true and no areas.

// Ordered: a stronger grade compares greater.
enum class TsunamiGrade { None, Unknown, Watch, Warning, MajorWarning };

// "大津波警報", "津波警報", "津波注意報"; "津波 不明" for an unknown grade, "" for none.
QString tsunami_grade_text(TsunamiGrade grade);

struct TsunamiAreaForecast {
    QString name;  // the region, as the service names it
    TsunamiGrade grade = TsunamiGrade::Unknown;
    QString first_wave;  // "第１波の到達を確認", "第1波 11:00", "ただちに津波来襲と予測", or ""
    QString max_height;  // "３ｍ", "巨大", or ""
};

struct TsunamiForecast {
    bool cancelled = false;
    // For the user's prefecture: its strongest grade (None when no region of it
    // is named) and its regions, in the order given.
    TsunamiGrade grade = TsunamiGrade::None;
    QList<TsunamiAreaForecast> areas;
    // For the map: every prefecture with a coast under the forecast, at the
    // strongest grade of its regions (a region may span several prefectures).
    std::vector<std::pair<QString, TsunamiGrade>> coasts;
};

// Reads a 552 message's body for `my_area` (a prefecture, 千葉県). Nothing when
// it is not a forecast of a usable shape; areas of another shape are skipped.
std::optional<TsunamiForecast> read_tsunami_forecast(const QJsonObject &body, const QString &my_area);

// One line for a region: "千葉県九十九里・外房　第1波 11:00　最大 ３ｍ".
QString tsunami_area_text(const TsunamiAreaForecast &area);
