#pragma once

#include "common/scheduler.h"

#include <QDateTime>
#include <QObject>

#include <functional>
#include <memory>

class QLabel;
class GlyphCacheLabel;

// The clock: the time and the era date, refreshed every period on the UI thread.
class ClockController : public QObject {
public:
    ClockController(QLabel *date_label, GlyphCacheLabel *time_label, std::shared_ptr<Scheduler> scheduler,
                    std::function<QDateTime()> now, int period_ms);

    // Shows the time and date of this moment, then registers the next tick.
    void update_clock();

private:
    QLabel *const date_label_;
    GlyphCacheLabel *const time_label_;
    const std::shared_ptr<Scheduler> scheduler_;
    const std::function<QDateTime()> now_;
    const int period_ms_;
};
