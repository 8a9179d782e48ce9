#include "platform/x11/screen_power_x11.h"

#include <QGuiApplication>
#include <QTimer>

#include <xcb/dpms.h>
#include <xcb/xcb.h>

#include <cstdlib>

namespace {

// Qt's own connection to the X server the windows are on, or nothing when the
// application runs on another platform (Wayland, offscreen) or is gone.
xcb_connection_t *qt_connection()
{
    if (!qGuiApp)
        return nullptr;
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

// DPMS on, if the server has the extension and DPMS is enabled: a request of an
// extension the server lacks would close the whole connection, Qt's included.
void force_display_on(xcb_connection_t *c)
{
    const xcb_query_extension_reply_t *dpms = xcb_get_extension_data(c, &xcb_dpms_id);
    if (!dpms || !dpms->present)
        return;
    xcb_dpms_info_reply_t *info = xcb_dpms_info_reply(c, xcb_dpms_info(c), nullptr);
    if (!info)
        return;
    const bool enabled = info->state != 0;
    const bool off = info->power_level != XCB_DPMS_DPMS_MODE_ON;
    std::free(info);
    if (enabled && off)
        xcb_dpms_force_level(c, XCB_DPMS_DPMS_MODE_ON);
}

// What the X server counts as user activity: the screen saver ends, its timer
// (and so the idle time the extension reports) starts again from zero.
void reset_screen_saver(xcb_connection_t *c)
{
    xcb_force_screen_saver(c, XCB_SCREEN_SAVER_RESET);
}

class X11ScreenPower final : public ScreenPower {
public:
    explicit X11ScreenPower(std::chrono::milliseconds period)
    {
        // The server's own blanking has no inhibitor short of changing the
        // user's settings, so keeping awake means resetting it in time, over
        // and over (as media players do).
        keep_awake_timer_.setInterval(period);
        QObject::connect(&keep_awake_timer_, &QTimer::timeout, &keep_awake_timer_, [] {
            if (xcb_connection_t *c = qt_connection()) {
                reset_screen_saver(c);
                xcb_flush(c);
            }
        });
    }

    void wake() override
    {
        xcb_connection_t *c = qt_connection();
        if (!c || xcb_connection_has_error(c))
            return;
        reset_screen_saver(c);
        force_display_on(c);
        xcb_flush(c);
    }

    void keep_awake(bool on) override
    {
        if (on && !keep_awake_timer_.isActive()) {
            wake();
            keep_awake_timer_.start();
        } else if (!on) {
            keep_awake_timer_.stop();
        }
    }

private:
    QTimer keep_awake_timer_;
};

}  // namespace

std::shared_ptr<ScreenPower> make_x11_screen_power(std::chrono::milliseconds period)
{
    if (!qt_connection())
        return nullptr;
    return std::make_shared<X11ScreenPower>(period);
}
