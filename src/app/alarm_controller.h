#pragma once

#include "common/scheduler.h"
#include "quake/alert_kind.h"

#include <QObject>

#include <memory>
#include <vector>

class AlarmSound;
class AlertWindow;
class MediaPause;
class ScreenPower;

// What an alert does beyond its window: sounds the chime of its kind, wakes
// the screen, and pauses the followed media player while an alert of a kind
// that pauses music is on screen. Told of each window the moment it sounds,
// with the kind of alarm the alert state gave it; follows the window until
// its dismissed() signal.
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
    void alert_shown(AlertWindow *window, AlertKind kind);

private:
    void dismissed(const AlertWindow *window);
    void resume_if_no_pausing_alert();

    Setup setup_;
    const AlertWindow *sounding_ = nullptr;      // the window whose chime plays; identity only
    std::vector<const AlertWindow *> followed_;  // shown and not yet dismissed
    std::vector<const AlertWindow *> pausing_;
    bool paused_ = false;
};
