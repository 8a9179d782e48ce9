#pragma once

#include "common/screen_power.h"

#include <chrono>
#include <memory>

// How often an X server is told of activity while the screen is kept awake:
// below the shortest screen saver time-out a desktop offers (one minute).
inline constexpr std::chrono::milliseconds k_x11_keep_awake_period{20'000};

// The X server the application is on: ForceScreenSaver(Reset) and, where the
// server has DPMS enabled, DPMS on. Keeping awake repeats the reset every
// `period`. Nothing when the application is not on X11. Create and use on the
// UI thread, after the application object.
std::shared_ptr<ScreenPower>
make_x11_screen_power(std::chrono::milliseconds period = k_x11_keep_awake_period);
