#pragma once

#include "app/backends.h"

// Backends that reach nothing outside the test: the services point at a closed
// port on this machine, so every poll fails at once and the chains keep going.
inline Backends offline_backends()
{
    Backends b = default_backends();
    b.rss_url = QStringLiteral("https://127.0.0.1:9/rss/news/cat0.xml");
    b.quake_url = QStringLiteral("https://127.0.0.1:9/v2/jma/quake?limit=1");
    return b;
}
