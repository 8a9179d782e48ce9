/*
 * Picks the MPRIS player to follow. players_of cuts the listed bus names down to one name per
 * owning connection, and choose_player then picks among those names by their playback status.
 */
#include "media/player_choice.h"

#include <algorithm>
#include <set>

bool is_mpris_name(const QString &name)
{
    // Strictly longer than the prefix, so the bare prefix alone is not a player name.
    return name.size() > k_mpris_prefix.size() && name.startsWith(k_mpris_prefix);
}

QStringList players_of(std::vector<BusName> names, qsizetype max_players)
{
    // Sorting by name first means each owner keeps its alphabetically first name: "…mpv" and
    // "…mpv.instance42" with one owner keep only "…mpv".
    std::sort(names.begin(), names.end(), [](const BusName &a, const BusName &b) { return a.name < b.name; });
    QStringList players;
    std::set<QString> owners;
    for (const BusName &n : names) {
        if (players.size() >= max_players)
            break;
        // insert fails for an owner already seen, so that connection's later names are skipped.
        if (n.owner.isEmpty() || !owners.insert(n.owner).second)
            continue;
        players.append(n.name);
    }
    return players;
}

std::optional<qsizetype> choose_player(const QStringList &statuses)
{
    if (statuses.isEmpty())
        return std::nullopt;
    for (const char *wanted : {"Playing", "Paused"}) {
        const qsizetype i = statuses.indexOf(QLatin1String(wanted));
        if (i >= 0)
            return i;
    }
    return 0;
}
