/*
 * Checks coordinates from the service and measures the great-circle distance between two points;
 * geo_point decides what becomes a GeoPoint, so distance_km receives finite degrees in range.
 */
#include "quake/geo_point.h"

#include <algorithm>
#include <cmath>

std::optional<GeoPoint> geo_point(double latitude, double longitude)
{
    if (!std::isfinite(latitude) || !std::isfinite(longitude))
        return std::nullopt;
    // Bounds are inclusive, so the poles and ±180° pass, while the service's -200 for unknown
    // fails.
    if (latitude < -90 || latitude > 90 || longitude < -180 || longitude > 180)
        return std::nullopt;
    return GeoPoint{latitude, longitude};
}

double distance_km(const GeoPoint &a, const GeoPoint &b)
{
    // Haversine on a sphere of the earth's mean radius: close enough for
    // telling two epicentres apart.
    constexpr double k_earth_radius_km = 6371.0;
    constexpr double k_radians = 3.14159265358979323846 / 180.0;
    const double dlat = (b.latitude - a.latitude) * k_radians;
    const double dlon = (b.longitude - a.longitude) * k_radians;
    const double h = std::sin(dlat / 2) * std::sin(dlat / 2) + std::cos(a.latitude * k_radians) *
                                                                   std::cos(b.latitude * k_radians) *
                                                                   std::sin(dlon / 2) * std::sin(dlon / 2);
    // Rounding can push h slightly above 1 for nearly opposite points, and the clamp keeps asin
    // defined; two equator points 90° apart give h = 0.5, so 2·6371·asin(√0.5) ≈ 10008 km.
    return 2 * k_earth_radius_km * std::asin(std::sqrt(std::min(1.0, h)));
}
