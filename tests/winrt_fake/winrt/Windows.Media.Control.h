/*
 * Declares the media-session classes under the SDK's names as plain values: each carries a present
 * flag that takes the place of the projection's null, so code can test them with if and !. The
 * methods, defined in fake_winrt.cpp, take their answers from fake_winrt::world(): the manager
 * yields a session, and the session yields properties, playback info, the app id and the pause and
 * play requests.
 */
#pragma once

#include "winrt/Windows.Foundation.h"
#include "winrt/Windows.Storage.Streams.h"

namespace winrt::Windows::Media::Control {

struct GlobalSystemMediaTransportControlsSessionMediaProperties {
    bool present = false;
    explicit operator bool() const noexcept { return present; }
    hstring Title() const;
    Storage::Streams::IRandomAccessStreamReference Thumbnail() const;
};

enum class GlobalSystemMediaTransportControlsSessionPlaybackStatus : std::int32_t {
    Closed = 0,
    Opened = 1,
    Changing = 2,
    Stopped = 3,
    Playing = 4,
    Paused = 5,
};

struct GlobalSystemMediaTransportControlsSessionPlaybackInfo {
    bool present = false;
    explicit operator bool() const noexcept { return present; }
    GlobalSystemMediaTransportControlsSessionPlaybackStatus PlaybackStatus() const;
};

struct GlobalSystemMediaTransportControlsSession {
    bool present = false;
    // Explicit, so a session can be tested in if or ! but never turns into a number by accident.
    explicit operator bool() const noexcept { return present; }
    Foundation::IAsyncOperation<GlobalSystemMediaTransportControlsSessionMediaProperties>
    TryGetMediaPropertiesAsync() const;
    GlobalSystemMediaTransportControlsSessionPlaybackInfo GetPlaybackInfo() const;
    hstring SourceAppUserModelId() const;
    Foundation::IAsyncOperation<bool> TryPauseAsync() const;
    Foundation::IAsyncOperation<bool> TryPlayAsync() const;
};

struct GlobalSystemMediaTransportControlsSessionManager {
    bool present = false;
    explicit operator bool() const noexcept { return present; }
    // Static, as in the SDK: the manager is requested without an object.
    static Foundation::IAsyncOperation<GlobalSystemMediaTransportControlsSessionManager> RequestAsync();
    GlobalSystemMediaTransportControlsSession GetCurrentSession() const;
};

}  // namespace winrt::Windows::Media::Control
