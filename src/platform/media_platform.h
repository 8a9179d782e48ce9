#pragma once

// The media back-ends of the platform the program is built for. Free of Qt, so
// that the Windows key sender also builds with a bare MinGW toolchain.

#include "media/media_keys.h"

#include <memory>

class MediaSession;

// Windows media session, MPRIS on Linux, or one that always answers (nothing,
// nothing).
std::shared_ptr<MediaSession> make_platform_media_session();

// SendInput on Windows, MPRIS methods on Linux, or nothing.
std::shared_ptr<MediaKeys> make_platform_media_keys();
