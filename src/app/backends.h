#pragma once

#include "quake/reconnect_backoff.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>

class AlarmSound;
class Autostart;
class HttpsClient;
class MediaKeys;
class MediaPause;
class MediaSession;
class ScreenPower;
class SettingsStore;

// How often each activity runs, in milliseconds.
struct Periods {
    int clock_ms = 1'000;
    int rotation_ms = 8'000;
    int news_ms = 600'000;
    int quake_ms = 10'000;
    int media_ms = 2'000;
    // Alert countdowns and the "unreachable" marker are brought up to date this often.
    int alert_tick_ms = 1'000;
    // How long the mouse pointer rests over the full-screen display before it
    // hides.
    int pointer_idle_ms = 3'000;
};

// Everything the window reaches outside itself. The program always runs with
// default_backends(); tests hand in local servers, a test CA, test players and
// a clock of their own.
struct Backends {
    QString rss_url;
    QString quake_url;
    QString quake_push_url;     // the earthquake service's WebSocket
    QString quake_history_url;  // its catch-up after each (re)connect
    std::shared_ptr<const HttpsClient> https;
    std::shared_ptr<MediaSession> media_session;
    std::shared_ptr<MediaKeys> media_keys;
    // What an alert does beyond its window; none of them when null.
    std::shared_ptr<AlarmSound> alarm_sound;
    std::shared_ptr<ScreenPower> screen_power;
    std::shared_ptr<MediaPause> media_pause;
    // The settings kept between runs and the entry that starts the program at
    // login: the user's own in default_backends(). Null: nothing is kept and
    // the program cannot be set to start at login, so that a window made with
    // other back-ends never touches the user's settings.
    std::shared_ptr<SettingsStore> settings_store;
    std::shared_ptr<Autostart> autostart;
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };  // local time
    // Milliseconds on a clock that never goes back, for alerts that close
    // after a while; a steady clock of the alerts' own when empty.
    std::function<qint64()> steady_ms;
    Periods periods;
    PushTimings push_timings;
};

// The services the program talks to: NHK's main-news feed, the earthquake
// service's newest report, its WebSocket and its list of recent messages.
QString default_rss_url();
QString default_quake_url();
QString default_quake_push_url();
QString default_quake_history_url();

Backends default_backends();
