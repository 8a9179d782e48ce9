// Plain Win32 without Qt, so that MinGW can build it on Linux (make
// check-windows).

#include "platform/screen_platform.h"

#include <windows.h>

namespace {

class WindowsScreenPower final : public ScreenPower {
public:
    ~WindowsScreenPower() override { keep_awake(false); }

    void wake() override
    {
        // Without ES_CONTINUOUS this only resets the idle timers, once: the
        // display stays on from now for its usual time-out.
        SetThreadExecutionState(ES_DISPLAY_REQUIRED | ES_SYSTEM_REQUIRED);
        // The execution state does not turn a display on that has already gone
        // off, nor end a running screen saver; input does. A relative mouse move
        // of zero is input the user never sees.
        INPUT input{};
        input.type = INPUT_MOUSE;
        input.mi.dx = 0;
        input.mi.dy = 0;
        input.mi.dwFlags = MOUSEEVENTF_MOVE;
        SendInput(1, &input, sizeof(INPUT));
    }

    void keep_awake(bool on) override
    {
        if (on == kept_)
            return;
        // The state belongs to the calling thread and lasts until that thread
        // sets ES_CONTINUOUS alone or ends: the UI thread, for the program's life.
        if (on)
            SetThreadExecutionState(ES_CONTINUOUS | ES_DISPLAY_REQUIRED | ES_SYSTEM_REQUIRED);
        else
            SetThreadExecutionState(ES_CONTINUOUS);
        kept_ = on;
    }

private:
    bool kept_ = false;
};

}  // namespace

std::shared_ptr<ScreenPower> make_platform_screen_power()
{
    return std::make_shared<WindowsScreenPower>();
}
