#include "platform/windows/completed_result.h"

#include "media/pause_policy.h"
#include "platform/media_platform.h"
#include "platform/windows/apartment_scope.h"

#include <winrt/Windows.Media.Control.h>

#include <optional>
#include <string>

namespace {

namespace wmc = winrt::Windows::Media::Control;
using Session = wmc::GlobalSystemMediaTransportControlsSession;
using PlaybackStatus = wmc::GlobalSystemMediaTransportControlsSessionPlaybackStatus;

// The system's current media session; nothing when no application holds one.
std::optional<Session> current_session()
{
    const wmc::GlobalSystemMediaTransportControlsSessionManager manager =
        completed_result(wmc::GlobalSystemMediaTransportControlsSessionManager::RequestAsync());
    if (!manager)
        return std::nullopt;
    Session session = manager.GetCurrentSession();
    if (!session)
        return std::nullopt;
    return session;
}

// The application a session belongs to: its AppUserModelID.
std::wstring app_of(const Session &session)
{
    const winrt::hstring id = session.SourceAppUserModelId();
    return std::wstring(id.c_str(), id.size());
}

// The current session, while it still belongs to `app`: a session the user
// replaced with another application's is left alone.
std::optional<Session> current_session_of(const std::wstring &app)
{
    std::optional<Session> session = current_session();
    if (!session || app_of(*session) != app)
        return std::nullopt;
    return session;
}

// Nothing when the session tells no status.
std::optional<PlaybackStatus> status_of(const Session &session)
{
    const wmc::GlobalSystemMediaTransportControlsSessionPlaybackInfo info = session.GetPlaybackInfo();
    if (!info)
        return std::nullopt;
    return info.PlaybackStatus();
}

// The followed player is the system's current media session, known by its
// application. Each call is a request of its own, in an apartment of its own:
// no Windows Runtime object is kept from one call to the next. Failures throw
// (winrt::hresult_error, StepFailed), and count as calls that did nothing.
class WinRtPlayerCalls final : public PlayerCalls<std::wstring> {
public:
    std::optional<std::wstring> playing_player() override
    {
        const ApartmentScope apartment;
        const std::optional<Session> session = current_session();
        if (!session || status_of(*session) != PlaybackStatus::Playing)
            return std::nullopt;
        return app_of(*session);
    }

    bool pause(const std::wstring &app) override
    {
        const ApartmentScope apartment;
        const std::optional<Session> session = current_session_of(app);
        // False when the application refused.
        return session && completed_result(session->TryPauseAsync());
    }

    bool is_paused(const std::wstring &app) override
    {
        const ApartmentScope apartment;
        const std::optional<Session> session = current_session_of(app);
        return session && status_of(*session) == PlaybackStatus::Paused;
    }

    void play(const std::wstring &app) override
    {
        const ApartmentScope apartment;
        if (const std::optional<Session> session = current_session_of(app))
            completed_result(session->TryPlayAsync());
    }
};

}  // namespace

std::shared_ptr<MediaPause> make_platform_media_pause(std::function<void()> settled)
{
    keep_multithreaded_apartment();
    return std::make_shared<PausePolicy<std::wstring>>(std::make_shared<WinRtPlayerCalls>(),
                                                       std::move(settled));
}
