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

struct GlobalSystemMediaTransportControlsSession {
    bool present = false;
    explicit operator bool() const noexcept { return present; }
    Foundation::IAsyncOperation<GlobalSystemMediaTransportControlsSessionMediaProperties>
    TryGetMediaPropertiesAsync() const;
};

struct GlobalSystemMediaTransportControlsSessionManager {
    bool present = false;
    explicit operator bool() const noexcept { return present; }
    static Foundation::IAsyncOperation<GlobalSystemMediaTransportControlsSessionManager> RequestAsync();
    GlobalSystemMediaTransportControlsSession GetCurrentSession() const;
};

}  // namespace winrt::Windows::Media::Control
