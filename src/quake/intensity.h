#pragma once

#include "quake/alert_colours.h"

#include <QString>

#include <optional>

// A seismic intensity on JMA's scale (震度), as every part of the program holds
// it: read from the service's scale codes, from ten times the intensity (a
// report's `intensity`, the alerts' codes) or from an alert's code as text, and
// giving its label, its colour and its rank.
//
// The alerts' codes are ten times the intensity: 30 is 3, 45 is 4強 (4.5), 50
// 5弱, 55 5強, 60 6弱, 65 6強, 70 7. The service writes its own scale codes
// (`scale`, `maxScale`, `scaleFrom`, `scaleTo`): 10 to 40 for 1 to 4, 45 for
// 5弱, 46 for "5弱 or more, estimated" (the station has not reported yet), 50
// 5強, 55 6弱, 60 6強, 70 7, 0 for 0, -1 unknown, and 99 "or more" as the upper
// bound of a prediction.
// The label of an intensity code given as text, by the alerts' table of ten
// codes ("10" "1" … "40" "4", "45" "4強", "50" "5弱", "55" "5強", "60" "6弱",
// "65" "6強", "70" "7"); any other text, 46 among them, comes back unchanged.
QString format_intensity(const QString &raw);

class Intensity {
public:
    // Nothing known, as the service's -1.
    Intensity() = default;

    static Intensity from_scale(double code);
    static Intensity from_tenfold(double tenfold);
    // An alert's code as text ("50"). A text that is not a number written the
    // plain way ("5+", " 45", "050") is kept as it is, its own label.
    static Intensity from_code(const QString &code);
    // The least intensity of whole level 1 to 4, as the settings give the minimum.
    static Intensity from_whole(int level) { return from_tenfold(10.0 * level); }

    bool known() const { return kind_ == Kind::Tenfold; }
    bool or_more() const { return kind_ == Kind::OrMore; }
    // Ten times the intensity; 0 when not a known one.
    double tenfold() const { return known() ? tenfold_ : 0; }
    // Its place in the order, 0 to 99: 0 unknown, 1 + ten times the intensity
    // for a known one (1 for 0, 31 for 3, 51 for 5弱), 99 for "or more".
    int rank() const;
    // The code as the alerts write it: "50"; a kept text as it was.
    QString code() const;
    // "5弱", "4強", "7"; "不明" when unknown, "程度以上" for "or more"; a code
    // outside the ten (0, 46, 45.5) and a kept text as they are written.
    QString label() const;
    // The colour Japanese earthquake viewers give its level; nothing outside
    // the ten codes. 4強 has the colour of 4.
    std::optional<AlertColours> colours() const;

    bool operator==(const Intensity &) const = default;

private:
    enum class Kind { Unknown, Tenfold, OrMore, Text };
    Kind kind_ = Kind::Unknown;
    double tenfold_ = 0;
    QString text_;
};
