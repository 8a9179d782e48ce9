#include "media/media_session.h"
#include "media/thumbnail_read_size.h"
#include "platform/media_platform.h"

#include <winrt/base.h>

// Older Windows SDKs' C++/WinRT headers call wait_for before defining it
// (error C3779 in Windows.Foundation.h); declaring it first lets every SDK
// compile this file.
namespace winrt::impl {
template <typename Async> auto wait_for(Async const &async, Windows::Foundation::TimeSpan const &timeout);
}  // namespace winrt::impl

#include <winrt/Windows.Foundation.h>
#include <winrt/Windows.Media.Control.h>
#include <winrt/Windows.Storage.Streams.h>

#include <chrono>
#include <cstdint>

namespace {

namespace wf = winrt::Windows::Foundation;
namespace wmc = winrt::Windows::Media::Control;
namespace wss = winrt::Windows::Storage::Streams;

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
MediaSnapshot read_current_session()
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
    MediaSnapshot query() override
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

}  // namespace

std::shared_ptr<MediaSession> make_platform_media_session()
{
    return std::make_shared<WinRtMediaSession>();
}
