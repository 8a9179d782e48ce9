#pragma once

#include "media/now_playing.h"

#include <memory>

// Reads the current media session. query() blocks, runs on a worker thread (one
// call at a time), never throws, and bounds every wait inside. It fills in the
// title and the thumbnail's bytes, before any decoding, and no artwork:
// (nothing, nothing) when there is no session, no properties or the query
// failed; (title, nothing) when there is no usable thumbnail.
class MediaSession {
public:
    virtual ~MediaSession() = default;
    virtual NowPlaying query() = 0;
};

// Always (nothing, nothing).
std::shared_ptr<MediaSession> make_null_media_session();
