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

// Calls a method of org.mpris.MediaPlayer2.Player without waiting for the reply.
bool call_mpris_player(const QDBusConnection &bus, const QString &player, const QString &method);
