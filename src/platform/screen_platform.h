#pragma once

#include "common/screen_power.h"

#include <chrono>
#include <memory>

class QDBusConnection;

// The display's power on the platform the program runs on: on Linux the X
// server (when the application is on X11) and the desktop's
// org.freedesktop.ScreenSaver service together; on Windows the thread execution
// state and a zero mouse move. Create and use on the UI thread, after the
// application object.
std::shared_ptr<ScreenPower> make_platform_screen_power();

// How often an X server is told of activity while the screen is kept awake:
// below the shortest screen saver time-out a desktop offers (one minute).
inline constexpr std::chrono::milliseconds k_x11_keep_awake_period{20'000};

// The X server the application is on: ForceScreenSaver(Reset) and, where the
// server has DPMS enabled, DPMS on. Keeping awake repeats the reset every
// `period`. Nothing when the application is not on X11.
std::shared_ptr<ScreenPower>
make_x11_screen_power(std::chrono::milliseconds period = k_x11_keep_awake_period);

// org.freedesktop.ScreenSaver on `bus`: SimulateUserActivity to wake, Inhibit
// and UnInhibit to keep awake. Calls are sent without waiting; a desktop without
// the service simply answers with an error.
std::shared_ptr<ScreenPower> make_freedesktop_screen_power(const QDBusConnection &bus);
