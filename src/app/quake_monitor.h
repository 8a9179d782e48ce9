#pragma once

#include "app/alert_window.h"
#include "common/polling_chain.h"
#include "common/scheduler.h"
#include "common/settings_record.h"
#include "quake/alert_kind.h"
#include "quake/alert_state.h"
#include "quake/prefecture_map.h"
#include "quake/quake_message.h"
#include "quake/reconnect_backoff.h"
#include "quake/report_evaluation.h"

#include <QDateTime>
#include <QJsonValue>
#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class ReportWindow;
class EarlyWarningWindow;
class HttpsClient;
class QLabel;
class QTimer;
class QuakePushClient;
class TsunamiWindow;

// The earthquake monitor. Two roads bring the service's messages:
//  - the poll: a polling chain asks /v2/jma/quake for its newest report every
//    ten seconds;
//  - push: the service's WebSocket brings earthquake reports about a minute
//    earlier, tsunami forecasts and early warnings, and after every
//    (re)connect one /v2/history request catches up on what the socket missed.
// Each road yields the same message, and the monitor only moves it into the
// alert state (AlertState), which decides everything: whether it was brought
// before, whether it is late, what the screen shows. The monitor carries that
// out with its three kinds of window, one of each at a time, and says which
// alarm each change sounds (alerted). The prefecture boundaries the windows'
// maps are drawn on are read once, on a worker, as the monitor starts. A
// marker on the main window says when neither road has reached the service
// for a minute.
class QuakeMonitor : public QObject {
    Q_OBJECT
public:
    struct Setup {
        std::shared_ptr<SettingsRecord> config;
        std::shared_ptr<QJsonValue> last_eq_id;  // only the chain's one worker touches it
        std::shared_ptr<const HttpsClient> https;
        QUrl url;
        std::shared_ptr<Scheduler> scheduler;
        int period_ms = 10'000;
        QWidget *main_window = nullptr;  // the alert windows' parent

        QUrl push_url;     // the WebSocket; empty: no push road
        QUrl history_url;  // the catch-up
        std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };
        std::function<qint64()> steady_ms;  // see Backends::steady_ms
        PushTimings push_timings;
        int tick_ms = 1'000;             // countdowns and the marker are brought up to date this often
        QLabel *status_label = nullptr;  // the "unreachable" marker on the main window
    };
    explicit QuakeMonitor(Setup setup);
    ~QuakeMonitor();

    // Starts one check on a worker; it re-arms itself.
    void check_earthquake();
    // Opens the WebSocket; it keeps itself open from then on.
    void start_push();

    // A report window with these texts, tied to no report.
    void show_alert(const QuakeAlert &alert);
    // A full-screen alert marked as a drill, for the prefecture and the level
    // (1 to 4) the user chose, so that they can see and hear what an alert is
    // like. Only ever raised by the user's own request.
    void show_test_alert(const QString &area, int level);

    // One message of any road, on the UI thread.
    void take_message(const QuakeMessage &message);

    AlertWindow *alert_window() const;
    EarlyWarningWindow *early_warning_window() const;
    TsunamiWindow *tsunami_window() const;
    const AlertState &state() const { return state_; }
    // The prefecture boundaries the alert windows' maps are drawn on, once read.
    std::shared_ptr<const PrefectureMap> prefecture_map() const { return map_; }

    const PollingChain &checks() const { return *checks_; }
    const QuakePushClient *push_client() const { return push_.get(); }
    // Catch-up requests that have ended, counted once their items were handled.
    int finished_catch_ups() const { return finished_catch_ups_; }
    // Text messages the socket delivered, counted once handled (or dropped).
    int handled_frames() const { return handled_frames_; }

Q_SIGNALS:
    // An alert window sounds: it has just opened, or came to the front again
    // for a rise. `kind` is the alarm the change calls for (kind_of).
    void alerted(AlertWindow *window, AlertKind kind);

private:
    void carry_out(const ScreenChanges &changes);
    // Puts a window on screen and says which alarm it sounds.
    void present(AlertWindow *window, const ScreenChange &change);
    // Puts `window` in the place of its kind, closing the one there, and shows it.
    template <class W> void open(QPointer<W> &place, W *window, const ScreenChange &change);
    AlertSettings settings() const;
    void take_text_frame(const QByteArray &utf8);
    void catch_up();
    void note_contact();
    void tick();

    Setup setup_;
    std::shared_ptr<PollingChain> checks_;
    std::unique_ptr<QuakePushClient> push_;
    QTimer *tick_timer_ = nullptr;

    AlertState state_;
    std::shared_ptr<const PrefectureMap> map_;
    QPointer<ReportWindow> alert_window_;
    QPointer<EarlyWarningWindow> early_warning_;
    QPointer<TsunamiWindow> tsunami_;

    QDateTime last_contact_;  // the latest time either road reached the service
    bool catch_up_running_ = false;
    int finished_catch_ups_ = 0;
    int handled_frames_ = 0;
};
