#pragma once

// Free of Qt, so that the Windows back-end also builds with a bare MinGW
// toolchain.

#include <memory>
#include <vector>

// The display's power and screen saver, as far as an alert needs them. UI
// thread only; no call blocks for long (a back-end that must talk to a service
// sends and does not wait).
class ScreenPower {
public:
    virtual ~ScreenPower() = default;
    // Turns a sleeping display on and ends a running screen saver, as a touch of
    // the mouse would.
    virtual void wake() = 0;
    // While on, the display neither blanks nor sleeps. Released when switched
    // off, and when the object goes.
    virtual void keep_awake(bool on) = 0;
};

// Does nothing.
std::shared_ptr<ScreenPower> make_null_screen_power();

// Passes every call to each of `parts` in turn (a null part is skipped): an X
// server and a desktop's screen saver service at once, say.
std::shared_ptr<ScreenPower> make_screen_power_group(std::vector<std::shared_ptr<ScreenPower>> parts);
