#pragma once

#include "quake/alert_kind.h"

// Sounds an alert's chime. UI thread only; neither call blocks, and without a
// sound device both quietly do nothing.
class AlarmSound {
public:
    virtual ~AlarmSound() = default;
    // Starts the kind's chime (chime_plan), ending any chime still sounding.
    virtual void play(AlertKind kind) = 0;
    virtual void stop() = 0;
};
