#pragma once

#include <optional>

// A place on the earth, WGS84 degrees, north and east positive.
struct GeoPoint {
    double latitude = 0;
    double longitude = 0;

    bool operator==(const GeoPoint &) const = default;
};

// A latitude and longitude from the service: finite, on the earth, and not
// its -200 for "unknown". Nothing otherwise.
std::optional<GeoPoint> geo_point(double latitude, double longitude);

// The distance between two places along the earth's surface, in kilometres.
double distance_km(const GeoPoint &a, const GeoPoint &b);
