#pragma once

#include "quake/alert_colours.h"
#include "quake/early_warning.h"
#include "quake/intensity.h"
#include "quake/map_view.h"
#include "quake/quake_facts.h"
#include "quake/tsunami_forecast.h"

#include <QString>
#include <QStringList>

#include <optional>

// What each kind of alert window shows. Every text and colour of an alert is
// made here, from the messages, so that the windows only lay them out.

// "震源: 福島県沖"; "震源: 調査中" while the prompt report does not know it yet
// (the service writes ""), "震源: 不明" when it named no place at all.
QString alert_place_text(const std::optional<QString> &place);
// "最大震度 5弱".
QString alert_max_text(const Intensity &max_i);
// "東京都 震度5強": what was observed in the user's prefecture; "" when nothing
// was observed there.
QString alert_local_text(const QString &prefecture, const Intensity &local);

// An earthquake report (or a drill), full screen from 5弱 in the prefecture,
// else a pop-up.
struct ReportView {
    bool full = false;
    bool drill = false;
    QString place_text;
    QString max_text;
    std::optional<AlertColours> max_colours;  // none: the window's own text colour
    QString local_text;                       // "" hides the line
    // What a broadcast says of the quake; "" hides a line.
    QString time_text;       // "1日16時10分ごろ"
    QString magnitude_text;  // "M7.4　深さ ごく浅い"
    QString tsunami_text;    // "この地震による津波の心配はありません"
    QuakeMapView map;        // empty: no map

    bool operator==(const ReportView &) const = default;
};

// `facts` give the lines of the broadcast and the map, on which `home`, the
// user's prefecture, is outlined.
ReportView report_view(bool full, const std::optional<QString> &place, const Intensity &max_i,
                       const QString &local_text = {}, const QuakeFacts &facts = {},
                       const QString &home = {});

// An earthquake early warning for the prefecture.
struct EarlyWarningView {
    QString status_text;     // "第2報", "取り消されました"
    QString place_text;      // "震源: 茨城県南部"
    QString intensity_text;  // "東京都 予想震度 4～5弱"
    bool cancelled = false;  // nothing is on its way any more: no countdown
    EarlyWarning warning;    // what the countdown counts to (arrival_text)
    QuakeMapView map;        // predicted intensities, the S-wave front until cancelled

    bool operator==(const EarlyWarningView &) const = default;
};

EarlyWarningView early_warning_view(const QString &prefecture, const EarlyWarning &warning, bool cancelled);
// The same window once its warning is cancelled: the texts it showed stay.
EarlyWarningView cancelled_early_warning_view(EarlyWarningView shown);

// A tsunami forecast for the prefecture, or its lifting.
struct TsunamiView {
    QString heading_text;     // "津波警報"
    AlertColours colours;     // the grade's
    QString prefecture_text;  // "千葉県の沿岸"
    // The prefecture's regions in the order given, one to a line; beyond
    // k_tsunami_area_lines the last line sums up the rest in `more_text`
    // ("ほか 3 区域").
    QStringList area_lines;
    QString more_text;
    QString status_text;  // "解除" once lifted, else ""
    bool lifted = false;
    TsunamiGrade grade = TsunamiGrade::None;
    QuakeMapView map;  // every prefecture whose coast is under the forecast, by grade

    bool operator==(const TsunamiView &) const = default;
};

// Lines a tsunami window gives the regions, the summing-up line among them.
inline constexpr qsizetype k_tsunami_area_lines = 5;

TsunamiView tsunami_view(const QString &prefecture, const TsunamiForecast &forecast);
// The same window once the forecast no longer names the prefecture.
TsunamiView lifted_tsunami_view(TsunamiView shown);
