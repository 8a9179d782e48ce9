#pragma once

#include "common/settings_record.h"
#include "quake/alert_kind.h"
#include "quake/alert_views.h"
#include "quake/push_message.h"
#include "quake/report_evaluation.h"

#include <QDateTime>
#include <QJsonObject>
#include <QSet>
#include <QString>

#include <optional>
#include <variant>
#include <vector>

// The alert rules of the earthquake monitor, kept apart from its windows as a
// media player keeps its playback state apart from its buttons: the state
// takes one message at a time (from either road), the time, the settings and
// what the user did, and says what the screen must do. The monitor only
// carries that out.
//
// Three kinds of window, one of each on screen at most: the report of a quake
// (full screen from 5弱 in the prefecture, else a pop-up), the early warning
// and the tsunami forecast. Each kind keeps a level: what it has shown and
// sounded for the prefecture (the intensity observed, the intensity predicted,
// the tsunami grade). A window sounds when it opens and again only when its
// level rises; the level falls again when a message says so (a lower report
// of the quake, a weaker serial, a downgraded or lifted forecast), so that a
// later rise sounds once more. A window the user closed comes back only for
// such a rise, or for a new quake.
//
// Which quake a report belongs to: its own `earthquake.time` and epicentre, as
// its first reports gave them (never moved by a later report), within a
// minute. A report of a quake older than the one alerted last never takes the
// screen from it. An early warning window follows the event with the strongest
// prediction for the prefecture. Cancellations, downgrades and lifts apply
// whatever their age and whether alerts are on: lateness (see is_stale, and
// k_early_warning_late_s) and the switch only keep new alerts from opening.
// What has been shown is remembered for the prefecture and the minimum it was
// decided for: a change of either starts afresh.
//
// Plain data, no clock and no threads of its own: the UI thread owns it.

enum class AlertSlot { Report, EarlyWarning, Tsunami };

struct AlertSettings {
    bool enabled = true;
    AlertArea area;
};

struct ScreenChange {
    enum class Op { Open, Update, Close };
    Op op = Op::Update;
    AlertSlot slot = AlertSlot::Report;
    // The window's chime starts (again) and the window comes to the front.
    bool sound = false;
    // What the window shows from now on (for Close, what it showed).
    std::variant<ReportView, EarlyWarningView, TsunamiView> view;

    bool operator==(const ScreenChange &) const = default;
};
using ScreenChanges = std::vector<ScreenChange>;

// The kind of the window of `change`, whose alarm it sounds.
AlertKind kind_of(const ScreenChange &change);

class AlertState {
public:
    // An early warning that reaches us this long after JMA issued it opens
    // nothing: it is of use for seconds, and a catch-up would otherwise ring
    // for a warning long past.
    static constexpr qint64 k_early_warning_late_s = 120;
    // A cancelled warning or a lifted forecast stays readable this long.
    static constexpr qint64 k_closes_after_s = 10;
    // Quakes and early warning events remembered, the newest kept.
    static constexpr std::size_t k_quakes_kept = 32;
    static constexpr std::size_t k_events_kept = 16;

    // A message of the push roads (the socket, the catch-up) at `now`.
    ScreenChanges take_message(const PushMessage &message, const QDateTime &now,
                               const AlertSettings &settings);
    // The newest report of the poll. Its age is not looked at: the first
    // report after start counts, however old.
    ScreenChanges take_polled_report(const QJsonObject &report, const AlertSettings &settings);
    // The clock moved on: a cancelled or lifted window closes once its time is up.
    ScreenChanges tick(const QDateTime &now);
    // The window of `slot` went (the user closed it, or it closed itself).
    void window_closed(AlertSlot slot);
    // A full-screen drill for `area` at `level` (1 to 4), asked for by the user.
    ScreenChanges drill(const QString &area, int level);
    // A report window with these texts, tied to no quake.
    ScreenChanges show_report(bool full, const std::optional<QString> &place, const Intensity &max_i);

    // What each window shows now; nothing when it is not on screen.
    std::optional<ReportView> report_on_screen() const;
    std::optional<EarlyWarningView> early_warning_on_screen() const;
    std::optional<TsunamiView> tsunami_on_screen() const;

private:
    struct Quake {
        int id = 0;
        ReportSummary first;                        // its first report: when and where it was
        std::optional<ReportSummary> first_origin;  // its first report giving the origin time
        QString epicentre;                          // the first name given for it
        std::optional<QString> place;
        Intensity max_i;
        Intensity local = Intensity::from_tenfold(0);  // the intensity last observed in the prefecture
        int level = -1;                                // what has been shown and sounded for it (a rank)
        QuakeFacts facts;  // its reports' facts, merged: the map and the broadcast lines
    };
    struct Event {
        EarlyWarning warning;  // its latest serial, read for the prefecture
        QDateTime issued;
        bool cancelled = false;
    };
    struct ReportScreen {
        ReportView view;
        std::optional<int> quake;  // none: a drill, or texts given directly
    };
    struct EarlyWarningScreen {
        EarlyWarningView view;
        QString event_id;
        std::optional<QDateTime> cancelled_at;
    };
    struct TsunamiScreen {
        TsunamiView view;
        QString prefecture;  // the one it was opened for
        std::optional<QDateTime> lifted_at;
    };

    void start_afresh_if_changed(const AlertArea &area);
    ScreenChanges take_report(const QJsonObject &report, bool may_open, const AlertArea &area);
    ScreenChanges take_early_warning(const PushMessage &message, const QDateTime &now,
                                     const AlertSettings &settings);
    ScreenChanges take_tsunami(const PushMessage &message, const QDateTime &now,
                               const AlertSettings &settings);
    Quake &quake_for(const ReportSummary &summary);
    const Quake *quake_by_id(std::optional<int> id) const;
    ScreenChanges decide_early_warning(const QDateTime &now, bool may_open, const QString &prefecture);

    std::optional<AlertArea> decided_for_;

    std::vector<Quake> quakes_;
    std::optional<int> alerted_quake_;  // the newest quake a window opened for
    int next_quake_id_ = 1;
    std::optional<ReportScreen> report_;

    std::vector<std::pair<QString, Event>> events_;  // by event id, oldest first
    int early_warning_level_ = -1;
    std::optional<EarlyWarningScreen> early_warning_;

    int tsunami_level_ = -1;
    QSet<QString> tsunami_regions_;
    std::optional<TsunamiScreen> tsunami_;
};
