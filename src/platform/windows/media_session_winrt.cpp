#include "platform/windows/completed_result.h"

#include "media/media_session.h"
#include "platform/media_platform.h"
#include "platform/windows/apartment_scope.h"
#include "platform/windows/thumbnail_read_size.h"

#include <winrt/Windows.Media.Control.h>
#include <winrt/Windows.Storage.Streams.h>

#include <cstdint>
#include <optional>
#include <utility>

namespace {

namespace wmc = winrt::Windows::Media::Control;
namespace wss = winrt::Windows::Storage::Streams;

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

}  // namespace

std::shared_ptr<MediaSession> make_platform_media_session()
{
    keep_multithreaded_apartment();
    return std::make_shared<WinRtMediaSession>();
}
