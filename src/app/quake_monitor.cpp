#include "app/quake_monitor.h"

#include "app/early_warning_window.h"
#include "app/report_window.h"
#include "app/tsunami_window.h"
#include "common/worker_handoff.h"
#include "platform/https_client.h"
#include "platform/quake_push_client.h"
#include "quake/early_warning.h"
#include "quake/history_reader.h"
#include "quake/tsunami_forecast.h"

#include <QLabel>
#include <QTimer>

#include <algorithm>
#include <vector>

namespace {

constexpr int k_request_timeout_ms = 5'000;
// A report with every station of a large earthquake is a few hundred kilobytes.
constexpr qint64 k_max_body = 4 * 1024 * 1024;
// Twenty messages of the catch-up may each be such a report.
constexpr qint64 k_max_history_body = 16 * 1024 * 1024;
// Messages up to this many bytes are read at once on the UI thread (well
// under a millisecond); larger ones on a worker, so that no message holds up
// the interface.
constexpr qsizetype k_inline_message_bytes = 64 * 1024;
// Neither road has reached the service for this long: the marker shows.
constexpr qint64 k_unreachable_after_s = 60;

}  // namespace

QuakeMonitor::QuakeMonitor(Setup setup) : setup_(std::move(setup)), state_(setup_.steady_ms)
{
    // Nothing when the service was not reached (or not asked, alerts being
    // off); else the newest report when it is one not seen last time.
    using Check = std::optional<std::optional<QuakeMessage>>;
    checks_ = PollingChain::create<Check>(
        setup_.scheduler, setup_.period_ms, this,
        [config = setup_.config, last_eq_id = setup_.last_eq_id, https = setup_.https,
         url = setup_.url]() -> Check {
            if (!config->eq_enabled() || !https)
                return std::nullopt;
            // The body is read as JSON whatever the HTTP status; only a failed
            // exchange (no connection, timeout, bad certificate, too large) ends
            // here.
            const HttpsReply reply = https->get(url, k_request_timeout_ms, k_max_body);
            if (!reply.ok())
                return std::nullopt;
            const std::optional<NewReport> fresh = newest_unseen_report(reply.body, *last_eq_id);
            if (!fresh)
                return std::optional<QuakeMessage>();
            // Remembered before anything else of it is read, so that a report
            // is evaluated once even if its evaluation fails.
            *last_eq_id = fresh->id;
            return polled_message(fresh->report, fresh->id);
        },
        [this](Check check) {
            if (!check)
                return;
            note_contact();
            if (*check)
                take_message(**check);
        });

    // Some milliseconds of parsing and projecting, once: never on the
    // interface thread, and done long before the first alert of a display
    // that has just started. A window that opens before it has come gets the
    // map when it does.
    run_on_worker<std::shared_ptr<const PrefectureMap>>(
        setup_.scheduler, this, [] { return load_built_in_prefecture_map(); },
        [this](std::shared_ptr<const PrefectureMap> map) {
            map_ = std::move(map);
            for (AlertWindow *window : {static_cast<AlertWindow *>(alert_window_.data()),
                                        static_cast<AlertWindow *>(early_warning_.data()),
                                        static_cast<AlertWindow *>(tsunami_.data())})
                if (window)
                    window->set_prefecture_map(map_);
        });

    tick_timer_ = new QTimer(this);
    tick_timer_->setInterval(std::max(1, setup_.tick_ms));
    connect(tick_timer_, &QTimer::timeout, this, [this] { tick(); });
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
                     [this](const QByteArray &utf8) { take_text_frame(utf8); });
    push_->start();
}

void QuakeMonitor::show_alert(const QuakeAlert &alert)
{
    carry_out(state_.show_report(alert.kind == AlertKind::Full, alert.place, alert.max_i));
}

void QuakeMonitor::show_test_alert(const QString &area, int level)
{
    carry_out(state_.drill(area, level));
}

AlertSettings QuakeMonitor::settings() const
{
    return {setup_.config->eq_enabled(), setup_.config->area()};
}

template <class W> void QuakeMonitor::open(QPointer<W> &place, W *window, const ScreenChange &change)
{
    if (place) {
        // Replaced, not closed by the user: the state knows it already.
        disconnect(place, &AlertWindow::dismissed, this, nullptr);
        place->hide();
        place->deleteLater();
    }
    place = window;
    window->set_prefecture_map(map_);
    connect(window, &AlertWindow::dismissed, this,
            [this, slot = change.slot] { state_.window_closed(slot); });
    present(window, change);
}

void QuakeMonitor::present(AlertWindow *window, const ScreenChange &change)
{
    window->present();
    Q_EMIT alerted(window, kind_of(change));
}

void QuakeMonitor::carry_out(const ScreenChanges &changes)
{
    const QDateTime now = setup_.now();
    for (const ScreenChange &change : changes) {
        AlertWindow *window = nullptr;
        switch (change.slot) {
        case AlertSlot::Report: {
            const auto &view = std::get<ReportView>(change.view);
            if (change.op == ScreenChange::Op::Open) {
                open(alert_window_, new ReportWindow(view, setup_.main_window), change);
                continue;
            }
            if (alert_window_ && change.op == ScreenChange::Op::Update)
                alert_window_->show_report(view);
            window = alert_window_;
            break;
        }
        case AlertSlot::EarlyWarning: {
            const auto &view = std::get<EarlyWarningView>(change.view);
            if (change.op == ScreenChange::Op::Open) {
                open(early_warning_, new EarlyWarningWindow(view, setup_.main_window, now), change);
                continue;
            }
            if (early_warning_ && change.op == ScreenChange::Op::Update)
                early_warning_->show_warning(view, now);
            window = early_warning_;
            break;
        }
        case AlertSlot::Tsunami: {
            const auto &view = std::get<TsunamiView>(change.view);
            if (change.op == ScreenChange::Op::Open) {
                open(tsunami_, new TsunamiWindow(view, setup_.main_window), change);
                continue;
            }
            if (tsunami_ && change.op == ScreenChange::Op::Update)
                tsunami_->show_forecast(view);
            window = tsunami_;
            break;
        }
        }
        if (!window)
            continue;
        if (change.op == ScreenChange::Op::Close)
            window->close();
        else if (change.sound)
            present(window, change);
    }
}

void QuakeMonitor::take_text_frame(const QByteArray &utf8)
{
    if (utf8.size() <= k_inline_message_bytes) {
        ++handled_frames_;
        carry_out(state_.take_frame(utf8, setup_.now(), settings()));
        return;
    }
    // Out of memory for one message: that message is lost, nothing else.
    const bool started = run_on_worker<std::optional<QuakeMessage>>(
        setup_.scheduler, this, [utf8] { return read_frame(utf8); },
        [this](std::optional<QuakeMessage> message) {
            ++handled_frames_;
            if (message)
                take_message(*message);
        });
    if (!started)
        ++handled_frames_;
}

void QuakeMonitor::take_message(const QuakeMessage &message)
{
    carry_out(state_.take(message, setup_.now(), settings()));
}

void QuakeMonitor::catch_up()
{
    // One request per connection, and the connections are paced by the
    // back-off: the service allows 60 a minute.
    if (catch_up_running_ || !setup_.https || !setup_.config->eq_enabled())
        return;
    catch_up_running_ = true;
    struct CatchUp {
        bool reached = false;
        std::vector<QuakeMessage> items;
    };
    const bool started = run_on_worker<CatchUp>(
        setup_.scheduler, this,
        [https = setup_.https, url = setup_.history_url] {
            CatchUp c;
            try {
                // Read as it arrives and cut off after the items asked for:
                // a longer answer is neither read to its end nor kept.
                HistoryReader reader(history_limit(url));
                const HttpsReply reply =
                    https->get_streamed(url, k_request_timeout_ms, k_max_history_body,
                                        [&reader](QByteArrayView piece) { return reader.feed(piece); });
                c.reached = reply.ok();
                if (c.reached)
                    c.items = reader.take();
            } catch (...) {
                // Out of memory: this catch-up is lost; the next connection tries again.
                c.items.clear();
            }
            // Also after a failure: the next connection may catch up again.
            return c;
        },
        [this](CatchUp c) {
            catch_up_running_ = false;
            if (c.reached)
                note_contact();
            for (const QuakeMessage &item : c.items)
                take_message(item);
            ++finished_catch_ups_;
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
    carry_out(state_.tick(now));
    if (early_warning_)
        early_warning_->tick(now);
    if (setup_.status_label) {
        // Nothing is watched while alerts are off, so nothing is missed either.
        const bool unreachable =
            setup_.config->eq_enabled() && last_contact_.secsTo(now) >= k_unreachable_after_s;
        if (unreachable == setup_.status_label->isHidden())
            setup_.status_label->setVisible(unreachable);
    }
}
