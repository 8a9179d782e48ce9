#pragma once

#include <QString>

#include <memory>

class HttpsClient;
class MediaSession;
class MediaKeys;

// How often each activity runs, in milliseconds.
struct Periods {
    int clock_ms = 1'000;
    int rotation_ms = 8'000;
    int news_ms = 600'000;
    int quake_ms = 10'000;
    int media_ms = 2'000;
};

// Everything the window reaches outside itself. The program always runs with
// default_backends(); tests hand in local servers, a test CA and test players.
struct Backends {
    QString rss_url;
    QString quake_url;
    std::shared_ptr<const HttpsClient> https;
    std::shared_ptr<MediaSession> media_session;
    std::shared_ptr<MediaKeys> media_keys;
    Periods periods;
};

Backends default_backends();
