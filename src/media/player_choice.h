#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// Which MPRIS player the display follows, apart from D-Bus itself.

// Every MPRIS player owns at least one bus name under this prefix.
inline constexpr QLatin1StringView k_mpris_prefix{"org.mpris.MediaPlayer2."};

bool is_mpris_name(const QString &name);

struct BusName {
    QString name;   // "org.mpris.MediaPlayer2.mpv"
    QString owner;  // the unique name of the connection that owns it, ":1.42"
};

// One bus name per player, in a stable order, at most `max_players` of them.
// A player may own several names (mpv's plugin takes both
// "org.mpris.MediaPlayer2.mpv" and "org.mpris.MediaPlayer2.mpv.instance<pid>"):
// names with the same owner are one player, known by its first name in sorted
// order, so one connection that owns many names takes one place only. Names
// without an owner (gone since they were listed) are left out.
QStringList players_of(std::vector<BusName> names, qsizetype max_players);

// Index of the player to follow, given each one's PlaybackStatus in the order
// of players_of: the first "Playing", else the first "Paused", else the first.
// Nothing for an empty list.
std::optional<qsizetype> choose_player(const QStringList &statuses);
