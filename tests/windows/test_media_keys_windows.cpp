// The Windows-only code that does not need the Windows Runtime: the INPUT
// events each media button sends and the thumbnail size rule. Plain C++ and
// the Windows headers, so that MinGW builds it on Linux (make check-windows)
// and MSVC under ctest on Windows.

#include "platform/media_platform.h"
#include "platform/windows/media_keys_windows.h"
#include "platform/windows/thumbnail_read_size.h"

#include <cstdint>
#include <cstdio>
#include <optional>

namespace {

// Shared by every check; main's exit status depends on failed.
int passed = 0;
int failed = 0;

// Passes stay silent, so the output lists only the failures and then the final tally.
void check(bool ok, const char *row, const char *what)
{
    if (ok) {
        ++passed;
    } else {
        ++failed;
        std::printf("FAIL %s: %s\n", row, what);
    }
}

struct KeyRow {
    const char *name;
    MediaKey key;
    WORD virtual_key;
    WORD scan_code;
};

// Element 0 must be the key-down and element 1 the key-up; both carry the same wVk, wScan and
// extended-key flag, and only the key-up adds KEYEVENTF_KEYUP. For PlayPause, element 1 must hold
// 0xB3, 0x22 and EXTENDEDKEY|KEYUP.
void check_key(const KeyRow &row)
{
    check(media_virtual_key(row.key) == row.virtual_key, row.name, "virtual key");
    const std::array<INPUT, 2> inputs = media_key_inputs(row.key);
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        const INPUT &in = inputs[i];
        const bool release = i == 1;
        check(in.type == INPUT_KEYBOARD, row.name, "keyboard event");
        check(in.ki.wVk == row.virtual_key, row.name, "wVk");
        check(in.ki.wScan == row.scan_code, row.name, "wScan");
        const DWORD flags = KEYEVENTF_EXTENDEDKEY | (release ? KEYEVENTF_KEYUP : 0);
        check(in.ki.dwFlags == flags, row.name, release ? "key-up flags" : "key-down flags");
        // A time of 0 lets the system stamp the event itself.
        check(in.ki.time == 0 && in.ki.dwExtraInfo == 0, row.name, "system time stamp, no extra info");
    }
}

// read is nullopt where thumbnail_read_size must refuse the size.
struct SizeRow {
    const char *name;
    std::uint64_t stream_size;
    std::optional<std::uint32_t> read;
};

}  // namespace

int main()
{
    const KeyRow keys[] = {
        {"play", MediaKey::PlayPause, 0xB3, 0x22},
        {"next", MediaKey::NextTrack, 0xB0, 0x19},
        {"prev", MediaKey::PrevTrack, 0xB1, 0x10},
    };
    for (const KeyRow &row : keys)
        check_key(row);
    // Checks the table's literals against the headers' constants, so a wrong row is told apart
    // from a wrong function.
    check(VK_MEDIA_PLAY_PAUSE == 0xB3 && VK_MEDIA_NEXT_TRACK == 0xB0 && VK_MEDIA_PREV_TRACK == 0xB1,
          "headers", "VK_MEDIA_* values");
    check(make_platform_media_keys() != nullptr, "factory", "SendInput keys");

    // Zero is refused, sizes from 1 up to k_max_thumbnail_bytes pass unchanged, and every size
    // past the cap, including those too large for 32 bits, is refused.
    const SizeRow sizes[] = {
        {"empty stream", 0, std::nullopt},
        {"one byte", 1, 1u},
        {"typical cover", 180'000, 180'000u},
        {"at the cap", k_max_thumbnail_bytes, static_cast<std::uint32_t>(k_max_thumbnail_bytes)},
        {"past the cap", k_max_thumbnail_bytes + 1, std::nullopt},
        {"largest 32-bit count", UINT32_MAX, std::nullopt},
        {"beyond 32 bits", std::uint64_t{1} << 32, std::nullopt},
        {"largest 64-bit size", UINT64_MAX, std::nullopt},
    };
    for (const SizeRow &row : sizes)
        check(thumbnail_read_size(row.stream_size) == row.read, row.name, "thumbnail read size");

    std::printf("%d passed, %d failed\n", passed, failed);
    // Any failed check makes the exit status nonzero.
    return failed == 0 ? 0 : 1;
}
