#include "app/dashboard_app.h"

#include "platform/https_get.h"
#include "quake/alert_windows.h"
#include "quake/report_evaluation.h"

#include <QApplication>
#include <QUrl>

namespace {

constexpr int k_request_timeout_ms = 5'000;
// A report with every station of a large earthquake is a few hundred kilobytes.
constexpr qint64 k_max_body = 4 * 1024 * 1024;

// What one check needs: values and shared handles, never the window.
struct QuakeCheck {
    std::shared_ptr<SettingsRecord> config;
    std::shared_ptr<QJsonValue> last_eq_id;  // only this chain's one worker touches it
    std::shared_ptr<const HttpsClient> https;
    QUrl url;
    std::shared_ptr<Scheduler> scheduler;
    int period_ms = 10'000;
    // Both run on the UI thread only, through the scheduler, which drops them once
    // the window has closed; the worker never calls them itself.
    std::function<void(const QuakeAlert &)> raise_alert;
    std::function<void()> next_check;
};

void run_check(const QuakeCheck &check)
{
    try {
        if (check.config->eq_enabled() && check.https) {
            // The body is read as JSON whatever the HTTP status; only a failed
            // exchange (no connection, timeout, bad certificate, too large) ends here.
            const HttpsReply reply = check.https->get(check.url, k_request_timeout_ms, k_max_body);
            if (reply.ok()) {
                const QuakeDecision decision = decide_on_response(reply.body, *check.last_eq_id, [&check] {
                    const SettingsRecord::Area area = check.config->area();
                    return AlertArea{area.my_area, area.min_intensity};
                });
                if (decision.remember)
                    *check.last_eq_id = *decision.remember;
                if (decision.alert)
                    check.scheduler->after(
                        0, [raise = check.raise_alert, alert = *decision.alert] { raise(alert); });
            }
        }
    } catch (...) {
        // Out of memory or the like: this check is lost, the chain is not.
    }
    check.scheduler->after(check.period_ms, check.next_check);
}

// One alert on screen at a time, the newest: it tells about the newest report.
void replace_alert(QPointer<QWidget> &current, QWidget *newer)
{
    if (current) {
        current->hide();
        current->deleteLater();
    }
    current = newer;
}

}  // namespace

void DashboardApp::check_earthquake()
{
    QuakeCheck check;
    check.config = config;
    check.last_eq_id = last_eq_id;
    check.https = backends_.https;
    check.url = QUrl(backends_.quake_url);
    check.scheduler = scheduler_;
    check.period_ms = backends_.periods.quake_ms;
    const QPointer<DashboardApp> app(this);
    check.raise_alert = [app](const QuakeAlert &alert) {
        if (!app)
            return;
        if (alert.kind == AlertKind::Full)
            app->show_emergency_full(alert.place, alert.max_i);
        else
            app->show_emergency_popup(alert.place, alert.max_i);
    };
    check.next_check = [app] {
        if (app)
            app->check_earthquake();
    };
    auto retry = check.next_check;
    start_worker(
        *scheduler_, check.period_ms, [check = std::move(check)] { run_check(check); }, std::move(retry));
}

void DashboardApp::show_emergency_full(const std::optional<QString> &place, const QString &max_i)
{
    auto *alert = new EmergencyFullAlert(place, max_i, this);
    replace_alert(alert_window_, alert);
    alert->present();
    QApplication::beep();
}

void DashboardApp::show_emergency_popup(const std::optional<QString> &place, const QString &max_i)
{
    auto *alert = new EmergencyPopup(place, max_i, this);
    replace_alert(alert_window_, alert);
    alert->present();
    QApplication::beep();
}

QString DashboardApp::format_intensity(const QString &raw)
{
    return intensity_label(raw);
}
