/*
 * Back-ends that do nothing: a session whose query always gives an empty NowPlaying, media keys
 * that send nothing, and a pause that never touches a player. Each factory returns a new shared
 * instance.
 */
#include "media/media_keys.h"
#include "media/media_pause.h"
#include "media/media_session.h"

namespace {

class NullMediaSession final : public MediaSession {
public:
    // An empty NowPlaying has no title, which get_media_info turns into (nothing, nothing).
    NowPlaying query() override { return {}; }
};

class NullMediaKeys final : public MediaKeys {
public:
    void press(MediaKey) override {}
};

class NullMediaPause final : public MediaPause {
public:
    void pause() override {}
    void resume() override {}
};

}  // namespace

std::shared_ptr<MediaSession> make_null_media_session()
{
    return std::make_shared<NullMediaSession>();
}

std::shared_ptr<MediaKeys> make_null_media_keys()
{
    return std::make_shared<NullMediaKeys>();
}

std::shared_ptr<MediaPause> make_null_media_pause()
{
    return std::make_shared<NullMediaPause>();
}
