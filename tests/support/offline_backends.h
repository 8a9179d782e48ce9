#pragma once

#include "app/backends.h"
#include "media/media_keys.h"
#include "media/media_session.h"
#include "platform/https_client.h"

// Backends that reach nothing outside the test: the services point at a closed
// port on this machine, so every poll fails at once and the chains keep going,
// and no media player of the developer's session is read or pressed.
inline Backends offline_backends()
{
    Backends b;
    b.rss_url = QStringLiteral("https://127.0.0.1:9/rss/news/cat0.xml");
    b.quake_url = QStringLiteral("https://127.0.0.1:9/v2/jma/quake?limit=1");
    b.quake_push_url = QStringLiteral("wss://127.0.0.1:9/v2/ws");
    b.quake_history_url =
        QStringLiteral("https://127.0.0.1:9/v2/history?codes=551&codes=552&codes=556&limit=20");
    b.https = std::make_shared<const HttpsClient>();
    b.media_session = make_null_media_session();
    b.media_keys = make_null_media_keys();
    return b;
}
