/*
 * Turns per-prefecture intensities or tsunami grades into a map view: a shade per prefecture,
 * strongest first, and a legend with one entry per distinct label. Both builders keep only the
 * strongest entry per prefecture, drop names missing from prefecture_names() and entries without a
 * colour or grade, and then stable-sort by strength. Equal strengths therefore stay in the order
 * of the prefecture table. s_wave_radius_km gives the surface radius of the S-wave front from the
 * hypocentre's depth and a speed.
 */
#include "quake/map_view.h"

#include "common/settings_record.h"
#include "quake/alert_colours.h"

#include <algorithm>
#include <cmath>
#include <map>

bool near_japan(const GeoPoint &point)
{
    // The prefectures lie within 24-46 °N and 122-149 °E; JMA names epicentres
    // out to the Kurils, Sakhalin and the seas east of Ogasawara as its own.
    return point.latitude >= 17 && point.latitude <= 52 && point.longitude >= 115 && point.longitude <= 158;
}

// The front has gone speed × seconds from the hypocentre; at 3.5 km/s for 20 s and 50 km deep that
// is 70 km, and the surface radius is √(4900 − 2500) ≈ 49 km. Until it reaches the surface there
// is no circle.
std::optional<double> s_wave_radius_km(const SWaveFront &front, double seconds)
{
    if (!std::isfinite(seconds) || !std::isfinite(front.depth_km) || !std::isfinite(front.speed_km_s) ||
        front.depth_km < 0 || front.speed_km_s <= 0)
        return std::nullopt;
    const double travelled = front.speed_km_s * seconds;
    if (travelled <= front.depth_km)
        return std::nullopt;
    return std::sqrt(travelled * travelled - front.depth_km * front.depth_km);
}

QuakeMapView intensity_map_view(const PrefectureIntensities &shaking,
                                const std::optional<GeoPoint> &epicentre, const QString &home,
                                const QString &legend_title)
{
    // The strongest of each prefecture; only the 47 are on the map.
    std::map<int, Intensity> strongest;
    for (const auto &[prefecture, intensity] : shaking) {
        // A name that is not a prefecture gives -1 and is left off.
        const int index = prefecture_names().indexOf(prefecture);
        if (index < 0 || !intensity.colours())
            continue;
        // try_emplace keeps the first entry, and a later one replaces it only with a strictly
        // higher rank.
        auto [at, fresh] = strongest.try_emplace(index, intensity);
        if (!fresh && intensity.rank() > at->second.rank())
            at->second = intensity;
    }
    QuakeMapView view;
    view.home = home;
    view.legend_title = legend_title;
    // An epicentre outside the box around Japan is left off the map.
    if (epicentre && near_japan(*epicentre))
        view.epicentre = epicentre;
    // The map holds the entries in index order, so the stable sort leaves ties in prefecture-table
    // order.
    std::vector<std::pair<int, Intensity>> order(strongest.begin(), strongest.end());
    std::stable_sort(order.begin(), order.end(),
                     [](const auto &a, const auto &b) { return a.second.rank() > b.second.rank(); });
    for (const auto &[index, intensity] : order) {
        const QColor fill = intensity.colours()->fill;
        view.shades << MapShade{prefecture_names().at(index), fill};
        // Equal labels come from equal ranks and so sit together after the sort, giving one legend
        // entry each; 4 and 4強 share a fill but keep separate entries.
        if (view.legend.isEmpty() || view.legend.last().label != intensity.label())
            view.legend << MapLegendItem{fill, intensity.label()};
    }
    return view;
}

QuakeMapView tsunami_map_view(const PrefectureGrades &coasts, const QString &home)
{
    std::map<int, TsunamiGrade> strongest;
    for (const auto &[prefecture, grade] : coasts) {
        const int index = prefecture_names().indexOf(prefecture);
        // Prefectures graded None are not shaded, and the strongest grade wins by TsunamiGrade's
        // ordering.
        if (index < 0 || grade == TsunamiGrade::None)
            continue;
        auto [at, fresh] = strongest.try_emplace(index, grade);
        if (!fresh && grade > at->second)
            at->second = grade;
    }
    QuakeMapView view;
    view.home = home;
    view.legend_title = QStringLiteral("津波");
    std::vector<std::pair<int, TsunamiGrade>> order(strongest.begin(), strongest.end());
    std::stable_sort(order.begin(), order.end(),
                     [](const auto &a, const auto &b) { return a.second > b.second; });
    for (const auto &[index, grade] : order) {
        const QColor fill = tsunami_colours(grade).fill;
        view.shades << MapShade{prefecture_names().at(index), fill};
        const QString label = tsunami_grade_text(grade);
        if (view.legend.isEmpty() || view.legend.last().label != label)
            view.legend << MapLegendItem{fill, label};
    }
    return view;
}
