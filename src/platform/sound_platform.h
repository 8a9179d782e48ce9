#pragma once

#include "quake/alarm_sound.h"

#include <memory>

// The chimes rendered at build time (tools/make_chimes), played with Qt
// Multimedia on the system's default sound output as it is at each alert.
// Create and use on the UI thread, after the application object.
std::shared_ptr<AlarmSound> make_platform_alarm_sound();
