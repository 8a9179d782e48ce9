#pragma once

// The media back-ends of the platform the program is built for. Free of Qt, so
// that the Windows key sender also builds with a bare MinGW toolchain.

#include "media/media_keys.h"
#include "media/media_pause.h"

#include <functional>
#include <memory>

class MediaSession;

// Windows media session, MPRIS on Linux, or one that always answers (nothing,
// nothing).
std::shared_ptr<MediaSession> make_platform_media_session();

// SendInput on Windows, MPRIS methods on Linux, or nothing.
std::shared_ptr<MediaKeys> make_platform_media_keys();

// Pauses and resumes the followed player by the rule of media/pause_policy.h:
// TryPauseAsync and TryPlayAsync of the current media session on Windows, Pause
// and Play over MPRIS on Linux, or nothing. `settled`, when given, is called on
// the back-end's own thread each time a request has been dealt with.
std::shared_ptr<MediaPause> make_platform_media_pause(std::function<void()> settled = {});
