#pragma once

#include "common/screen_power.h"

#include <memory>

// The display's power on the platform the program runs on: on Linux the X
// server (when the application is on X11) and the desktop's
// org.freedesktop.ScreenSaver service together; on Windows the thread execution
// state and a zero mouse move. Create and use on the UI thread, after the
// application object.
std::shared_ptr<ScreenPower> make_platform_screen_power();
