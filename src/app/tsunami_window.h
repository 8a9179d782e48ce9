#pragma once

#include "app/alert_window.h"
#include "quake/alert_views.h"

#include <QList>

class FittedLabel;
class QLabel;

// A tsunami forecast for the user's prefecture: a large window above the
// others, centred on the main window's screen, rimmed in the colour JMA gives
// the grade. It names the strongest grade for the prefecture and lists its
// regions with the first wave and the height where given. A later forecast
// changes it in place; once lifted it says "解除". Closes on Escape and with
// its "閉じる" button.
class TsunamiWindow : public AlertWindow {
    Q_OBJECT
public:
    TsunamiWindow(const TsunamiView &view, QWidget *main_window);

    void show_forecast(const TsunamiView &view);

private:
    QWidget *panel_ = nullptr;
    QLabel *heading_label_ = nullptr;
    QLabel *prefecture_label_ = nullptr;
    QLabel *status_label_ = nullptr;
    QList<FittedLabel *> area_labels_;
    QLabel *more_label_ = nullptr;
};
