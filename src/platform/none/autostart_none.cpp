#include "platform/autostart.h"

// A platform with no way of starting a program at login that we know of: the
// settings dialog's switch stays off and disabled.

std::shared_ptr<Autostart> make_platform_autostart()
{
    return nullptr;
}
