#include "media/media_keys.h"
#include "media/media_session.h"

namespace {

class NullMediaSession final : public MediaSession {
public:
    MediaSnapshot query() override { return {}; }
};

class NullMediaKeys final : public MediaKeys {
public:
    void press(MediaKey) override {}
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
