#include "app/quake_monitor.h"

#include "app/alert_windows.h"
#include "app/early_warning_window.h"
#include "app/tsunami_window.h"
#include "common/worker_thread.h"
#include "platform/https_get.h"
#include "platform/quake_push_client.h"
#include "quake/early_warning.h"
#include "quake/tsunami_forecast.h"

#include <QLabel>
#include <QTimer>

#include <algorithm>
#include <vector>

namespace {

// A window the user closed is gone even before Qt deletes it.
template <class W> W *on_screen(const QPointer<W> &window)
{
    return window && window->isVisible() ? window.data() : nullptr;
}

// `newer` takes the place of the window of its kind on screen, which goes (and
// is dismissed) first.
template <class W> void take_place(QPointer<W> &current, W *newer)
{
    if (current) {
        current->hide();
        current->deleteLater();
    }
    current = newer;
}

constexpr int k_request_timeout_ms = 5'000;
// A report with every station of a large earthquake is a few hundred kilobytes.
constexpr qint64 k_max_body = 4 * 1024 * 1024;
// Twenty messages of the catch-up may each be such a report.
constexpr qint64 k_max_history_body = 16 * 1024 * 1024;
// Frames up to this many characters are read at once on the UI thread (well
// under a millisecond); larger ones on a worker, so that no frame holds up
// the interface.
constexpr qsizetype k_inline_frame_chars = 64 * 1024;
// Neither road has reached the service for this long: the marker shows.
constexpr qint64 k_unreachable_after_s = 60;

}  // namespace

QuakeMonitor::QuakeMonitor(Setup setup) : setup_(std::move(setup)), ledger_(std::make_shared<PushLedger>())
{
    checks_ = PollingChain::create(
        setup_.scheduler, setup_.period_ms,
        [this, config = setup_.config, last_eq_id = setup_.last_eq_id, https = setup_.https, url = setup_.url,
         ledger = ledger_]() -> Scheduler::Action {
            if (!config->eq_enabled() || !https)
                return {};
            // The body is read as JSON whatever the HTTP status; only a failed
            // exchange (no connection, timeout, bad certificate, too large) ends
            // here.
            const HttpsReply reply = https->get(url, k_request_timeout_ms, k_max_body);
            if (!reply.ok())
                return {};
            AlertArea area;
            const QuakeDecision decision = decide_on_response(
                reply.body, *last_eq_id,
                [&config, &area] {
                    area = config->area();
                    return area;
                },
                // The same report came a minute earlier by push: evaluated then.
                [&ledger](const QJsonObject &report) {
                    const std::optional<QString> key = quake_report_key(report);
                    return !key || ledger->first_polled_report(*key);
                });
            if (decision.remember)
                *last_eq_id = *decision.remember;
            // Run by the scheduler on the UI thread, and only while the window,
            // which owns this monitor, is open; the worker never calls it.
            return [this, summary = decision.summary, alert = decision.alert, my_area = area.my_area] {
                note_contact();
                if (summary)
                    take_report(*summary, alert, my_area);
            };
        });

    tick_timer_ = std::make_unique<QTimer>();
    tick_timer_->setInterval(std::max(1, setup_.push_timings.tick_ms));
    // The monitor is no QObject: the timer and the client it owns are the
    // connections' context, so no call can come once they are gone.
    QObject::connect(tick_timer_.get(), &QTimer::timeout, tick_timer_.get(), [this] { tick(); });
    last_contact_ = setup_.now();
    tick_timer_->start();
}

QuakeMonitor::~QuakeMonitor() = default;

AlertWindow *QuakeMonitor::alert_window() const
{
    return alert_window_;
}

EarlyWarningWindow *QuakeMonitor::early_warning_window() const
{
    return early_warning_;
}

TsunamiWindow *QuakeMonitor::tsunami_window() const
{
    return tsunami_;
}

void QuakeMonitor::check_earthquake()
{
    checks_->start();
}

void QuakeMonitor::start_push()
{
    if (push_ || !setup_.push_url.isValid() || setup_.push_url.isEmpty())
        return;
    push_ = std::make_unique<QuakePushClient>(
        setup_.push_url, setup_.https ? setup_.https->extra_ca() : QList<QSslCertificate>{},
        setup_.push_timings);
    QObject::connect(push_.get(), &QuakePushClient::opened, push_.get(), [this] { catch_up(); });
    QObject::connect(push_.get(), &QuakePushClient::heard, push_.get(), [this] { note_contact(); });
    QObject::connect(push_.get(), &QuakePushClient::text_received, push_.get(),
                     [this](const QString &text) { take_text_frame(text); });
    push_->start();
}

void QuakeMonitor::show_alert(const QuakeAlert &alert)
{
    // Not tied to a report the monitor read: later reports start afresh.
    quake_.reset();
    quake_level_ = 0;
    AlertWindow *window = nullptr;
    if (alert.kind == AlertKind::Full)
        window = new EmergencyFullAlert(alert.place, alert.max_i, setup_.main_window);
    else
        window = new EmergencyPopup(alert.place, alert.max_i, setup_.main_window);
    replace_alert(window);
}

void QuakeMonitor::show_test_alert(const QString &area, int level)
{
    quake_.reset();
    quake_level_ = 0;
    auto *window = new EmergencyFullAlert(area, QString::number(level * 10), setup_.main_window);
    window->mark_as_drill();
    replace_alert(window);
}

void QuakeMonitor::replace_alert(AlertWindow *window)
{
    // One report window on screen at a time, the newest: it tells about the newest report.
    take_place(alert_window_, window);
    present(window);
}

void QuakeMonitor::present(AlertWindow *window)
{
    window->present();
    if (setup_.alert_shown)
        setup_.alert_shown(window);
}

void QuakeMonitor::take_text_frame(const QString &text)
{
    if (text.size() <= k_inline_frame_chars) {
        ++handled_frames_;
        if (const std::optional<PushMessage> message = read_push_frame(text.toUtf8()))
            take_push_message(*message);
        return;
    }
    // Over the cap in UTF-8 however it is counted: drop without a worker.
    if (text.size() > k_max_push_frame) {
        ++handled_frames_;
        return;
    }
    const bool started = start_detached_worker([scheduler = setup_.scheduler, text, this] {
        try {
            std::optional<PushMessage> message = read_push_frame(text.toUtf8());
            scheduler->after(0, [this, message = std::move(message)] {
                ++handled_frames_;
                if (message)
                    take_push_message(*message);
            });
        } catch (...) {
            // Out of memory for one frame: that frame is lost, nothing else.
        }
    });
    if (!started)
        ++handled_frames_;
}

void QuakeMonitor::take_push_message(const PushMessage &message)
{
    if (!setup_.config->eq_enabled())
        return;
    // The socket may repeat a message, and the catch-up brings again what the
    // socket already delivered.
    if (!ledger_->first_message(message.id))
        return;
    if (is_stale(message.issue_time, setup_.now()))
        return;
    switch (message.code) {
    case k_code_quake_report:
        take_quake_report(message);
        break;
    case k_code_early_warning:
        take_early_warning(message);
        break;
    case k_code_tsunami:
        take_tsunami(message);
        break;
    default:
        break;
    }
}

void QuakeMonitor::take_quake_report(const PushMessage &message)
{
    // The poll may have brought this report first (while the socket was down).
    const std::optional<QString> key = push_report_key(message);
    if (key && !ledger_->first_push_report(*key))
        return;
    const AlertArea area = setup_.config->area();
    const std::optional<ReportSummary> summary = summarize_report(message.body, area.my_area);
    if (!summary)
        return;
    take_report(*summary, alert_for(*summary, area.min_intensity), area.my_area);
}

void QuakeMonitor::take_report(const ReportSummary &summary, const std::optional<QuakeAlert> &alert,
                               const QString &my_area)
{
    if (quake_ && same_quake(*quake_, summary)) {
        // A later report of the quake already alerted: it adds what it knows.
        ReportSummary merged = *quake_;
        if (!summary.epicentre.isEmpty()) {
            merged.epicentre = summary.epicentre;
            merged.place = summary.place;
            merged.quake_time = summary.quake_time;
        }
        // -1 (unknown) in the epicentre report comes through as "0".
        if (summary.max_i != QLatin1String("0"))
            merged.max_i = summary.max_i;
        if (summary.local > 0)
            merged.local = summary.local;
        quake_ = merged;
        const bool rises = alert && summary.local > quake_level_;
        if (rises)
            quake_level_ = summary.local;

        auto *full = qobject_cast<EmergencyFullAlert *>(on_screen(alert_window_));
        auto *popup = qobject_cast<EmergencyPopup *>(on_screen(alert_window_));
        const QString local = alert_local_text(my_area, merged.local);
        if (popup && alert && alert->kind == AlertKind::Full) {
            replace_report_window(AlertKind::Full, merged, my_area);
        } else if (full || popup) {
            if (full)
                full->update_report(merged.place, merged.max_i, local);
            else
                popup->update_report(merged.place, merged.max_i, local);
            if (rises)
                present(full ? static_cast<AlertWindow *>(full) : popup);
        } else if (rises) {
            // Closed by the user, and the shaking there turned out stronger.
            replace_report_window(alert->kind, merged, my_area);
        }
        return;
    }
    if (!alert)
        return;
    quake_ = summary;
    quake_level_ = summary.local;
    replace_report_window(alert->kind, summary, my_area);
}

void QuakeMonitor::replace_report_window(AlertKind kind, const ReportSummary &shown, const QString &my_area)
{
    const QString local = alert_local_text(my_area, shown.local);
    AlertWindow *window = nullptr;
    if (kind == AlertKind::Full)
        window = new EmergencyFullAlert(shown.place, shown.max_i, setup_.main_window, local);
    else
        window = new EmergencyPopup(shown.place, shown.max_i, setup_.main_window, local);
    replace_alert(window);
}

void QuakeMonitor::take_early_warning(const PushMessage &message)
{
    const QString my_area = setup_.config->area().my_area;
    std::optional<EarlyWarning> warning = read_early_warning(message.body, my_area);
    if (!warning || warning->test)
        return;
    const QDateTime now = setup_.now();
    if (on_screen(early_warning_) && early_warning_->warning().event_id == warning->event_id) {
        if (warning->cancelled) {
            early_warning_->show_cancelled(now);
            return;
        }
        const EarlyWarning &shown = early_warning_->warning();
        // A serial overtaken by a later one (the catch-up brings them late).
        if (early_warning_->cancelled() || warning->serial < shown.serial)
            return;
        if (!warning->concerns) {
            // Later serials may name other regions; what was predicted here stands.
            warning->concerns = true;
            warning->scale_from = shown.scale_from;
            warning->scale_to = shown.scale_to;
            warning->arrived = shown.arrived;
            warning->arrival = shown.arrival;
        }
        const bool rises = warning->scale_from > early_warning_level_;
        early_warning_level_ = std::max(early_warning_level_, warning->scale_from);
        early_warning_->show_warning(*warning, now);
        if (rises)
            present(early_warning_);
        return;
    }
    if (warning->cancelled || !warning->concerns)
        return;
    // Closed by the user: a later serial comes back only with a stronger prediction.
    if (warning->event_id == early_warning_event_ && warning->scale_from <= early_warning_level_)
        return;
    early_warning_event_ = warning->event_id;
    early_warning_level_ = warning->scale_from;
    auto *window = new EarlyWarningWindow(my_area, setup_.main_window);
    window->show_warning(*warning, now);
    take_place(early_warning_, window);
    present(window);
}

void QuakeMonitor::take_tsunami(const PushMessage &message)
{
    const QString my_area = setup_.config->area().my_area;
    const std::optional<TsunamiForecast> forecast = read_tsunami_forecast(message.body, my_area);
    if (!forecast)
        return;
    // Each forecast is the whole one in force: without the prefecture, it is lifted there.
    const bool names = !forecast->cancelled && forecast->grade != TsunamiGrade::None;
    const int level = static_cast<int>(forecast->grade);
    if (on_screen(tsunami_) && !tsunami_->lifted()) {
        if (!names) {
            tsunami_level_ = 0;
            tsunami_->show_lifted(setup_.now());
            return;
        }
        const bool rises = level > tsunami_level_;
        tsunami_level_ = level;
        tsunami_->show_forecast(*forecast);
        if (rises)
            present(tsunami_);
        return;
    }
    if (!names) {
        tsunami_level_ = 0;
        return;
    }
    // Closed by the user while the forecast stays in force: back only when it grows.
    if (level <= tsunami_level_)
        return;
    tsunami_level_ = level;
    auto *window = new TsunamiWindow(my_area, setup_.main_window);
    window->show_forecast(*forecast);
    take_place(tsunami_, window);
    present(window);
}

void QuakeMonitor::catch_up()
{
    // One request per connection, and the connections are paced by the
    // back-off: the service allows 60 a minute.
    if (catch_up_running_ || !setup_.https || !setup_.config->eq_enabled())
        return;
    catch_up_running_ = true;
    const bool started = start_detached_worker(
        [this, scheduler = setup_.scheduler, https = setup_.https, url = setup_.history_url] {
            bool ok = false;
            std::vector<PushMessage> items;
            try {
                const HttpsReply reply = https->get(url, k_request_timeout_ms, k_max_history_body);
                ok = reply.ok();
                if (ok)
                    items = read_history(reply.body);
            } catch (...) {
                // Out of memory: this catch-up is lost; the next connection tries again.
                items.clear();
            }
            // Also after a failure: the next connection may catch up again.
            scheduler->after(0, [this, ok, items = std::move(items)] {
                catch_up_running_ = false;
                if (ok)
                    note_contact();
                for (const PushMessage &item : items)
                    take_push_message(item);
                ++finished_catch_ups_;
            });
        });
    if (!started)
        catch_up_running_ = false;
}

void QuakeMonitor::note_contact()
{
    last_contact_ = setup_.now();
    if (setup_.status_label && !setup_.status_label->isHidden())
        setup_.status_label->hide();
}

void QuakeMonitor::tick()
{
    const QDateTime now = setup_.now();
    if (early_warning_)
        early_warning_->tick(now);
    if (tsunami_)
        tsunami_->tick(now);
    if (setup_.status_label) {
        // Nothing is watched while alerts are off, so nothing is missed either.
        const bool unreachable =
            setup_.config->eq_enabled() && last_contact_.secsTo(now) >= k_unreachable_after_s;
        if (unreachable == setup_.status_label->isHidden())
            setup_.status_label->setVisible(unreachable);
    }
}
