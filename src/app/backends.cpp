#include "app/backends.h"

#include "media/media_keys.h"
#include "media/media_session.h"
#include "platform/https_get.h"
#include "platform/media_platform.h"
#include "platform/screen_platform.h"
#include "platform/sound_platform.h"

QString default_rss_url()
{
    return QStringLiteral("https://www.nhk.or.jp/rss/news/cat0.xml");
}

QString default_quake_url()
{
    return QStringLiteral("https://api.p2pquake.net/v2/jma/quake?limit=1");
}

Backends default_backends()
{
    Backends b;
    b.rss_url = default_rss_url();
    b.quake_url = default_quake_url();
    b.https = std::make_shared<const HttpsClient>();
    b.media_session = make_platform_media_session();
    b.media_keys = make_platform_media_keys();
    b.alarm_sound = make_platform_alarm_sound();
    b.screen_power = make_platform_screen_power();
    b.media_pause = make_platform_media_pause();
    return b;
}
