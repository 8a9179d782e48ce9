#pragma once

#include "common/saved_settings.h"

#include <QString>

// One line per settings record, so that a failed comparison shows every value.
inline QString describe(const SavedSettings &s)
{
    return QStringLiteral("%1 | alerts %2 | %3 | %4 | %5 | screen '%6' | login %7")
        .arg(s.appearance == AppearanceMode::Light ? QStringLiteral("light") : QStringLiteral("dark"))
        .arg(s.eq_enabled ? QStringLiteral("on") : QStringLiteral("off"))
        .arg(s.my_area)
        .arg(s.min_intensity)
        .arg(s.fullscreen ? QStringLiteral("full screen") : QStringLiteral("windowed"))
        .arg(s.screen)
        .arg(s.start_at_login ? QStringLiteral("on") : QStringLiteral("off"));
}
