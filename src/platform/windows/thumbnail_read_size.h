#pragma once

// Free of Qt and of the Windows Runtime so that a bare MinGW toolchain can
// check it too.

#include "media/thumbnail_cap.h"

#include <cstdint>
#include <optional>

// How many bytes to read from a thumbnail stream whose Size() is
// `stream_size`, or nothing when it cannot be read whole: an empty stream, a
// size beyond the 32-bit count that Buffer and ReadAsync take, or one past
// k_max_thumbnail_bytes.
constexpr std::optional<std::uint32_t> thumbnail_read_size(std::uint64_t stream_size)
{
    if (stream_size == 0 || stream_size > UINT32_MAX || stream_size > k_max_thumbnail_bytes)
        return std::nullopt;
    return static_cast<std::uint32_t>(stream_size);
}
