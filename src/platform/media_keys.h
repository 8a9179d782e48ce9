#pragma once

#include <memory>

enum class MediaKey { PlayPause, NextTrack, PrevTrack };

// Presses a media key on the user's behalf. press() runs on the UI thread and
// returns once the key has been sent; it never blocks for long.
class MediaKeys {
public:
    virtual ~MediaKeys() = default;
    virtual void press(MediaKey key) = 0;
};

// The platform's own: SendInput on Windows, MPRIS methods on Linux, or nothing.
std::shared_ptr<MediaKeys> make_platform_media_keys();

// Sends nothing.
std::shared_ptr<MediaKeys> make_null_media_keys();
