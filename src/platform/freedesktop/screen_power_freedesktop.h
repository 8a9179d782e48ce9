#pragma once

#include "common/screen_power.h"

#include <memory>

class QDBusConnection;

// org.freedesktop.ScreenSaver on `bus`: SimulateUserActivity to wake, Inhibit
// and UnInhibit to keep awake. Calls are sent without waiting; a desktop without
// the service simply answers with an error. Nothing when `bus` is not
// connected. Create and use on the UI thread.
std::shared_ptr<ScreenPower> make_freedesktop_screen_power(const QDBusConnection &bus);
