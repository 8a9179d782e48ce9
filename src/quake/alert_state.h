#pragma once

#include "common/settings_record.h"
#include "quake/alert_kind.h"
#include "quake/alert_views.h"
#include "quake/quake_identity.h"
#include "quake/quake_message.h"
#include "quake/report_evaluation.h"

#include <QDateTime>
#include <QJsonObject>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>
#include <variant>
#include <vector>

// The alert rules of the earthquake monitor, kept apart from its windows as a
// media player keeps its playback state apart from its buttons: the state
// takes one message at a time (from any road), the time, the settings and
// what the user did, and says what the screen must do. The monitor only moves
// the messages in and carries that out.
//
// Every road brings the same message to the one entry, take(), which decides
// what a message may still do: one already brought (the socket repeats
// itself, the catch-up brings again what the socket delivered, the poll
// serves a pushed report a minute later under another id) does nothing, and
// while alerts are off nothing is marked as brought, so that a road may bring
// it again once they are on.
//
// Three kinds of window, one of each on screen at most: the report of a quake
// (full screen from 5弱 in the prefecture, else a pop-up), the early warning
// and the tsunami forecast. What has been shown and sounded is kept as a
// level: for each quake the intensity observed in the prefecture, for each
// early warning event the intensity predicted there, for the tsunami forecast
// in force its grade. A window sounds when it opens and again only when a
// level rises; a level falls again when a newer message says so (a lower
// report of the quake, a weaker serial, a downgraded or lifted forecast), so
// that a later rise sounds once more. A window the user closed comes back only
// for such a rise, or for a new quake or a new early warning event.
//
// Quakes: which quake a report belongs to is QuakeIdentity's to say (its
// minute and epicentre). Within a quake, a report issued before the latest one
// taken changes nothing. A late report of an older quake stays off the screen
// while a window of a newer quake is up; otherwise it is judged like any
// report, and its window says when its quake happened.
//
// Early warnings: each event keeps its own level and is in force until it is
// cancelled or done (k_event_done_after_arrival_s after its last predicted
// arrival in the prefecture, k_event_done_without_arrival_s after its latest
// serial when it predicts none). The window shows the event in force with the
// strongest prediction for the prefecture; between equals, the one whose
// shaking is still to come first. An event that takes the window (the first,
// or one that outranks or outlasts the one shown) sounds, as does a rise of
// the event shown; an event outranked while the window is up waits silently,
// so two warnings at once ring once. Predictions below the minimum raise
// nothing. The window closes by itself once no event is in force.
//
// Tsunami forecasts apply in the order JMA issued them: one issued before the
// forecast in force changes nothing. Nothing in force lives past
// k_tsunami_kept_s after the last forecast that named the prefecture.
//
// Lateness: a report or forecast JMA issued more than ten minutes ago (see
// is_stale), or an early warning more than k_early_warning_late_s ago, opens
// nothing, whichever road brought it, the first poll after start included.
// Cancellations, downgrades and lifts apply whatever their age and whether
// alerts are on: lateness and the switch only keep new alerts from opening.
// What has been shown is remembered for the prefecture and the minimum it was
// decided for: a change of either starts afresh, and the windows already up
// stay as they are until they are closed, cancelled or replaced.
//
// Windows that close after a time (cancelled, lifted, done) count on both the
// wall clock and a steady one, whichever passes first, so that a clock set
// back keeps none of them up.
//
// Plain data, no threads of its own: the UI thread owns it.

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
    // An early warning event is done this long after its last predicted
    // arrival in the prefecture passed, with no newer serial...
    static constexpr qint64 k_event_done_after_arrival_s = 60;
    // ...or this long after its latest serial when that predicts no arrival.
    static constexpr qint64 k_event_done_without_arrival_s = 180;
    // A cancelled warning or a lifted forecast stays readable this long.
    static constexpr qint64 k_closes_after_s = 10;
    // A tsunami forecast whose lifting never reached us is forgotten this long
    // after the last forecast that named the prefecture.
    static constexpr qint64 k_tsunami_kept_s = 24 * 3600;
    // Quakes and early warning events remembered, the newest kept.
    static constexpr std::size_t k_quakes_kept = 32;
    static constexpr std::size_t k_events_kept = 16;

    // `steady_ms` reads a clock in milliseconds that never goes back
    // (QElapsedTimer's when not given); tests move their own.
    explicit AlertState(std::function<qint64()> steady_ms = {});

    // One message of any road at `now`.
    ScreenChanges take(const QuakeMessage &message, const QDateTime &now, const AlertSettings &settings);
    // A text frame of the socket (UTF-8), read, then taken as above.
    ScreenChanges take_frame(const QByteArray &utf8, const QDateTime &now, const AlertSettings &settings);
    // The clock moved on: windows whose time is up close.
    ScreenChanges tick(const QDateTime &now);
    // The window of `slot` went (the user closed it, or it closed itself).
    void window_closed(AlertSlot slot);
    // A full-screen drill for `area` at `level` (1 to 4), asked for by the user.
    ScreenChanges drill(const QString &area, int level);
    // A report window with these texts, tied to no quake.
    ScreenChanges show_report(bool full, const std::optional<QString> &place, const Intensity &max_i);

    const MessageLedger &ledger() const { return ledger_; }

    // What each window shows now; nothing when it is not on screen.
    std::optional<ReportView> report_on_screen() const;
    std::optional<EarlyWarningView> early_warning_on_screen() const;
    std::optional<TsunamiView> tsunami_on_screen() const;

private:
    // A moment on both clocks.
    struct Moment {
        QDateTime wall;
        qint64 steady_ms = 0;
    };
    // A time to come, on both clocks: passed once either clock reaches it.
    struct Deadline {
        QDateTime wall;
        qint64 steady_ms = 0;

        static Deadline at(const Moment &now, const QDateTime &wall);
        static Deadline after(const Moment &now, qint64 seconds);
        bool passed(const Moment &now) const;
    };

    struct Quake {
        int id = 0;
        QuakeIdentity identity;
        std::optional<QDateTime> latest_issue;  // of the latest report taken
        std::optional<QString> place;
        Intensity max_i;
        Intensity local = Intensity::from_tenfold(0);  // the intensity last observed in the prefecture
        int level = -1;                                // what has been shown and sounded for it (a rank)
        QuakeFacts facts;  // its reports' facts, merged: the map and the broadcast lines
    };
    struct Event {
        QString id;
        EarlyWarning warning;  // its latest serial, read for the prefecture
        bool cancelled = false;
        int level = -1;  // what has sounded for it, or been passed over while another was shown
        Deadline done;   // unless a newer serial comes
    };
    struct ReportScreen {
        ReportView view;
        std::optional<int> quake;  // none: a drill, or texts given directly
    };
    struct EarlyWarningScreen {
        EarlyWarningView view;
        QString event_id;
        Deadline done;  // its event's, as last shown
        std::optional<Deadline> closes;
        // Opened for other settings: it follows its event no more, but for
        // a cancellation and its end.
        bool detached = false;
    };
    struct TsunamiScreen {
        TsunamiView view;
        QString prefecture;  // the one it was opened for
        std::optional<Deadline> closes;
    };

    Moment moment(const QDateTime &now) const;
    void start_afresh_if_changed(const AlertSettings &settings);
    ScreenChanges take_report(const QJsonObject &report, const QDateTime &now, bool enabled);
    ScreenChanges take_early_warning(const QuakeMessage &message, const QDateTime &now, bool enabled);
    ScreenChanges take_tsunami(const QuakeMessage &message, const QDateTime &now, bool enabled);
    Quake &quake_for(const ReportSummary &summary);
    const Quake *quake_by_id(std::optional<int> id) const;
    Event *event_by_id(const QString &id);
    bool in_force(const Event &event, const Moment &at) const;
    // `may_sound`: the event whose fresh message came, with alerts on; "" for none.
    ScreenChanges decide_early_warning(const Moment &at, const QString &may_sound);
    ScreenChanges forget_old_tsunami(const Moment &at);

    std::function<qint64()> steady_ms_;
    std::optional<AlertArea> decided_for_;
    MessageLedger ledger_;

    std::vector<Quake> quakes_;
    int next_quake_id_ = 1;
    std::optional<ReportScreen> report_;

    std::vector<Event> events_;  // oldest first
    std::optional<EarlyWarningScreen> early_warning_;

    int tsunami_level_ = -1;
    QSet<QString> tsunami_regions_;
    std::optional<QDateTime> tsunami_issued_;  // the forecast in force: when JMA issued it
    std::optional<Deadline> tsunami_forgotten_;
    std::optional<TsunamiScreen> tsunami_;
};
