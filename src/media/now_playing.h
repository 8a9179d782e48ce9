#pragma once

#include "media/artwork.h"

#include <QByteArray>
#include <QString>

#include <optional>

class MediaSession;

// What plays now, as one poll finds it. The media session fills in the title
// and the thumbnail's bytes as the operating system hands them over;
// get_media_info then decodes the thumbnail into the artwork, on the media
// worker, and drops the bytes, so the UI thread only puts the result on
// screen. No title when nothing plays or the query failed (an empty title
// shows no music either); no thumbnail or artwork when there is no usable one
// (none, unreadable or undecodable).
struct NowPlaying {
    std::optional<QString> title;
    std::optional<QByteArray> thumbnail;  // undecoded, from the session
    std::optional<Artwork> artwork;       // decoded and resampled, for the panel

    bool operator==(const NowPlaying &) const = default;
};

// Asks the media session once, the art resampled to `art_side` pixels square:
// (nothing, nothing) or (title, artwork or nothing), the thumbnail's bytes
// dropped. Never fails: every failure becomes one of those results. Runs on the
// media worker; the cache is the worker chain's own.
NowPlaying get_media_info(MediaSession &session, ArtworkCache &cache, int art_side = k_art_side);
