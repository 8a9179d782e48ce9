#include "app/backends.h"

#include "platform/https_get.h"
#include "platform/media_keys.h"
#include "platform/media_session.h"

Backends default_backends()
{
    Backends b;
    b.rss_url = QStringLiteral("https://www.nhk.or.jp/rss/news/cat0.xml");
    b.quake_url = QStringLiteral("https://api.p2pquake.net/v2/jma/quake?limit=1");
    b.https = std::make_shared<const HttpsClient>();
    b.media_session = make_platform_media_session();
    b.media_keys = make_platform_media_keys();
    return b;
}
