#pragma once

// Starting the program when the user logs in. Free of Qt, so that the Windows
// back-end also builds with a bare MinGW toolchain.

#include <memory>

class Autostart {
public:
    virtual ~Autostart() = default;

    // Registers the running executable to start at the user's login, or
    // removes that registration; false when the system refused.
    virtual bool set_enabled(bool on) = 0;
};

// An XDG autostart entry on Linux, the per-user Run value on Windows, or null
// where the platform offers neither.
std::shared_ptr<Autostart> make_platform_autostart();
