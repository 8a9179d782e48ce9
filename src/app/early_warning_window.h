#pragma once

#include "app/alert_windows.h"
#include "quake/early_warning.h"

#include <QDateTime>
#include <QString>

#include <optional>

class FittedLabel;
class QLabel;

// The earthquake early warning (緊急地震速報) over the whole screen of the main
// window: black with a red band, unlike the red report alerts, since it comes
// before the shaking and asks for something else (take cover now). Shows the
// epicentre, the intensity predicted for the user's prefecture and a countdown
// to the shaking's arrival. Later serials of the same event change it in
// place; a cancellation says so and closes it ten seconds later. Closes on a
// click anywhere, on Escape and with its "閉じる" button.
//
// It keeps no clock of its own: tick() is called with the current time.
class EarlyWarningWindow : public AlertWindow {
    Q_OBJECT
public:
    // How long a cancellation stays readable before the window closes.
    static constexpr qint64 k_cancelled_close_s = 10;

    EarlyWarningWindow(const QString &prefecture, QWidget *main_window);

    void present() override;

    // Shows `warning` (a serial of the event this window is for) at `now`.
    void show_warning(const EarlyWarning &warning, const QDateTime &now);
    // The event was cancelled at `now`: says so, and closes k_cancelled_close_s later.
    void show_cancelled(const QDateTime &now);
    // Brings the countdown up to date; closes a cancelled window once its time is up.
    void tick(const QDateTime &now);

    // The serial shown: its event, its number, and what it predicts for the prefecture.
    const EarlyWarning &warning() const { return warning_; }
    bool cancelled() const { return cancelled_at_.has_value(); }

private:
    const QString prefecture_;
    EarlyWarning warning_;
    std::optional<QDateTime> cancelled_at_;
    FittedLabel *place_label_ = nullptr;
    FittedLabel *intensity_label_ = nullptr;
    QLabel *countdown_label_ = nullptr;
    QLabel *status_label_ = nullptr;
};
