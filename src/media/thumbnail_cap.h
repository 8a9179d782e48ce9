#pragma once

// Free of Qt, so that the Windows back-end's rule for reading a thumbnail also
// builds with a bare MinGW toolchain.

#include <cstdint>

// Largest thumbnail we read, from any source. Players publish covers of a few
// hundred KiB; this keeps a bogus or hostile size from allocating without bound
// on every poll.
inline constexpr std::uint64_t k_max_thumbnail_bytes = 16u * 1024u * 1024u;
