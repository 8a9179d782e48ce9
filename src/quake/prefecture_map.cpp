#include "quake/prefecture_map.h"

#include "common/settings_record.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QResource>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

const double k_aspect = std::cos(k_map_centre_latitude * std::numbers::pi / 180);

// Far more than the 47 prefectures' simplified boundaries hold (about 14,000
// points): bounds what a broken resource could make the program keep.
constexpr qsizetype k_max_points = 500'000;

// A part smaller than this share of the prefecture's largest is an island
// left out of its framing.
constexpr double k_main_part_share = 0.25;

// Framing: once the shaking spreads over more than this share of the main
// islands' width or height, all of them are shown.
constexpr double k_wide_share = 0.7;
// The margin around what is framed, as a share of its larger side, and the
// least the frame spans (map units, about 330 km).
constexpr double k_margin_share = 0.08;
constexpr double k_least_span = 3.0;

// A front whose prefecture is unknown is drawn this far out, then stops.
constexpr double k_default_reach_km = 1000;
constexpr double k_most_reach_km = 3000;
// An origin this far ahead of the clock is not taken for a coming quake.
constexpr double k_most_early_s = 60;
// No quake is deeper: a front from further down is not a real one.
constexpr double k_most_depth_km = 1000;

struct Ring {
    QPolygonF points;
    double area = 0;
};

// One ring of [longitude, latitude] pairs, projected; nothing when any point
// is not one on the earth or there are too few for an area.
std::optional<Ring> read_ring(const QJsonValue &value, qsizetype &budget)
{
    if (!value.isArray())
        return std::nullopt;
    const QJsonArray points = value.toArray();
    if (points.size() < 3 || points.size() > budget)
        return std::nullopt;
    budget -= points.size();
    Ring ring;
    ring.points.reserve(points.size());
    for (const QJsonValue &p : points) {
        const QJsonArray pair = p.toArray();
        if (pair.size() < 2 || !pair.at(0).isDouble() || !pair.at(1).isDouble())
            return std::nullopt;
        const std::optional<GeoPoint> g = geo_point(pair.at(1).toDouble(), pair.at(0).toDouble());
        if (!g)
            return std::nullopt;
        ring.points << map_point(*g);
    }
    // The shoelace formula: the ring's area in square map units, either way round.
    double twice = 0;
    for (qsizetype i = 0; i < ring.points.size(); ++i) {
        const QPointF &a = ring.points[i];
        const QPointF &b = ring.points[(i + 1) % ring.points.size()];
        twice += a.x() * b.y() - b.x() * a.y();
    }
    ring.area = std::abs(twice) / 2;
    return ring;
}

// A polygon's rings: the outer one first, then its holes.
std::vector<Ring> read_polygon(const QJsonValue &value, qsizetype &budget)
{
    std::vector<Ring> rings;
    for (const QJsonValue &r : value.toArray()) {
        std::optional<Ring> ring = read_ring(r, budget);
        if (!ring) {
            // Without its outer ring the holes mean nothing.
            if (rings.empty())
                return {};
            continue;
        }
        rings.push_back(std::move(*ring));
    }
    return rings;
}

std::optional<PrefectureShape> read_feature(const QJsonObject &feature, qsizetype &budget)
{
    const QJsonValue name =
        feature.value(QLatin1String("properties")).toObject().value(QLatin1String("name"));
    if (!name.isString() || !prefecture_names().contains(name.toString()))
        return std::nullopt;
    const QJsonObject geometry = feature.value(QLatin1String("geometry")).toObject();
    const QString type = geometry.value(QLatin1String("type")).toString();
    const QJsonValue coordinates = geometry.value(QLatin1String("coordinates"));
    std::vector<std::vector<Ring>> parts;
    if (type == QLatin1String("Polygon")) {
        parts.push_back(read_polygon(coordinates, budget));
    } else if (type == QLatin1String("MultiPolygon")) {
        for (const QJsonValue &polygon : coordinates.toArray())
            parts.push_back(read_polygon(polygon, budget));
    } else {
        return std::nullopt;
    }
    std::erase_if(parts, [](const std::vector<Ring> &rings) { return rings.empty(); });
    if (parts.empty())
        return std::nullopt;

    PrefectureShape shape;
    shape.name = name.toString();
    shape.outline.setFillRule(Qt::OddEvenFill);
    double largest = 0;
    for (const std::vector<Ring> &rings : parts)
        largest = std::max(largest, rings.front().area);
    for (const std::vector<Ring> &rings : parts) {
        for (const Ring &ring : rings) {
            shape.outline.addPolygon(ring.points);
            shape.outline.closeSubpath();
        }
        if (rings.front().area >= k_main_part_share * largest)
            shape.main_bounds = shape.main_bounds.united(rings.front().points.boundingRect());
    }
    shape.bounds = shape.outline.boundingRect();
    return shape;
}

// The rectangle around `r` with the aspect `aspect`, as large as needed.
QRectF with_aspect(const QRectF &r, double aspect)
{
    QRectF out = r;
    if (r.width() / r.height() < aspect)
        out.setWidth(r.height() * aspect);
    else
        out.setHeight(r.width() / aspect);
    out.moveCenter(r.center());
    return out;
}

}  // namespace

QPointF map_point(const GeoPoint &point)
{
    return {(point.longitude - k_map_centre_longitude) * k_aspect, k_map_centre_latitude - point.latitude};
}

GeoPoint geo_of(const QPointF &map)
{
    return {k_map_centre_latitude - map.y(), map.x() / k_aspect + k_map_centre_longitude};
}

std::shared_ptr<const PrefectureMap> PrefectureMap::from_geojson(const QByteArray &bytes)
{
    auto map = std::make_shared<PrefectureMap>();
    const QJsonDocument doc = QJsonDocument::fromJson(bytes);
    qsizetype budget = k_max_points;
    for (const QJsonValue &f : doc.object().value(QLatin1String("features")).toArray()) {
        std::optional<PrefectureShape> shape = read_feature(f.toObject(), budget);
        if (!shape || map->find(shape->name))
            continue;
        // Okinawa lies far to the south-west of the main islands.
        if (shape->name != QStringLiteral("沖縄県"))
            map->main_islands_ = map->main_islands_.united(shape->main_bounds);
        map->prefectures_.push_back(std::move(*shape));
    }
    if (map->main_islands_.isEmpty()) {
        for (const PrefectureShape &shape : map->prefectures_)
            map->main_islands_ = map->main_islands_.united(shape.main_bounds);
    }
    return map;
}

const PrefectureShape *PrefectureMap::find(const QString &name) const
{
    const auto at = std::find_if(prefectures_.begin(), prefectures_.end(),
                                 [&name](const PrefectureShape &s) { return s.name == name; });
    return at == prefectures_.end() ? nullptr : &*at;
}

std::shared_ptr<const PrefectureMap> load_built_in_prefecture_map()
{
    // 出典：「国土数値情報（行政区域データ）」（国土交通省）を加工して作成
    // Compiled in, so nothing is read from disk.
    return PrefectureMap::from_geojson(
        QResource(QStringLiteral(":/map/prefectures.geojson")).uncompressedData());
}

QRectF frame_map(const QuakeMapView &view, const PrefectureMap &map, double aspect)
{
    if (!std::isfinite(aspect) || aspect <= 0)
        aspect = 1;
    QRectF japan = map.main_islands();
    if (japan.isEmpty())
        japan = QRectF(map_point({46, 128}), map_point({30, 146}));

    QRectF shown;
    const auto add = [&shown](const QRectF &r) { shown = shown.isNull() ? r : shown.united(r); };
    for (const MapShade &shade : view.shades)
        if (const PrefectureShape *s = map.find(shade.prefecture))
            add(s->main_bounds);
    if (const PrefectureShape *s = map.find(view.home))
        add(s->main_bounds);
    if (view.epicentre && near_japan(*view.epicentre)) {
        // A point has no area, and QRectF::united() passes over what has none.
        const QPointF e = map_point(*view.epicentre);
        add(QRectF(e - QPointF(0.01, 0.01), QSizeF(0.02, 0.02)));
    }
    if (shown.isNull())
        shown = japan;
    else if (shown.width() > k_wide_share * japan.width() || shown.height() > k_wide_share * japan.height())
        shown = shown.united(japan);

    const double margin = k_margin_share * std::max(shown.width(), shown.height());
    shown.adjust(-margin, -margin, margin, margin);
    if (shown.width() < k_least_span || shown.height() < k_least_span) {
        const QPointF centre = shown.center();
        shown.setSize(shown.size().expandedTo(QSizeF(k_least_span, k_least_span)));
        shown.moveCenter(centre);
    }
    return with_aspect(shown, aspect);
}

std::optional<double> s_wave_reach_km(const QuakeMapView &view, const PrefectureMap &map)
{
    if (!view.s_wave || !view.epicentre)
        return std::nullopt;
    const PrefectureShape *home = map.find(view.home);
    if (!home || home->main_bounds.isEmpty())
        return k_default_reach_km;
    const QPointF e = map_point(*view.epicentre);
    // East-west, a map unit spans cos(latitude) / cos 36° of a meridian's.
    const double east_km =
        k_km_per_map_unit * std::cos(view.epicentre->latitude * std::numbers::pi / 180) / k_aspect;
    double reach = 0;
    const QRectF b = home->main_bounds;
    for (const QPointF &corner : {b.topLeft(), b.topRight(), b.bottomLeft(), b.bottomRight()}) {
        const double dx = (corner.x() - e.x()) * east_km;
        const double dy = (corner.y() - e.y()) * k_km_per_map_unit;
        reach = std::max(reach, std::hypot(dx, dy));
    }
    return std::min(reach, k_most_reach_km);
}

SWaveState s_wave_state(const QuakeMapView &view, const PrefectureMap &map, const QDateTime &now)
{
    SWaveState state;
    const std::optional<double> reach = s_wave_reach_km(view, map);
    if (!reach || !view.s_wave->origin.isValid() || !now.isValid())
        return state;
    const SWaveFront &front = *view.s_wave;
    const double seconds = double(front.origin.msecsTo(now)) / 1000;
    const bool real = std::isfinite(front.depth_km) && front.depth_km >= 0 &&
                      front.depth_km <= k_most_depth_km && std::isfinite(front.speed_km_s) &&
                      front.speed_km_s > 0;
    if (!real || seconds < -k_most_early_s) {
        state.phase = SWaveState::Phase::Past;
        return state;
    }
    const std::optional<double> radius = s_wave_radius_km(front, seconds);
    if (!radius) {
        state.phase = SWaveState::Phase::Below;
        return state;
    }
    state.radius_km = *radius;
    state.phase = *radius > *reach ? SWaveState::Phase::Past : SWaveState::Phase::Spreading;
    return state;
}
