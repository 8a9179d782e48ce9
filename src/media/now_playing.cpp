#include "media/now_playing.h"

#include "media/media_session.h"

#include <utility>

NowPlaying get_media_info(MediaSession &session, ArtworkCache &cache, int art_side)
{
    NowPlaying playing;
    try {
        playing = session.query();
    } catch (...) {
        return {};
    }
    if (!playing.title)
        return {};
    // Only the artwork travels on to the panel; up to 16 MiB of bytes do not.
    const std::optional<QByteArray> thumbnail = std::exchange(playing.thumbnail, std::nullopt);
    playing.artwork.reset();
    // Nothing to decode when the title is empty: the panel shows no music then.
    if (!thumbnail || playing.title->isEmpty())
        return playing;
    try {
        playing.artwork = cache.artwork_for(*thumbnail, art_side);
    } catch (...) {
        playing.artwork.reset();
    }
    return playing;
}
