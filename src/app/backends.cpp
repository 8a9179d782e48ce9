#include "app/backends.h"

Backends default_backends()
{
    Backends b;
    b.rss_url = QStringLiteral("https://www.nhk.or.jp/rss/news/cat0.xml");
    b.quake_url = QStringLiteral("https://api.p2pquake.net/v2/jma/quake?limit=1");
    return b;
}
