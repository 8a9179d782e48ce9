/*
 * Drives the clock labels: update_clock reads the injected clock, writes the time and era date,
 * then schedules its own next run.
 */
#include "app/clock_controller.h"

#include "widgets/glyph_cache_label.h"
#include "clock/era_date.h"

#include <QLabel>

ClockController::ClockController(QLabel *date_label, GlyphCacheLabel *time_label,
                                 std::shared_ptr<Scheduler> scheduler, std::function<QDateTime()> now,
                                 int period_ms)
    : date_label_(date_label), time_label_(time_label), scheduler_(std::move(scheduler)),
      now_(std::move(now)), period_ms_(period_ms)
{}

void ClockController::update_clock()
{
    const QDateTime now = now_();
    time_label_->setText(clock_time_text(now.time()));
    date_label_->setText(era_date_text(now.date()));
    // Rescheduled after each update rather than on a repeating timer, so each period counts from
    // the end of this tick.
    scheduler_->after(period_ms_, this, [this] { update_clock(); });
}
