#include "app/quake_monitor.h"

#include "app/alert_windows.h"
#include "platform/https_get.h"

namespace {

constexpr int k_request_timeout_ms = 5'000;
// A report with every station of a large earthquake is a few hundred kilobytes.
constexpr qint64 k_max_body = 4 * 1024 * 1024;

}  // namespace

QuakeMonitor::QuakeMonitor(Setup setup) : setup_(std::move(setup))
{
    checks_ = PollingChain::create(setup_.scheduler, setup_.period_ms,
                                   [this, config = setup_.config, last_eq_id = setup_.last_eq_id,
                                    https = setup_.https, url = setup_.url]() -> Scheduler::Action {
                                       if (!config->eq_enabled() || !https)
                                           return {};
                                       // The body is read as JSON whatever the HTTP status; only a failed
                                       // exchange (no connection, timeout, bad certificate, too large) ends
                                       // here.
                                       const HttpsReply reply =
                                           https->get(url, k_request_timeout_ms, k_max_body);
                                       if (!reply.ok())
                                           return {};
                                       const QuakeDecision decision = decide_on_response(
                                           reply.body, *last_eq_id, [&config] { return config->area(); });
                                       if (decision.remember)
                                           *last_eq_id = *decision.remember;
                                       if (!decision.alert)
                                           return {};
                                       // Run by the scheduler on the UI thread, and only while the window,
                                       // which owns this monitor, is open; the worker never calls it.
                                       return [this, alert = *decision.alert] { show_alert(alert); };
                                   });
}

void QuakeMonitor::check_earthquake()
{
    checks_->start();
}

void QuakeMonitor::show_alert(const QuakeAlert &alert)
{
    AlertWindow *window = nullptr;
    if (alert.kind == AlertKind::Full)
        window = new EmergencyFullAlert(alert.place, alert.max_i, setup_.main_window);
    else
        window = new EmergencyPopup(alert.place, alert.max_i, setup_.main_window);
    replace_alert(window);
}

void QuakeMonitor::show_test_alert(const QString &area, int level)
{
    auto *window = new EmergencyFullAlert(area, QString::number(level * 10), setup_.main_window);
    window->mark_as_drill();
    replace_alert(window);
}

void QuakeMonitor::replace_alert(AlertWindow *window)
{
    // One alert on screen at a time, the newest: it tells about the newest report.
    if (alert_window_) {
        alert_window_->hide();
        alert_window_->deleteLater();
    }
    alert_window_ = window;
    present(window);
}

void QuakeMonitor::present(AlertWindow *window)
{
    window->present();
    if (setup_.alert_shown)
        setup_.alert_shown(window);
}
