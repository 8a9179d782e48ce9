#include "app/alarm_controller.h"

#include "app/alert_window.h"
#include "common/screen_power.h"
#include "media/media_pause.h"
#include "quake/alarm_sound.h"

#include <algorithm>

AlarmController::AlarmController(Setup setup) : setup_(std::move(setup)) {}

AlarmController::~AlarmController()
{
    // The window goes with an alert still on screen: the music need not wait.
    if (paused_ && setup_.media)
        setup_.media->resume();
}

void AlarmController::alert_shown(AlertWindow *window, AlertKind kind)
{
    if (!window)
        return;
    const bool known = std::find(followed_.begin(), followed_.end(), window) != followed_.end();
    if (!known) {
        followed_.push_back(window);
        // Windows outlive the controller (they close with the main window,
        // after it): the connection ends with whichever goes first.
        connect(window, &AlertWindow::dismissed, this, [this, window] { dismissed(window); });
    }
    if (setup_.screen)
        setup_.screen->wake();
    // The newest alert is the one heard.
    sounding_ = window;
    if (setup_.sound)
        setup_.sound->play(kind);
    if (pauses_music(kind) && !known) {
        pausing_.push_back(window);
        if (!paused_ && setup_.media) {
            setup_.media->pause();
            paused_ = true;
        }
    }
}

void AlarmController::dismissed(const AlertWindow *window)
{
    std::erase(followed_, window);
    if (window == sounding_) {
        sounding_ = nullptr;
        if (setup_.sound)
            setup_.sound->stop();
    }
    const auto it = std::find(pausing_.begin(), pausing_.end(), window);
    if (it == pausing_.end())
        return;
    pausing_.erase(it);
    // A newer alert replaces the one on screen by closing it first and showing
    // itself right after: the music stays paused across the change.
    if (pausing_.empty() && setup_.scheduler)
        setup_.scheduler->after(0, this, [this] { resume_if_no_pausing_alert(); });
    else if (pausing_.empty())
        resume_if_no_pausing_alert();
}

void AlarmController::resume_if_no_pausing_alert()
{
    if (!pausing_.empty() || !paused_)
        return;
    paused_ = false;
    if (setup_.media)
        setup_.media->resume();
}
