#pragma once

#include <QDBusConnection>
#include <QString>

#include <optional>

// The D-Bus half of following an MPRIS player. Every call waits at most
// `timeout_ms` (calls to several players are sent together and waited for
// together), so a player that hangs costs a poll a bounded delay, never the
// chain. Replies of an unexpected shape count as no reply.

inline constexpr int k_mpris_timeout_ms = 500;

// The bus name of the player to follow, or nothing.
std::optional<QString> follow_mpris_player(const QDBusConnection &bus, int timeout_ms = k_mpris_timeout_ms);

struct MprisTrack {
    std::optional<QString> title;  // xesam:title
    QString art_url;               // mpris:artUrl, empty when absent
};

// The player's current Metadata; nothing when it cannot be read.
std::optional<MprisTrack> read_mpris_track(const QDBusConnection &bus, const QString &player,
                                           int timeout_ms = k_mpris_timeout_ms);

// The unique name of the connection that owns `name` (":1.42"); empty when
// nobody does or the bus does not say.
QString mpris_name_owner(const QDBusConnection &bus, const QString &name,
                         int timeout_ms = k_mpris_timeout_ms);

// The player's PlaybackStatus ("Playing", "Paused", "Stopped"); nothing when it
// cannot be read.
std::optional<QString> read_mpris_status(const QDBusConnection &bus, const QString &player,
                                         int timeout_ms = k_mpris_timeout_ms);

// Calls a method of org.mpris.MediaPlayer2.Player without waiting for the reply.
bool call_mpris_player(const QDBusConnection &bus, const QString &player, const QString &method);

// The same, waiting at most `timeout_ms` for the player to answer; true when it
// answered without an error.
bool call_mpris_player_and_wait(const QDBusConnection &bus, const QString &player, const QString &method,
                                int timeout_ms = k_mpris_timeout_ms);
