#include "platform/windows/media_keys_windows.h"
#include "platform/media_platform.h"

namespace {

struct KeyCodes {
    WORD virtual_key;
    // Set-1 scan code without its 0xE0 prefix; KEYEVENTF_EXTENDEDKEY stands
    // for the prefix. A multimedia keyboard sends E0 22, E0 19 and E0 10.
    WORD scan_code;
};

KeyCodes codes_of(MediaKey key)
{
    switch (key) {
    case MediaKey::PlayPause:
        return {VK_MEDIA_PLAY_PAUSE, 0x22};
    case MediaKey::NextTrack:
        return {VK_MEDIA_NEXT_TRACK, 0x19};
    case MediaKey::PrevTrack:
        return {VK_MEDIA_PREV_TRACK, 0x10};
    }
    return {VK_MEDIA_PLAY_PAUSE, 0x22};
}

INPUT key_event(KeyCodes codes, bool release)
{
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = codes.virtual_key;
    input.ki.wScan = codes.scan_code;
    // The media keys are extended keys: without the flag, programs that look
    // at the scan code would take them for the keys E0-less 0x22, 0x19, 0x10
    // stand for (G, P, Q).
    input.ki.dwFlags = KEYEVENTF_EXTENDEDKEY | (release ? KEYEVENTF_KEYUP : 0);
    input.ki.time = 0;  // the system stamps the event
    input.ki.dwExtraInfo = 0;
    return input;
}

class WindowsMediaKeys final : public MediaKeys {
public:
    void press(MediaKey key) override
    {
        std::array<INPUT, 2> inputs = media_key_inputs(key);
        const UINT sent = SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
        // Input blocked part-way (another desktop, a higher-integrity window in
        // front) may leave the key down; release it so it does not stick.
        if (sent == 1)
            SendInput(1, &inputs[1], sizeof(INPUT));
    }
};

}  // namespace

WORD media_virtual_key(MediaKey key)
{
    return codes_of(key).virtual_key;
}

std::array<INPUT, 2> media_key_inputs(MediaKey key)
{
    const KeyCodes codes = codes_of(key);
    return {key_event(codes, false), key_event(codes, true)};
}

std::shared_ptr<MediaKeys> make_platform_media_keys()
{
    return std::make_shared<WindowsMediaKeys>();
}
