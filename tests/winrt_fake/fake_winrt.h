#pragma once

// What the stand-in Windows Runtime answers, set by the test before each
// query, and what it saw.

#include "winrt/Windows.Media.Control.h"

#include <optional>
#include <string>

namespace fake_winrt {

using winrt::Windows::Foundation::AsyncStatus;
using PlaybackStatus =
    winrt::Windows::Media::Control::GlobalSystemMediaTransportControlsSessionPlaybackStatus;

struct World {
    // Script
    bool apartment_fails = false;
    AsyncStatus manager_status = AsyncStatus::Completed;
    bool has_manager = true;
    bool has_session = true;
    AsyncStatus properties_status = AsyncStatus::Completed;
    bool properties_call_throws = false;
    bool has_properties = true;
    std::wstring title = L"Song";
    bool has_thumbnail = true;
    AsyncStatus open_status = AsyncStatus::Completed;
    std::uint64_t stream_size = 0;  // Size() of the opened stream
    std::string stream_bytes;       // what a read delivers, at most `count` of them
    AsyncStatus read_status = AsyncStatus::Completed;
    bool read_returns_own_buffer = false;
    bool read_bytes_throws = false;
    bool has_playback_info = true;
    PlaybackStatus playback_status = PlaybackStatus::Playing;
    std::wstring app_id = L"Spotify.exe";
    AsyncStatus pause_status = AsyncStatus::Completed;
    bool pause_accepted = true;  // what TryPauseAsync reports
    AsyncStatus play_status = AsyncStatus::Completed;

    // Record
    int apartments_entered = 0;
    int apartments_left = 0;
    int cancels = 0;
    int reads = 0;
    std::int64_t longest_wait_ms = 0;
    std::uint32_t read_count = 0;
    std::uint32_t read_capacity = 0;
    winrt::Windows::Storage::Streams::InputStreamOptions read_options{};
    int pauses = 0;  // TryPauseAsync calls
    int plays = 0;   // TryPlayAsync calls
};

World &world();
// Usages of the multi-threaded apartment taken with CoIncrementMTAUsage in
// the whole run: none is ever given back.
int mta_usages();

}  // namespace fake_winrt
