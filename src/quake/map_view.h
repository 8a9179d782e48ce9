#pragma once

#include "quake/geo_point.h"
#include "quake/intensity.h"
#include "quake/tsunami_forecast.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

// What an alert window's map shows, as plain data made by the core from the
// messages: which prefectures are coloured and how, where the epicentre lies,
// whose prefecture is outlined, the legend, and for an early warning the
// S-wave front. How it is framed follows from it and the prefectures' shapes
// (prefecture_map.h); a widget only paints it.

// Around Japan and its seas: where an epicentre is drawn and framed. A foreign
// quake's epicentre (Alaska, Chile) is left off the map.
bool near_japan(const GeoPoint &point);

struct MapShade {
    QString prefecture;  // as in the 47 names of the settings: 東京都
    QColor fill;

    bool operator==(const MapShade &) const = default;
};

struct MapLegendItem {
    QColor fill;
    QString label;  // "6弱", "津波警報"

    bool operator==(const MapLegendItem &) const = default;
};

// The main shaking of an early warning, spreading from the hypocentre.
struct SWaveFront {
    QDateTime origin;       // the quake's origin time
    double depth_km = 0;    // of the hypocentre
    double speed_km_s = 0;  // of the S-wave

    bool operator==(const SWaveFront &) const = default;
};

// S-waves travel about 3.5 km/s through the upper crust and faster below;
// over the few hundred kilometres an early warning is about, the middle.
inline constexpr double k_s_wave_km_s = 3.75;

// How far from the epicentre, along the surface, the S-wave front has come
// `seconds` after the origin: sqrt((v t)² - depth²) once v t has passed the
// depth; nothing before that, or for a front that is not a real one.
std::optional<double> s_wave_radius_km(const SWaveFront &front, double seconds);

struct QuakeMapView {
    QList<MapShade> shades;  // one per prefecture at most
    std::optional<GeoPoint> epicentre;
    QString home;          // the user's prefecture, outlined
    QString legend_title;  // "震度", "予想震度", "津波"
    QList<MapLegendItem> legend;
    std::optional<SWaveFront> s_wave;

    // Nothing to show: no map at all.
    bool empty() const { return shades.isEmpty() && !epicentre; }
    bool operator==(const QuakeMapView &) const = default;
};

// The intensity of each prefecture, strongest first once made into a view.
using PrefectureIntensities = std::vector<std::pair<QString, Intensity>>;

// Prefectures coloured by their intensity (only those with a colour of the
// scale), the legend of the intensities present, strongest first.
QuakeMapView intensity_map_view(const PrefectureIntensities &shaking,
                                const std::optional<GeoPoint> &epicentre, const QString &home,
                                const QString &legend_title);

using PrefectureGrades = std::vector<std::pair<QString, TsunamiGrade>>;

// Coasts coloured by their tsunami grade, the legend of the grades present.
QuakeMapView tsunami_map_view(const PrefectureGrades &coasts, const QString &home);
