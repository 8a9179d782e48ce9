#pragma once

#include "widgets/appearance.h"

#include <QString>

// Test tables name the appearance as the settings dialog's buttons do.
inline AppearanceMode mode_named(const QString &name)
{
    return name == QLatin1String("light") ? AppearanceMode::Light : AppearanceMode::Dark;
}
