#include "common/serial_worker.h"
#include "media/media_pause.h"
#include "media/media_session.h"
#include "platform/media_platform.h"
#include "platform/windows/thumbnail_read_size.h"

#include <winrt/base.h>

// Older Windows SDKs' C++/WinRT headers call wait_for before defining it
// (in winrt/impl/Windows.Foundation.0.h, error C2039: 'wait_for': is not a
// member of 'winrt::impl'); declaring it first lets every SDK compile this file.
namespace winrt::impl {
template <typename Async> auto wait_for(Async const &async, Windows::Foundation::TimeSpan const &timeout);
}  // namespace winrt::impl

#include <winrt/Windows.Foundation.h>
#include <winrt/Windows.Media.Control.h>
#include <winrt/Windows.Storage.Streams.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace {

namespace wf = winrt::Windows::Foundation;
namespace wmc = winrt::Windows::Media::Control;
namespace wss = winrt::Windows::Storage::Streams;
using PlaybackStatus = wmc::GlobalSystemMediaTransportControlsSessionPlaybackStatus;

// Each asynchronous step gets this long. A step still running after it has
// failed: the poll must end so that the next one can start.
constexpr std::chrono::seconds k_step_timeout{2};

struct StepFailed {};

// The result of `operation` once it has completed, waiting at most
// k_step_timeout. Anything but Completed (still Started, Canceled, Error)
// throws StepFailed; an operation still running is asked to stop, so that it
// does not go on working for a poll that has given up on it.
template <typename Operation> auto completed_result(Operation const &operation)
{
    const wf::AsyncStatus status = operation.wait_for(k_step_timeout);
    if (status == wf::AsyncStatus::Started) {
        try {
            operation.Cancel();
        } catch (...) {
        }
    }
    if (status != wf::AsyncStatus::Completed)
        throw StepFailed{};
    return operation.GetResults();
}

QString to_qstring(winrt::hstring const &text)
{
    // hstring is UTF-16, as wchar_t is on Windows.
    return QString::fromWCharArray(text.c_str(), static_cast<qsizetype>(text.size()));
}

// The thumbnail's bytes, read whole, or nothing when they cannot be: the
// stream does not open, its size is zero, beyond 32 bits or beyond
// k_max_thumbnail_bytes, a read comes back short, or any step fails.
std::optional<QByteArray> read_thumbnail(wss::IRandomAccessStreamReference const &thumbnail)
{
    try {
        const wss::IRandomAccessStreamWithContentType stream = completed_result(thumbnail.OpenReadAsync());
        if (!stream)
            return std::nullopt;
        const std::optional<std::uint32_t> size = thumbnail_read_size(stream.Size());
        if (!size)
            return std::nullopt;

        const wss::Buffer buffer(*size);
        // The stream may return a buffer of its own instead of filling ours:
        // what it returns is what holds the bytes.
        const wss::IBuffer filled =
            completed_result(stream.ReadAsync(buffer, *size, wss::InputStreamOptions::None));
        if (!filled || filled.Length() < *size)
            return std::nullopt;

        const wss::DataReader reader = wss::DataReader::FromBuffer(filled);
        QByteArray bytes(static_cast<qsizetype>(*size), Qt::Uninitialized);
        auto *first = reinterpret_cast<std::uint8_t *>(bytes.data());
        reader.ReadBytes(winrt::array_view<std::uint8_t>(first, first + *size));
        return bytes;
    } catch (...) {
        return std::nullopt;
    }
}

// One poll of the system's media session, in the order the session manager
// hands things out. A failure before the thumbnail means no music; a failure
// in the thumbnail keeps the title.
NowPlaying read_current_session()
{
    const wmc::GlobalSystemMediaTransportControlsSessionManager manager =
        completed_result(wmc::GlobalSystemMediaTransportControlsSessionManager::RequestAsync());
    if (!manager)
        return {};
    const wmc::GlobalSystemMediaTransportControlsSession session = manager.GetCurrentSession();
    if (!session)
        return {};  // no application holds a media session
    const wmc::GlobalSystemMediaTransportControlsSessionMediaProperties properties =
        completed_result(session.TryGetMediaPropertiesAsync());
    if (!properties)
        return {};

    QString title = to_qstring(properties.Title());  // may be empty: the panel shows no music then
    const wss::IRandomAccessStreamReference thumbnail = properties.Thumbnail();
    if (!thumbnail)
        return {std::move(title), std::nullopt};
    return {std::move(title), read_thumbnail(thumbnail)};
}

// Holds the calling thread in the multi-threaded apartment for one query.
// Every poll runs on a new detached thread, so the apartment is entered and
// left per query, balanced, on the thread itself: a thread_local guard would
// leave it in a thread-exit destructor, under the loader lock, and a
// process-wide one would tie the Windows Runtime to whichever thread came
// first. Declared before any Windows Runtime object of the query, it is left
// only after all of them are released.
class ApartmentScope {
public:
    ApartmentScope() { winrt::init_apartment(winrt::apartment_type::multi_threaded); }
    ~ApartmentScope() { winrt::uninit_apartment(); }
    ApartmentScope(const ApartmentScope &) = delete;
    ApartmentScope &operator=(const ApartmentScope &) = delete;
};

class WinRtMediaSession final : public MediaSession {
public:
    NowPlaying query() override
    {
        try {
            // Throws, without entering, when the thread cannot join the
            // multi-threaded apartment; that poll then finds no music.
            const ApartmentScope apartment;
            return read_current_session();
        } catch (...) {
            // winrt::hresult_error, StepFailed, std::bad_alloc: no music.
            return {};
        }
    }
};

// The current session and its playback status; nothing when there is no
// session or it tells no status.
struct CurrentPlayback {
    wmc::GlobalSystemMediaTransportControlsSession session;
    PlaybackStatus status;
};

std::optional<CurrentPlayback> current_playback()
{
    const wmc::GlobalSystemMediaTransportControlsSessionManager manager =
        completed_result(wmc::GlobalSystemMediaTransportControlsSessionManager::RequestAsync());
    if (!manager)
        return std::nullopt;
    wmc::GlobalSystemMediaTransportControlsSession session = manager.GetCurrentSession();
    if (!session)
        return std::nullopt;
    const wmc::GlobalSystemMediaTransportControlsSessionPlaybackInfo info = session.GetPlaybackInfo();
    if (!info)
        return std::nullopt;
    return CurrentPlayback{std::move(session), info.PlaybackStatus()};
}

std::wstring app_of(const wmc::GlobalSystemMediaTransportControlsSession &session)
{
    const winrt::hstring id = session.SourceAppUserModelId();
    return std::wstring(id.c_str(), id.size());
}

// Pauses the current session if it is playing; the application it belongs to
// when it was paused.
std::optional<std::wstring> pause_current_session()
{
    const std::optional<CurrentPlayback> playback = current_playback();
    if (!playback || playback->status != PlaybackStatus::Playing)
        return std::nullopt;
    if (!completed_result(playback->session.TryPauseAsync()))
        return std::nullopt;  // the application refused
    return app_of(playback->session);
}

// Plays the current session again if it still belongs to `app` and is still
// paused: a session the user stopped or replaced is left alone.
void resume_current_session(const std::wstring &app)
{
    const std::optional<CurrentPlayback> playback = current_playback();
    if (!playback || playback->status != PlaybackStatus::Paused || app_of(playback->session) != app)
        return;
    completed_result(playback->session.TryPlayAsync());
}

class WinRtMediaPause final : public MediaPause {
public:
    explicit WinRtMediaPause(std::function<void()> settled)
        : shared_(std::make_shared<Shared>(std::move(settled))), worker_(SerialWorker::create())
    {}

    void pause() override
    {
        worker_->post([s = shared_] {
            // Already holding a session paused: that one is to be resumed.
            if (!s->paused) {
                try {
                    const ApartmentScope apartment;
                    s->paused = pause_current_session();
                } catch (...) {
                    // winrt::hresult_error, StepFailed: nothing paused.
                }
            }
            s->settle();
        });
    }

    void resume() override
    {
        worker_->post([s = shared_] {
            if (const std::optional<std::wstring> app = std::exchange(s->paused, std::nullopt)) {
                try {
                    const ApartmentScope apartment;
                    resume_current_session(*app);
                } catch (...) {
                }
            }
            s->settle();
        });
    }

private:
    // Only the worker's thread touches it.
    struct Shared {
        explicit Shared(std::function<void()> s) : settled(std::move(s)) {}
        void settle() const
        {
            if (settled)
                settled();
        }

        const std::function<void()> settled;
        std::optional<std::wstring> paused;  // the application whose session we paused
    };

    std::shared_ptr<Shared> shared_;
    std::shared_ptr<SerialWorker> worker_;
};

}  // namespace

std::shared_ptr<MediaSession> make_platform_media_session()
{
    return std::make_shared<WinRtMediaSession>();
}

std::shared_ptr<MediaPause> make_platform_media_pause(std::function<void()> settled)
{
    return std::make_shared<WinRtMediaPause>(std::move(settled));
}
