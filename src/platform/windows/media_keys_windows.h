#pragma once

// Windows only. Kept free of Qt so that it also builds with a bare MinGW
// toolchain, which has the Windows headers but no Qt.

#include "media/media_keys.h"

#include <windows.h>

#include <array>

// The virtual key of each media key: VK_MEDIA_PLAY_PAUSE (0xB3),
// VK_MEDIA_NEXT_TRACK (0xB0), VK_MEDIA_PREV_TRACK (0xB1).
WORD media_virtual_key(MediaKey key);

// One press and release of `key`, in the order SendInput delivers them.
std::array<INPUT, 2> media_key_inputs(MediaKey key);
