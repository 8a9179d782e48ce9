#pragma once

#include "common/appearance_mode.h"
#include "common/settings_record.h"

#include <QString>
#include <QVariantMap>

// The choices kept from one run to the next. Each one is valid: a settings
// file is read value by value, and a value that is missing or not one the
// program can take gives that value's default, whatever the rest holds.
struct SavedSettings {
    AppearanceMode appearance = AppearanceMode::Dark;
    bool eq_enabled = k_default_eq_enabled;
    QString my_area = default_my_area();
    int min_intensity = k_default_min_intensity;
    bool fullscreen = false;
    // The screen of the last full-screen window, as QScreen::name() gives it
    // ("HDMI-1" on X11, "\\.\DISPLAY2" on Windows); empty when none is known.
    QString screen;
    bool start_at_login = false;

    bool operator==(const SavedSettings &) const = default;
};

// From the values as a settings store gives them, by key: text from an INI
// file; text or 32-bit numbers from the Windows registry; anything at all from
// a hand-edited file. Unknown keys are ignored.
SavedSettings saved_settings_from(const QVariantMap &values);

// The values to store, by key: words, whole numbers and names, so that the
// file stays readable and editable by hand.
QVariantMap saved_settings_values(const SavedSettings &settings);
