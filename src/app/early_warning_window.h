#pragma once

#include "app/alert_window.h"
#include "quake/alert_views.h"

#include <QDateTime>
#include <QString>

class FittedLabel;
class QLabel;

// The earthquake early warning (緊急地震速報) over the whole screen of the main
// window: black with a red band, unlike the red report alerts, since it comes
// before the shaking and asks for something else (take cover now). Shows a map
// of the intensities predicted, the epicentre and the S-wave front spreading
// from it, and beside it the epicentre's name, the intensity predicted for the
// user's prefecture and a countdown to the shaking's arrival. Later serials change it in place; a
// cancellation says so in the countdown's place. Closes on a click anywhere, on Escape and with its "閉じる"
// button.
//
// It keeps no clock of its own: tick() is called with the current time.
class EarlyWarningWindow : public AlertWindow {
    Q_OBJECT
public:
    EarlyWarningWindow(const EarlyWarningView &view, QWidget *main_window, const QDateTime &now);

    void show_warning(const EarlyWarningView &view, const QDateTime &now);
    // Brings the countdown up to date.
    void tick(const QDateTime &now);

    const EarlyWarningView &view() const { return view_; }

private:
    EarlyWarningView view_;
    FittedLabel *place_label_ = nullptr;
    FittedLabel *intensity_label_ = nullptr;
    QLabel *countdown_label_ = nullptr;
    QLabel *status_label_ = nullptr;
};
