#include "platform/screen_platform.h"

#include "platform/freedesktop/screen_power_freedesktop.h"
#include "platform/x11/screen_power_x11.h"

#include <QDBusConnection>

std::shared_ptr<ScreenPower> make_platform_screen_power()
{
    std::vector<std::shared_ptr<ScreenPower>> parts;
#ifdef LUMAROO_HAVE_XCB
    parts.push_back(make_x11_screen_power());
#endif
    // Under Wayland the desktop's service is the only way; under X11 it also
    // ends the desktop's own locker, which the X server does not know of.
    parts.push_back(make_freedesktop_screen_power(QDBusConnection::sessionBus()));
    return make_screen_power_group(std::move(parts));
}
