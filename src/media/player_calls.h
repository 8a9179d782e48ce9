#pragma once

// Free of Qt, like media_pause.h.

#include <optional>

// What pausing the followed media player for an alarm asks of the operating
// system, and nothing more. Each call speaks to the system, blocks for a
// bounded time and may throw when the system fails; PausePolicy makes them one
// at a time, on a thread of its own. `Player` names one player well enough to
// tell it from one that takes its place later.
template <typename Player> class PlayerCalls {
public:
    virtual ~PlayerCalls() = default;
    // The player the display follows, when it is playing; nothing when there is
    // none or it is paused or stopped.
    virtual std::optional<Player> playing_player() = 0;
    // Asks `player` to pause; true when it did.
    virtual bool pause(const Player &player) = 0;
    // True when `player` is still there and paused.
    virtual bool is_paused(const Player &player) = 0;
    // Asks `player` to play.
    virtual void play(const Player &player) = 0;
};
