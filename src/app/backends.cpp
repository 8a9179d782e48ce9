/*
 * Supplies the default service addresses and builds the Backends a normal run uses. Each platform
 * service comes from its platform factory, and the HTTPS client and settings store are made new.
 * now, steady_ms, periods and push timings keep the defaults declared in the struct.
 */
#include "app/backends.h"

#include "media/media_keys.h"
#include "media/media_session.h"
#include "platform/autostart.h"
#include "platform/https_client.h"
#include "platform/media_platform.h"
#include "platform/screen_platform.h"
#include "platform/settings_store.h"
#include "platform/sound_platform.h"

QString default_rss_url()
{
    return QStringLiteral("https://www.nhk.or.jp/rss/news/cat0.xml");
}

QString default_quake_url()
{
    return QStringLiteral("https://api.p2pquake.net/v2/jma/quake?limit=1");
}

QString default_quake_push_url()
{
    return QStringLiteral("wss://api.p2pquake.net/v2/ws");
}

QString default_quake_history_url()
{
    // Earthquake reports, tsunami forecasts and early warnings; the socket's
    // other codes are of no use here. Twenty reach back well past what a
    // reconnect can have missed.
    return QStringLiteral("https://api.p2pquake.net/v2/history?codes=551&codes=552&codes=556&limit=20");
}

// Every call builds new instances, so two calls give two separate clients and settings stores.
Backends default_backends()
{
    Backends b;
    b.rss_url = default_rss_url();
    b.quake_url = default_quake_url();
    b.quake_push_url = default_quake_push_url();
    b.quake_history_url = default_quake_history_url();
    b.https = std::make_shared<const HttpsClient>();
    b.media_session = make_platform_media_session();
    b.media_keys = make_platform_media_keys();
    b.alarm_sound = make_platform_alarm_sound();
    b.screen_power = make_platform_screen_power();
    b.media_pause = make_platform_media_pause();
    b.settings_store = std::make_shared<SettingsStore>();
    b.autostart = make_platform_autostart();
    return b;
}
