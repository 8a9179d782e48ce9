#pragma once

#include "quake/alert_colours.h"
#include "quake/early_warning.h"
#include "quake/intensity.h"
#include "quake/tsunami_forecast.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

// What each kind of alert window shows. Every text and colour of an alert is
// made here, from the messages, so that the windows only lay them out.

// "震源: 福島県沖", or "震源: 不明" when the service named no place (or "" while
// the prompt report does not know it yet).
QString alert_place_text(const std::optional<QString> &place);
// "最大震度 5弱".
QString alert_max_text(const Intensity &max_i);
// "東京都 震度5強": what was observed in the user's prefecture; "" when nothing
// was observed there.
QString alert_local_text(const QString &prefecture, const Intensity &local);

// "1日16時10分ごろ": when a quake happened, in JST, as broadcasts say it; ""
// when not known.
QString quake_time_text(const std::optional<QDateTime> &time);

// An earthquake report (or a drill), full screen from 5弱 in the prefecture,
// else a pop-up.
struct ReportView {
    bool full = false;
    bool drill = false;
    QString time_text;  // "" hides the line
    QString place_text;
    QString max_text;
    std::optional<AlertColours> max_colours;  // none: the window's own text colour
    QString local_text;                       // "" hides the line

    bool operator==(const ReportView &) const = default;
};

ReportView report_view(bool full, const std::optional<QString> &place, const Intensity &max_i,
                       const QString &local_text = {}, const QString &time_text = {});

// An earthquake early warning for the prefecture.
struct EarlyWarningView {
    QString status_text;     // "第2報", "取り消されました"
    QString place_text;      // "震源: 茨城県南部"
    QString intensity_text;  // "東京都 予想震度 4～5弱"
    bool cancelled = false;  // nothing is on its way any more: no countdown
    EarlyWarning warning;    // what the countdown counts to (arrival_text)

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
    QStringList area_lines;   // each region of the prefecture, in the order given
    QString status_text;      // "解除" once lifted, else ""
    TsunamiGrade grade = TsunamiGrade::None;

    bool operator==(const TsunamiView &) const = default;
};

TsunamiView tsunami_view(const QString &prefecture, const TsunamiForecast &forecast);
// The same window once the forecast no longer names the prefecture.
TsunamiView lifted_tsunami_view(TsunamiView shown);
