#pragma once

// Free of Qt, like media_keys.h.

#include <memory>

// Pauses the followed media player while an alarm sounds, and lets it play on
// afterwards. Both calls return at once: the player is spoken to on a thread of
// its own, in the order of the calls, every wait bounded.
class MediaPause {
public:
    virtual ~MediaPause() = default;
    // Pauses the followed player if it is playing, and remembers that it did.
    virtual void pause() = 0;
    // Plays the player that pause() paused again, but only if it is still
    // paused: one the user stopped, or that was already paused, stays as it is.
    virtual void resume() = 0;
};

// Never touches a player.
std::shared_ptr<MediaPause> make_null_media_pause();
