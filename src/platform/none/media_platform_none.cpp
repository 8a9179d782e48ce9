#include "media/media_session.h"
#include "platform/media_platform.h"

// A platform without a media session we can read: nothing ever plays.

std::shared_ptr<MediaSession> make_platform_media_session()
{
    return make_null_media_session();
}

std::shared_ptr<MediaKeys> make_platform_media_keys()
{
    return make_null_media_keys();
}

std::shared_ptr<MediaPause> make_platform_media_pause(std::function<void()>)
{
    return make_null_media_pause();
}
