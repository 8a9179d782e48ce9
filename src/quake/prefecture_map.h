#pragma once

#include "quake/map_view.h"

#include <QByteArray>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

// The 47 prefectures' boundaries, projected once for every map the alert
// windows draw.
//
// The projection is equirectangular with the aspect of 36 °N, the middle of
// Honshu: x = (longitude - 137°) cos 36°, y = 36° - latitude, so a map unit is
// a degree of latitude (about 111 km) and y grows southward as on a screen.
// Within Japan's 24-46 °N the scale east-west is off by at most about 20 %,
// far less than anyone sees on a map of a few hundred pixels, and shapes keep
// the look of the maps broadcasters show.

inline constexpr double k_map_centre_latitude = 36;
inline constexpr double k_map_centre_longitude = 137;
// Kilometres along a meridian per map unit (a degree of latitude).
inline constexpr double k_km_per_map_unit = 111.2;

QPointF map_point(const GeoPoint &point);
GeoPoint geo_of(const QPointF &map);

struct PrefectureShape {
    QString name;          // 東京都
    QPainterPath outline;  // every part and hole, in map units (odd-even fill)
    QRectF bounds;         // of the whole outline
    // Of its main parts, without islands far out at sea (小笠原 of 東京都, the
    // 奄美 and トカラ islands of 鹿児島県): the parts at least a quarter the
    // size of its largest. What framing a prefecture means.
    QRectF main_bounds;
};

class PrefectureMap {
public:
    // Reads a GeoJSON FeatureCollection of prefectures: one feature each with
    // its `name` among the 47 and a Polygon or MultiPolygon of WGS84 [lon, lat]
    // rings. Features, rings and points of another shape, or off the earth,
    // are skipped; a document that is not one gives an empty map.
    static std::shared_ptr<const PrefectureMap> from_geojson(const QByteArray &bytes);

    const std::vector<PrefectureShape> &prefectures() const { return prefectures_; }
    const PrefectureShape *find(const QString &name) const;
    bool empty() const { return prefectures_.empty(); }
    // The main islands, 北海道 to 鹿児島県 (their main parts): the frame of all Japan.
    QRectF main_islands() const { return main_islands_; }

private:
    std::vector<PrefectureShape> prefectures_;
    QRectF main_islands_;
};

// The prefecture boundaries built into the program (data/prefectures.geojson,
// a Qt resource), read and projected: some milliseconds and a few megabytes
// while it runs, so on a worker, once, at start; the map is then shared by
// everything that draws it.
std::shared_ptr<const PrefectureMap> load_built_in_prefecture_map();

// How a map view is framed on a map of `aspect` (width / height), in map
// units: the coloured prefectures, the user's and the epicentre, with a margin;
// all of the main islands once they spread over much of the country; always
// at least a few hundred kilometres across, so that a quake felt in one
// prefecture shows its neighbours too.
QRectF frame_map(const QuakeMapView &view, const PrefectureMap &map, double aspect);

// How far from the epicentre, along the surface, the S-wave front must have
// come to have passed every part of the user's prefecture (its main parts);
// nothing when the view has no S-wave front or no epicentre.
std::optional<double> s_wave_reach_km(const QuakeMapView &view, const PrefectureMap &map);

// Where an early warning's S-wave front is at `now`: not yet at the surface,
// spreading (its radius), or past the user's prefecture, when it is no more
// drawn. A front whose origin lies more than a minute ahead of `now` (a clock
// gone wrong) counts as past: nothing is drawn for it.
struct SWaveState {
    enum class Phase { None, Below, Spreading, Past };
    Phase phase = Phase::None;
    double radius_km = 0;
};
SWaveState s_wave_state(const QuakeMapView &view, const PrefectureMap &map, const QDateTime &now);
