#include "platform/screen_platform.h"

// A platform whose display power we cannot reach.

std::shared_ptr<ScreenPower> make_platform_screen_power()
{
    return make_null_screen_power();
}
