#pragma once

#include "common/scheduler.h"

#include <QObject>

#include <memory>
#include <vector>

class AlarmSound;
class AlertWindow;
class MediaPause;
class ScreenPower;

// What an alert does beyond its window, for every kind of alert window: sounds
// its chime, wakes the screen, and pauses the followed media player while a
// full-screen alert or an early warning is on screen. Told of each window the
// moment it is shown; follows it until its dismissed() signal.
class AlarmController : public QObject {
public:
    struct Setup {
        std::shared_ptr<AlarmSound> sound;
        std::shared_ptr<ScreenPower> screen;
        std::shared_ptr<MediaPause> media;
        std::shared_ptr<Scheduler> scheduler;
    };
    explicit AlarmController(Setup setup);
    ~AlarmController();

    // Also for a window shown again (a later report made it stronger): its
    // chime starts over, the screen wakes again.
    void alert_shown(AlertWindow *window);

private:
    void dismissed(const AlertWindow *window);
    void resume_if_no_pausing_alert();

    Setup setup_;
    const AlertWindow *sounding_ = nullptr;      // the window whose chime plays; identity only
    std::vector<const AlertWindow *> followed_;  // shown and not yet dismissed
    std::vector<const AlertWindow *> pausing_;
    bool paused_ = false;
};
