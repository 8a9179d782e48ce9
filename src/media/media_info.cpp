#include "media/media_info.h"

NowPlaying get_media_info(MediaSession &session, ArtworkCache &cache, int art_side)
{
    MediaSnapshot snapshot;
    try {
        snapshot = session.query();
    } catch (...) {
        return {};
    }
    if (!snapshot.title)
        return {};
    NowPlaying result{snapshot.title, std::nullopt};
    // Nothing to decode when the title is empty: the panel shows no music then.
    if (!snapshot.thumbnail || snapshot.title->isEmpty())
        return result;
    try {
        result.artwork = cache.artwork_for(*snapshot.thumbnail, art_side);
    } catch (...) {
        result.artwork.reset();
    }
    return result;
}
