/*
 * Turns quake messages into what the alert windows show: every text, colour and map comes from
 * here. report_view merges a quake's facts into the broadcast lines and the map.
 * early_warning_view adds an S-wave front while the warning stands. tsunami_view lists the
 * prefecture's regions up to a fixed number of lines. The cancelled and lifted variants take the
 * view already shown and change only its status, so the window keeps what it said.
 */
#include "quake/alert_views.h"

QString alert_place_text(const std::optional<QString> &place)
{
    // Early reports (ScalePrompt) give the epicentre as "" until it is known.
    if (place && place->isEmpty())
        return QStringLiteral("震源: 調査中");
    return QStringLiteral("震源: ") + place.value_or(QStringLiteral("不明"));
}

QString alert_max_text(const Intensity &max_i)
{
    return QStringLiteral("最大震度 ") + max_i.label();
}

QString alert_local_text(const QString &prefecture, const Intensity &local)
{
    // Zero or below means nothing was observed in the prefecture, and the empty text hides the
    // line.
    if (local.tenfold() <= 0)
        return QString();
    return prefecture + QStringLiteral(" 震度") + local.label();
}

ReportView report_view(bool full, const std::optional<QString> &place, const Intensity &max_i,
                       const QString &local_text, const QuakeFacts &facts, const QString &home)
{
    ReportView view;
    view.full = full;
    view.place_text = alert_place_text(place);
    view.max_text = alert_max_text(max_i);
    view.max_colours = max_i.colours();
    view.local_text = local_text;
    if (facts.time)
        view.time_text = origin_time_text(facts.time->value);
    // Unwraps a fact to its value, or nullopt when the fact is absent, so the text helpers see
    // only values.
    const auto value = [](const auto &fact) { return fact ? std::optional(fact->value) : std::nullopt; };
    QStringList size;
    // Magnitude and depth are joined by a full-width space, and an empty part is dropped; a depth
    // alone gives no separator.
    for (const QString &part : {magnitude_text(value(facts.magnitude)), depth_text(value(facts.depth_km))})
        if (!part.isEmpty())
            size << part;
    view.magnitude_text = size.join(QStringLiteral("　"));
    if (facts.domestic_tsunami)
        view.tsunami_text = domestic_tsunami_text(facts.domestic_tsunami->value);
    view.map = intensity_map_view(facts.shaking ? facts.shaking->value : PrefectureIntensities{},
                                  value(facts.epicentre), home, QStringLiteral("震度"));
    // An empty map is replaced by a default-built one, which the view reads as no map.
    if (view.map.empty())
        view.map = QuakeMapView();
    return view;
}

EarlyWarningView early_warning_view(const QString &prefecture, const EarlyWarning &warning, bool cancelled)
{
    EarlyWarningView view;
    view.cancelled = cancelled;
    view.warning = warning;
    // A serial of zero or below leaves the status empty when the warning is not cancelled.
    if (cancelled)
        view.status_text = QStringLiteral("取り消されました");
    else if (warning.serial > 0)
        view.status_text = QStringLiteral("第%1報").arg(warning.serial);
    view.place_text = QStringLiteral("震源: ") + warning.place.value_or(QStringLiteral("不明"));
    view.intensity_text = prefecture + QStringLiteral(" 予想震度 ") +
                          predicted_intensity_text(warning.scale_from, warning.scale_to);
    view.map =
        intensity_map_view(warning.predicted, warning.epicentre, prefecture, QStringLiteral("予想震度"));
    // Nothing spreads any more once cancelled.
    if (!cancelled && view.map.epicentre && warning.depth_km && warning.origin_time)
        view.map.s_wave = SWaveFront{*warning.origin_time, *warning.depth_km, k_s_wave_km_s};
    return view;
}

EarlyWarningView cancelled_early_warning_view(EarlyWarningView shown)
{
    // Texts, map and front stay as they were shown; only the flag and the status change.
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
    const qsizetype count = forecast.areas.size();
    // With more regions than lines, the last line sums up the rest.
    const qsizetype listed = count > k_tsunami_area_lines ? k_tsunami_area_lines - 1 : count;
    // With 7 regions and 5 lines, 4 are listed and more_text reads ほか 3 区域; with exactly 5, all
    // are listed and no summing line appears.
    for (qsizetype i = 0; i < listed; ++i)
        view.area_lines << tsunami_area_text(forecast.areas[i]);
    if (listed < count)
        view.more_text = QStringLiteral("ほか %1 区域").arg(count - listed);
    view.map = tsunami_map_view(forecast.coasts, prefecture);
    return view;
}

TsunamiView lifted_tsunami_view(TsunamiView shown)
{
    // Heading, regions and map stay as shown, so the user can still see what was lifted.
    shown.status_text = QStringLiteral("解除");
    shown.lifted = true;
    return shown;
}
