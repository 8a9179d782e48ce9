#pragma once

#include "media/media_keys.h"
#include "media/media_pause.h"
#include "media/media_session.h"

#include <QDBusConnection>

#include <functional>
#include <memory>

class HttpsClient;

// MPRIS players on a D-Bus bus: the session bus for the program, a private bus
// in tests. Both follow the same player: the one that is Playing, else the first
// Paused, else the first, names in sorted order, several names of one
// connection counted once.

// Title from the player's xesam:title; thumbnail from mpris:artUrl, read from
// disk (file:), fetched with `https` (https:, nothing without a client) or
// decoded (data:), at most 16 MiB from any source.
std::shared_ptr<MediaSession> make_mpris_media_session(const QDBusConnection &bus,
                                                       std::shared_ptr<const HttpsClient> https);

// Previous, PlayPause and Next on the followed player; nothing when there is
// none. press() only queues the key: the bus is spoken to on a thread of its own.
std::shared_ptr<MediaKeys> make_mpris_media_keys(const QDBusConnection &bus);

// Pause and Play on the followed player, each request on a thread of its own
// after the one before. `settled`, when given, is called on that thread each
// time a request has been dealt with (tests wait for it).
std::shared_ptr<MediaPause> make_mpris_media_pause(const QDBusConnection &bus,
                                                   std::function<void()> settled = {});
