#pragma once

#include <memory>

enum class MediaKey { PlayPause, NextTrack, PrevTrack };

// Presses a media key on the user's behalf. press() runs on the UI thread and
// never blocks for long: a back-end that can send at once does (SendInput on
// Windows); one that must talk to a player first queues the key and sends it
// from a thread of its own (MPRIS), so the key may reach the player a moment
// after press() returned, or not at all when no player is there.
class MediaKeys {
public:
    virtual ~MediaKeys() = default;
    virtual void press(MediaKey key) = 0;
};

// Sends nothing.
std::shared_ptr<MediaKeys> make_null_media_keys();
