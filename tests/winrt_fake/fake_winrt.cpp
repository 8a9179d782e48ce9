/*
 * Answers the Windows Runtime calls that the code under test makes, each from the single World
 * that world() returns, and records what the test needs to check in World's counters. Async calls
 * return a FakeAsync holding the scripted status and result, so the chain from manager to session,
 * properties, thumbnail, stream and read fails or succeeds at whichever step the test chose. Pause
 * and play also change the scripted playback status, so a later status query sees their effect.
 * CoIncrementMTAUsage and the apartment calls only count.
 */
#include "fake_winrt.h"

#include "combaseapi.h"

#include <algorithm>
#include <cstring>

namespace fake_winrt {

World &world()
{
    // Created on first use and never reset here, so each test case must set the fields it relies
    // on.
    static World w;
    return w;
}

void note_wait(winrt::Windows::Foundation::TimeSpan timeout)
{
    // Truncated to whole milliseconds: a TimeSpan of 25,000,000 ticks (2.5 s) records 2500, and
    // only a longer wait replaces it.
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(timeout).count();
    world().longest_wait_ms = std::max<std::int64_t>(world().longest_wait_ms, ms);
}

void note_cancel()
{
    ++world().cancels;
}

namespace {
// Lives outside World, so changing or replacing World's fields leaves this count untouched.
int mta_usage_count = 0;
}

int mta_usages()
{
    return mta_usage_count;
}

}  // namespace fake_winrt

HRESULT CoIncrementMTAUsage(CO_MTA_USAGE_COOKIE *cookie)
{
    // The cookie is the new count cast to a pointer: the first call gets 1, the second 2, so no
    // two cookies match and none is null.
    ++fake_winrt::mta_usage_count;
    *cookie = reinterpret_cast<CO_MTA_USAGE_COOKIE>(fake_winrt::mta_usage_count);
    return S_OK;
}

using fake_winrt::world;

namespace winrt {

void init_apartment(apartment_type type)
{
    // A wrong apartment type throws just as a scripted failure does, so the mistake cannot pass as
    // a success.
    if (world().apartment_fails || type != apartment_type::multi_threaded)
        throw hresult_error{static_cast<std::int32_t>(0x80010106)};  // RPC_E_CHANGED_MODE
    // Counted only on success, while uninit_apartment always counts, so unmatched enter and leave
    // calls show in the two numbers.
    ++world().apartments_entered;
}

void uninit_apartment() noexcept
{
    ++world().apartments_left;
}

}  // namespace winrt

namespace winrt::Windows::Media::Control {

Foundation::IAsyncOperation<GlobalSystemMediaTransportControlsSessionManager>
GlobalSystemMediaTransportControlsSessionManager::RequestAsync()
{
    // The status is returned even when it is not Completed; GetResults then throws.
    return {world().manager_status, {world().has_manager}};
}

GlobalSystemMediaTransportControlsSession
GlobalSystemMediaTransportControlsSessionManager::GetCurrentSession() const
{
    return {world().has_session};
}

Foundation::IAsyncOperation<GlobalSystemMediaTransportControlsSessionMediaProperties>
GlobalSystemMediaTransportControlsSession::TryGetMediaPropertiesAsync() const
{
    // Throwing from the call itself, as opposed to an async that ends in Error, tests the caller's
    // other failure path.
    if (world().properties_call_throws)
        throw hresult_error{};
    return {world().properties_status, {world().has_properties}};
}

GlobalSystemMediaTransportControlsSessionPlaybackInfo
GlobalSystemMediaTransportControlsSession::GetPlaybackInfo() const
{
    return {world().has_playback_info};
}

GlobalSystemMediaTransportControlsSessionPlaybackStatus
GlobalSystemMediaTransportControlsSessionPlaybackInfo::PlaybackStatus() const
{
    return world().playback_status;
}

hstring GlobalSystemMediaTransportControlsSession::SourceAppUserModelId() const
{
    return hstring(world().app_id);
}

// A player that accepts a request changes its status at once.
Foundation::IAsyncOperation<bool> GlobalSystemMediaTransportControlsSession::TryPauseAsync() const
{
    ++world().pauses;
    // Completed with pause_accepted false leaves the status Playing while the result still reports
    // false.
    const bool accepted =
        world().pause_status == Foundation::AsyncStatus::Completed && world().pause_accepted;
    if (accepted)
        world().playback_status = GlobalSystemMediaTransportControlsSessionPlaybackStatus::Paused;
    return {world().pause_status, world().pause_accepted};
}

Foundation::IAsyncOperation<bool> GlobalSystemMediaTransportControlsSession::TryPlayAsync() const
{
    ++world().plays;
    // Only play_status decides the new status; the result is always true.
    if (world().play_status == Foundation::AsyncStatus::Completed)
        world().playback_status = GlobalSystemMediaTransportControlsSessionPlaybackStatus::Playing;
    return {world().play_status, true};
}

hstring GlobalSystemMediaTransportControlsSessionMediaProperties::Title() const
{
    return hstring(world().title);
}

Storage::Streams::IRandomAccessStreamReference
GlobalSystemMediaTransportControlsSessionMediaProperties::Thumbnail() const
{
    return {world().has_thumbnail};
}

}  // namespace winrt::Windows::Media::Control

namespace winrt::Windows::Storage::Streams {

Foundation::IAsyncOperation<IRandomAccessStreamWithContentType>
IRandomAccessStreamReference::OpenReadAsync() const
{
    return {world().open_status, {true}};
}

std::uint64_t IRandomAccessStreamWithContentType::Size() const
{
    return world().stream_size;
}

Foundation::IAsyncOperationWithProgress<IBuffer, std::uint32_t>
IRandomAccessStreamWithContentType::ReadAsync(IBuffer const &buffer, std::uint32_t const &count,
                                              InputStreamOptions const &options) const
{
    // Count, capacity and options are kept for the test to assert on.
    ++world().reads;
    world().read_count = count;
    world().read_capacity = buffer.Capacity();
    world().read_options = options;
    // At most the smaller of count and capacity: count 10 with capacity 4 over "abcdefgh" delivers
    // "abcd".
    const std::string delivered =
        world().stream_bytes.substr(0, std::min<std::size_t>(count, buffer.Capacity()));
    if (world().read_returns_own_buffer) {
        // Ours is left empty: only the returned buffer holds the bytes.
        return {world().read_status, IBuffer{std::make_shared<std::string>(delivered), count}};
    }
    *buffer.bytes = delivered;
    // The caller's Buffer shares this string through its shared_ptr, so it sees the bytes too.
    return {world().read_status, buffer};
}

void DataReader::ReadBytes(array_view<std::uint8_t> value) const
{
    // Also throws when more bytes are asked for than were delivered, e.g. 5 from 4; otherwise
    // copies from the start.
    if (world().read_bytes_throws || value.size() > buffer.bytes->size())
        throw hresult_error{};
    std::memcpy(value.data(), buffer.bytes->data(), value.size());
}

}  // namespace winrt::Windows::Storage::Streams
