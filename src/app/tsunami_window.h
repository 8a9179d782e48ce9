#pragma once

#include "app/alert_windows.h"
#include "quake/tsunami_forecast.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

class FittedLabel;
class QLabel;

// A tsunami forecast for the user's prefecture: a large window above the
// others, centred on the main window's screen, rimmed in the colour JMA gives
// the grade (purple 大津波警報, red 津波警報, yellow 津波注意報). It names the
// strongest grade for the prefecture and lists its regions with the first
// wave and the height where given. A later forecast changes it in place; when
// the forecast is cancelled or no longer names the prefecture it says "解除"
// and closes ten seconds later. Closes on Escape and with its "閉じる" button.
//
// It keeps no clock of its own: tick() is called with the current time.
class TsunamiWindow : public AlertWindow {
    Q_OBJECT
public:
    static constexpr qint64 k_lifted_close_s = 10;
    // Regions listed one to a line; more are summed up in one line.
    static constexpr int k_area_lines = 5;

    TsunamiWindow(const QString &prefecture, QWidget *main_window);

    void present() override;

    // `forecast` names the prefecture (its grade is not None).
    void show_forecast(const TsunamiForecast &forecast);
    // The forecast was lifted at `now`: says so, and closes k_lifted_close_s later.
    void show_lifted(const QDateTime &now);
    void tick(const QDateTime &now);

    TsunamiGrade grade() const { return grade_; }
    bool lifted() const { return lifted_at_.has_value(); }

private:
    void fit_size();

    const QString prefecture_;
    TsunamiGrade grade_ = TsunamiGrade::None;
    std::optional<QDateTime> lifted_at_;
    QWidget *panel_ = nullptr;
    QLabel *heading_label_ = nullptr;
    QLabel *status_label_ = nullptr;
    QList<FittedLabel *> area_labels_;
    QLabel *more_label_ = nullptr;
};
