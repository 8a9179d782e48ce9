#pragma once

#include "common/polling_chain.h"
#include "common/scheduler.h"
#include "common/settings_record.h"
#include "quake/report_evaluation.h"

#include <QJsonValue>
#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <memory>

class AlertWindow;
class HttpsClient;

// The earthquake monitor: a polling chain asks the service for its newest
// report, evaluates a new one against the settings, and raises an alert window
// on the UI thread. One alert window is on screen at a time, the newest.
class QuakeMonitor {
public:
    struct Setup {
        std::shared_ptr<SettingsRecord> config;
        std::shared_ptr<QJsonValue> last_eq_id;  // only the chain's one worker touches it
        std::shared_ptr<const HttpsClient> https;
        QUrl url;
        std::shared_ptr<Scheduler> scheduler;
        int period_ms = 10'000;
        QWidget *main_window = nullptr;  // the alert windows' parent
        // Told of every alert window the moment it is on screen: what an alert
        // does beyond its window (its alarm, say) hangs here.
        std::function<void(AlertWindow *)> alert_shown;
    };
    explicit QuakeMonitor(Setup setup);

    // Starts one check on a worker; it re-arms itself.
    void check_earthquake();

    // Shows `alert` in its kind of window, replacing the one on screen.
    void show_alert(const QuakeAlert &alert);
    // A full-screen alert marked as a drill, for the prefecture and the level
    // (1 to 4) the user chose, so that they can see and hear what an alert is
    // like. Only ever raised by the user's own request.
    void show_test_alert(const QString &area, int level);
    // Puts an alert window on screen; every kind of alert window goes this way.
    void present(AlertWindow *window);
    QWidget *alert_window() const { return alert_window_; }

    const PollingChain &checks() const { return *checks_; }

private:
    void replace_alert(AlertWindow *window);

    Setup setup_;
    std::shared_ptr<PollingChain> checks_;
    QPointer<QWidget> alert_window_;
};
