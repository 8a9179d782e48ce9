#pragma once

#include "app/alert_window.h"
#include "quake/alert_views.h"

class FittedLabel;

// An earthquake report: a map of the shaking beside the origin time, the
// epicentre, the magnitude and depth, the maximum intensity on its colour,
// what was observed in the prefecture and the tsunami line. Full screen in
// red for an intensity of 5弱 or more where the user lives, readable across a
// room, closed by a click anywhere, Escape or "閉じる"; else a pop-up with a
// red rim above the other windows, the main window usable underneath,
// following the light or dark appearance. A later report of the same quake
// changes it in place.
class ReportWindow : public AlertWindow {
    Q_OBJECT
public:
    // Full screen or a pop-up as `view` says; "emergency_full" or
    // "emergency_popup" by name, its parts named after it.
    ReportWindow(const ReportView &view, QWidget *main_window);

    void show_report(const ReportView &view);

private:
    FittedLabel *time_label_ = nullptr;
    FittedLabel *place_label_ = nullptr;
    FittedLabel *magnitude_label_ = nullptr;
    FittedLabel *max_label_ = nullptr;
    FittedLabel *local_label_ = nullptr;
    FittedLabel *tsunami_label_ = nullptr;
    ColourPair text_colour_;
    int intensity_padding_ = 0;  // design pixels around the coloured maximum
    int intensity_radius_ = 0;
};
