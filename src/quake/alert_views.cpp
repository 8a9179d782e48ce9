#include "quake/alert_views.h"

#include <QTimeZone>

QString alert_place_text(const std::optional<QString> &place)
{
    // Early reports (ScalePrompt) give the epicentre as "" until it is known.
    const bool known = place && !place->isEmpty();
    return QStringLiteral("震源: ") + (known ? *place : QStringLiteral("不明"));
}

QString alert_max_text(const Intensity &max_i)
{
    return QStringLiteral("最大震度 ") + max_i.label();
}

QString alert_local_text(const QString &prefecture, const Intensity &local)
{
    if (local.tenfold() <= 0)
        return QString();
    return prefecture + QStringLiteral(" 震度") + local.label();
}

QString quake_time_text(const std::optional<QDateTime> &time)
{
    if (!time || !time->isValid())
        return QString();
    // Japan keeps no daylight saving time: JST is UTC+9 all year.
    const QDateTime jst = time->toTimeZone(QTimeZone(9 * 3600));
    return QStringLiteral("%1日%2時%3分ごろ")
        .arg(jst.date().day())
        .arg(jst.time().hour())
        .arg(jst.time().minute());
}

ReportView report_view(bool full, const std::optional<QString> &place, const Intensity &max_i,
                       const QString &local_text, const QString &time_text)
{
    ReportView view;
    view.full = full;
    view.time_text = time_text;
    view.place_text = alert_place_text(place);
    view.max_text = alert_max_text(max_i);
    view.max_colours = max_i.colours();
    view.local_text = local_text;
    return view;
}

EarlyWarningView early_warning_view(const QString &prefecture, const EarlyWarning &warning, bool cancelled)
{
    EarlyWarningView view;
    view.cancelled = cancelled;
    view.warning = warning;
    if (cancelled)
        view.status_text = QStringLiteral("取り消されました");
    else if (warning.serial > 0)
        view.status_text = QStringLiteral("第%1報").arg(warning.serial);
    view.place_text = QStringLiteral("震源: ") + warning.place.value_or(QStringLiteral("不明"));
    view.intensity_text = prefecture + QStringLiteral(" 予想震度 ") +
                          predicted_intensity_text(warning.scale_from, warning.scale_to);
    return view;
}

EarlyWarningView cancelled_early_warning_view(EarlyWarningView shown)
{
    shown.cancelled = true;
    shown.status_text = QStringLiteral("取り消されました");
    return shown;
}

TsunamiView tsunami_view(const QString &prefecture, const TsunamiForecast &forecast)
{
    TsunamiView view;
    view.grade = forecast.grade;
    view.heading_text = tsunami_grade_text(forecast.grade);
    view.colours = tsunami_colours(forecast.grade);
    view.prefecture_text = prefecture + QStringLiteral("の沿岸");
    for (const TsunamiAreaForecast &area : forecast.areas)
        view.area_lines << tsunami_area_text(area);
    return view;
}

TsunamiView lifted_tsunami_view(TsunamiView shown)
{
    shown.status_text = QStringLiteral("解除");
    return shown;
}
