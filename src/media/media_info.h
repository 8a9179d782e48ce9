#pragma once

#include "media/artwork.h"
#include "media/media_session.h"

#include <QString>

#include <optional>

// One poll's now-playing result, ready for the panel: (nothing, nothing) when
// nothing plays or the query failed, (title, nothing) when there is no usable
// thumbnail (none, unreadable or undecodable), (title, artwork) otherwise. The
// thumbnail is decoded and resampled here, on the media worker, so the UI
// thread only puts the result on screen.
struct NowPlaying {
    std::optional<QString> title;
    std::optional<Artwork> artwork;
};

// Asks the media session once, the art resampled to `art_side` pixels square.
// Never fails: every failure becomes one of the results above. Runs on the
// media worker; the cache is the worker chain's own.
NowPlaying get_media_info(MediaSession &session, ArtworkCache &cache, int art_side = k_art_side);
