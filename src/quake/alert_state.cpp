#include "quake/alert_state.h"

#include "common/outside_text.h"

#include "quake/early_warning.h"
#include "quake/tsunami_forecast.h"

#include <QElapsedTimer>

#include <algorithm>
#include <limits>

namespace {

// Nothing shown yet: every level rises above it.
constexpr int k_nothing = -1;

// An early warning's prediction as one number, stronger above: the lower
// bound first, then the upper, where "or more" (99) beats any bound.
int predicted_level(const EarlyWarning &warning)
{
    return warning.scale_from.rank() * 100 + warning.scale_to.rank();
}

// A grade the service calls unknown is taken as seriously as a watch.
int tsunami_level(TsunamiGrade grade)
{
    switch (grade) {
    case TsunamiGrade::MajorWarning:
        return 3;
    case TsunamiGrade::Warning:
        return 2;
    case TsunamiGrade::Watch:
    case TsunamiGrade::Unknown:
        return 1;
    case TsunamiGrade::None:
        break;
    }
    return k_nothing;
}

bool names_prefecture(const TsunamiForecast &forecast)
{
    return !forecast.cancelled && forecast.grade != TsunamiGrade::None;
}

QSet<QString> region_names(const TsunamiForecast &forecast)
{
    QSet<QString> names;
    for (const TsunamiAreaForecast &area : forecast.areas)
        names.insert(area.name);
    return names;
}

ScreenChange change(ScreenChange::Op op, AlertSlot slot, bool sound,
                    std::variant<ReportView, EarlyWarningView, TsunamiView> view)
{
    ScreenChange c;
    c.op = op;
    c.slot = slot;
    c.sound = sound;
    c.view = std::move(view);
    return c;
}

qint64 elapsed_ms()
{
    static const QElapsedTimer started = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return started.elapsed();
}

}  // namespace

AlertKind kind_of(const ScreenChange &change)
{
    switch (change.slot) {
    case AlertSlot::Report:
        return std::get<ReportView>(change.view).full ? AlertKind::Full : AlertKind::Popup;
    case AlertSlot::EarlyWarning:
        return AlertKind::EarlyWarning;
    case AlertSlot::Tsunami:
        break;
    }
    return AlertKind::Tsunami;
}

AlertState::Deadline AlertState::Deadline::at(const Moment &now, const QDateTime &wall)
{
    return {wall, now.steady_ms + now.wall.msecsTo(wall)};
}

AlertState::Deadline AlertState::Deadline::after(const Moment &now, qint64 seconds)
{
    return {now.wall.addSecs(seconds), now.steady_ms + seconds * 1000};
}

bool AlertState::Deadline::passed(const Moment &now) const
{
    return now.wall >= wall || now.steady_ms >= steady_ms;
}

AlertState::AlertState(std::function<qint64()> steady_ms)
    : steady_ms_(steady_ms ? std::move(steady_ms) : std::function<qint64()>(elapsed_ms))
{}

AlertState::Moment AlertState::moment(const QDateTime &now) const
{
    return {now, steady_ms_()};
}

std::optional<ReportView> AlertState::report_on_screen() const
{
    return report_ ? std::optional(report_->view) : std::nullopt;
}

std::optional<EarlyWarningView> AlertState::early_warning_on_screen() const
{
    return early_warning_ ? std::optional(early_warning_->view) : std::nullopt;
}

std::optional<TsunamiView> AlertState::tsunami_on_screen() const
{
    return tsunami_ ? std::optional(tsunami_->view) : std::nullopt;
}

void AlertState::start_afresh_if_changed(const AlertSettings &settings)
{
    if (decided_for_ == settings.area)
        return;
    const bool first = !decided_for_;
    decided_for_ = settings.area;
    if (first)
        return;
    // What was shown for another prefecture or minimum says nothing about this
    // one. The windows on screen stay until they are closed, cancelled or
    // replaced; none of them is updated as if it were about the new settings.
    quakes_.clear();
    if (report_)
        report_->quake.reset();
    events_.clear();
    if (early_warning_)
        early_warning_->detached = true;
    tsunami_level_ = k_nothing;
    tsunami_regions_.clear();
    tsunami_issued_.reset();
    tsunami_forgotten_.reset();
}

ScreenChanges AlertState::take(const QuakeMessage &message, const QDateTime &now,
                               const AlertSettings &settings)
{
    start_afresh_if_changed(settings);
    if (settings.enabled) {
        // The poll's ids are of another list; it keeps its own rule for them.
        if (message.road != Road::Poll && !ledger_.first_message(message.id))
            return {};
        if (message.code == k_code_quake_report) {
            const std::optional<QString> key = quake_report_key(message.body);
            if (key && !(message.road == Road::Poll ? ledger_.first_polled_report(*key)
                                                    : ledger_.first_push_report(*key)))
                return {};
        }
    }
    switch (message.code) {
    case k_code_quake_report:
        return take_report(message.body, now, settings.enabled);
    case k_code_early_warning:
        return take_early_warning(message, now, settings.enabled);
    case k_code_tsunami:
        return take_tsunami(message, now, settings.enabled);
    default:
        return {};
    }
}

ScreenChanges AlertState::take_frame(const QByteArray &utf8, const QDateTime &now,
                                     const AlertSettings &settings)
{
    const std::optional<QuakeMessage> message = read_frame(utf8);
    return message ? take(*message, now, settings) : ScreenChanges{};
}

AlertState::Quake &AlertState::quake_for(const ReportSummary &summary)
{
    Quake *best = nullptr;
    QuakeFit best_fit = QuakeFit::None;
    for (Quake &q : quakes_) {
        const QuakeFit fit = q.identity.fit(summary);
        // The closer fit, and between equals the newer quake.
        if (fit != QuakeFit::None && (!best || fit > best_fit || (fit == best_fit && q.id > best->id))) {
            best = &q;
            best_fit = fit;
        }
    }
    if (best) {
        best->identity.add(summary);
        return *best;
    }

    if (quakes_.size() >= k_quakes_kept) {
        // The one longest ago goes, unless it is the one on screen.
        auto oldest = quakes_.end();
        for (auto it = quakes_.begin(); it != quakes_.end(); ++it) {
            if (report_ && report_->quake == it->id)
                continue;
            if (oldest == quakes_.end() || it->id < oldest->id)
                oldest = it;
        }
        if (oldest != quakes_.end())
            quakes_.erase(oldest);
    }
    quakes_.push_back(Quake{.id = next_quake_id_++, .identity = QuakeIdentity(summary)});
    return quakes_.back();
}

const AlertState::Quake *AlertState::quake_by_id(std::optional<int> id) const
{
    if (!id)
        return nullptr;
    for (const Quake &q : quakes_)
        if (q.id == *id)
            return &q;
    return nullptr;
}

ScreenChanges AlertState::take_report(const QJsonObject &report, const QDateTime &now, bool enabled)
{
    const AlertArea &area = *decided_for_;
    std::optional<ReportSummary> summary = summarize_report(report, area.my_area);
    if (!summary)
        return {};
    // Kept for a while, so kept short, however long the service wrote them.
    summary->epicentre = cut_text(summary->epicentre);
    if (summary->place)
        summary->place = cut_text(*summary->place);
    summary->max_i = Intensity::from_code(cut_text(summary->max_i.code()));
    Quake &q = quake_for(*summary);
    q.facts.merge(read_quake_facts(report));

    // A report JMA issued before one already taken for the quake (a catch-up
    // brings it late) says nothing new: the later one stands.
    if (q.latest_issue && summary->issued && *summary->issued < *q.latest_issue)
        return {};
    if (summary->issued)
        q.latest_issue = summary->issued;

    // What the quake's reports say together: the epicentre once it is known,
    // the maximum once it is known, and the latest observation in the prefecture.
    if (!summary->epicentre.isEmpty() || !q.place)
        q.place = summary->place;
    // -1 (unknown) in the epicentre report comes through as 0.
    if (summary->max_i != Intensity::from_tenfold(0))
        q.max_i = summary->max_i;
    const bool observed = summary->local.tenfold() > 0;
    if (observed)
        q.local = summary->local;

    // The first report after start is judged like any other: a days-old
    // report shown as if it were now would be a false alarm.
    const bool fresh = !summary->issued || !is_stale(*summary->issued, now);
    const int level = observed ? summary->local.rank() : k_nothing;
    const std::optional<QuakeAlert> alert_kind = alert_for(*summary, area.min_intensity);
    const bool alert = observed && alert_kind;
    const bool full = alert_kind && alert_kind->kind == AlertKind::Full;
    const bool rises = alert && level > q.level;
    const bool sound = rises && enabled && fresh;
    const auto falls = [&q, level] {
        if (level != k_nothing && level < q.level)
            q.level = level;
    };

    const bool on_screen = report_ && report_->quake == q.id;
    // A late report of an older quake never takes the screen from a newer
    // quake's window; with none up, it is judged like any other.
    const Quake *shown = report_ ? quake_by_id(report_->quake) : nullptr;
    const bool newer_up = shown && shown != &q && shown->identity.time() && q.identity.time() &&
                          *q.identity.time() < *shown->identity.time();
    if (newer_up || (!on_screen && !sound)) {
        falls();
        return {};
    }

    const auto view_of = [&q, &area](bool as_full) {
        return report_view(as_full, q.place, q.max_i, alert_local_text(area.my_area, q.local), q.facts,
                           area.my_area);
    };
    ScreenChanges out;
    if (on_screen) {
        // Stronger shaking than a pop-up stands for takes the whole screen.
        const bool grows = sound && full && !report_->view.full;
        const ReportView view = view_of(report_->view.full || grows);
        if (grows)
            out.push_back(change(ScreenChange::Op::Open, AlertSlot::Report, true, view));
        else if (view != report_->view || sound)
            out.push_back(change(ScreenChange::Op::Update, AlertSlot::Report, sound, view));
        report_->view = view;
    } else {
        const ReportView view = view_of(full);
        out.push_back(change(ScreenChange::Op::Open, AlertSlot::Report, true, view));
        report_ = ReportScreen{view, q.id};
    }
    if (sound)
        q.level = level;
    else
        falls();
    return out;
}

AlertState::Event *AlertState::event_by_id(const QString &id)
{
    const auto found =
        std::find_if(events_.begin(), events_.end(), [&id](const Event &e) { return e.id == id; });
    return found == events_.end() ? nullptr : &*found;
}

bool AlertState::in_force(const Event &event, const Moment &at) const
{
    return !event.cancelled && event.warning.concerns && !event.done.passed(at);
}

ScreenChanges AlertState::take_early_warning(const QuakeMessage &message, const QDateTime &now, bool enabled)
{
    std::optional<EarlyWarning> warning = read_early_warning(message.body, decided_for_->my_area);
    if (!warning || warning->test)
        return {};
    warning->event_id = cut_text(warning->event_id);
    if (warning->place)
        warning->place = cut_text(*warning->place);
    const Moment at = moment(now);
    // Done a minute after the last arrival it predicts for the prefecture, or
    // a while after this serial when it predicts none.
    const auto done_for = [&at, &message](const EarlyWarning &w) {
        const QDateTime end = w.arrivals.isEmpty()
                                  ? message.issue_time.addSecs(k_event_done_without_arrival_s)
                                  : w.arrivals.last().addSecs(k_event_done_after_arrival_s);
        return Deadline::at(at, end);
    };

    Event *event = event_by_id(warning->event_id);
    if (!event) {
        if (events_.size() >= k_events_kept) {
            // The oldest goes, unless the window shows it.
            auto gone = events_.begin();
            if (early_warning_ && gone->id == early_warning_->event_id && events_.size() > 1)
                ++gone;
            events_.erase(gone);
        }
        events_.push_back(Event{.id = warning->event_id,
                                .warning = *warning,
                                .cancelled = warning->cancelled,
                                .done = done_for(*warning)});
    } else if (warning->cancelled) {
        event->cancelled = true;
    } else {
        // A serial overtaken by a later one (the catch-up brings them late),
        // or one after the cancellation: the event is past it.
        if (event->cancelled || warning->serial < event->warning.serial)
            return {};
        if (!warning->concerns && event->warning.concerns) {
            // Later serials may name other regions; what was predicted here stands.
            warning->concerns = true;
            warning->scale_from = event->warning.scale_from;
            warning->scale_to = event->warning.scale_to;
            warning->reach = event->warning.reach;
            warning->arrived = event->warning.arrived;
            warning->arrivals = event->warning.arrivals;
        }
        event->warning = *warning;
        event->done = done_for(*warning);
        // A weaker serial lowers what it stands for, so that a later rise sounds again.
        event->level = std::min(event->level, predicted_level(*warning));
    }
    const bool fresh = message.issue_time.secsTo(now) <= k_early_warning_late_s;
    return decide_early_warning(at, enabled && fresh ? warning->event_id : QString());
}

ScreenChanges AlertState::decide_early_warning(const Moment &at, const QString &may_sound)
{
    const AlertArea &area = *decided_for_;
    EarlyWarningScreen *screen = early_warning_ && !early_warning_->closes ? &*early_warning_ : nullptr;
    const bool attached = screen && !screen->detached;
    const QString shown_id = attached ? screen->event_id : QString();

    // The events that may be on the window: in force, predicting the minimum
    // or more (or already on it). With the window up, any of them; else only
    // the one whose message came, when it is new or predicts more than it
    // did: only a message of its own makes an event sound.
    std::vector<Event *> candidates;
    for (Event &e : events_)
        if (in_force(e, at) && (reaches(e.warning, area.min_intensity) || e.id == shown_id))
            candidates.push_back(&e);
    const auto next_of = [&at](const Event *e) {
        return next_arrival(e->warning, at.wall)
            .value_or(QDateTime::fromSecsSinceEpoch(std::numeric_limits<qint64>::max() / 1000));
    };
    // The stronger prediction; between equals, the shaking still to come
    // first; then the one on the window.
    const auto better = [&](const Event *a, const Event *b) {
        const int la = predicted_level(a->warning);
        const int lb = predicted_level(b->warning);
        if (la != lb)
            return la > lb;
        const QDateTime na = next_of(a);
        const QDateTime nb = next_of(b);
        if (na != nb)
            return na < nb;
        return a->id == shown_id && b->id != shown_id;
    };
    Event *best = nullptr;
    for (Event *e : candidates) {
        if (!attached && (e->id != may_sound || predicted_level(e->warning) <= e->level))
            continue;
        if (!best || better(e, best))
            best = e;
    }

    ScreenChanges out;
    const bool sound = best && best->id == may_sound && predicted_level(best->warning) > best->level;
    if (best && (attached || sound)) {
        const EarlyWarningView view = early_warning_view(area.my_area, best->warning, false);
        if (attached) {
            if (best->id != screen->event_id || view != screen->view || sound)
                out.push_back(change(ScreenChange::Op::Update, AlertSlot::EarlyWarning, sound, view));
            screen->view = view;
            screen->event_id = best->id;
            screen->done = best->done;
        } else {
            out.push_back(change(ScreenChange::Op::Open, AlertSlot::EarlyWarning, true, view));
            early_warning_ = EarlyWarningScreen{view, best->id, best->done, std::nullopt, false};
        }
        if (sound)
            best->level = predicted_level(best->warning);
        // The others wait behind it without a sound of their own; each sounds
        // once it predicts more than now.
        for (Event *e : candidates)
            if (e != best)
                e->level = std::max(e->level, predicted_level(e->warning));
        return out;
    }
    if (!screen)
        return out;

    // Nothing takes the window: it says its event was cancelled, or goes once
    // that is done.
    const Event *own = event_by_id(screen->event_id);
    if (own && own->cancelled) {
        screen->view = cancelled_early_warning_view(screen->view);
        screen->closes = Deadline::after(at, k_closes_after_s);
        out.push_back(change(ScreenChange::Op::Update, AlertSlot::EarlyWarning, false, screen->view));
    } else if (attached || (own ? !in_force(*own, at) : screen->done.passed(at))) {
        out.push_back(change(ScreenChange::Op::Close, AlertSlot::EarlyWarning, false, screen->view));
        early_warning_.reset();
    }
    return out;
}

ScreenChanges AlertState::forget_old_tsunami(const Moment &at)
{
    ScreenChanges out;
    if (!tsunami_forgotten_ || !tsunami_forgotten_->passed(at))
        return out;
    // Its lifting never reached us: what it said is over by now.
    tsunami_level_ = k_nothing;
    tsunami_regions_.clear();
    tsunami_issued_.reset();
    tsunami_forgotten_.reset();
    if (tsunami_ && !tsunami_->closes) {
        out.push_back(change(ScreenChange::Op::Close, AlertSlot::Tsunami, false, tsunami_->view));
        tsunami_.reset();
    }
    return out;
}

ScreenChanges AlertState::take_tsunami(const QuakeMessage &message, const QDateTime &now, bool enabled)
{
    const QString &prefecture = decided_for_->my_area;
    const std::optional<TsunamiForecast> forecast = read_tsunami_forecast(message.body, prefecture);
    if (!forecast)
        return {};
    const Moment at = moment(now);
    ScreenChanges out = forget_old_tsunami(at);
    // Each forecast is the whole one in force, so they apply in the order JMA
    // issued them: one issued earlier (a catch-up brings it late, or the
    // lifting of a former event) changes nothing.
    if (tsunami_issued_ && message.issue_time < *tsunami_issued_)
        return out;
    tsunami_issued_ = message.issue_time;

    const bool showing = tsunami_ && !tsunami_->closes;
    // A forecast that no longer names the prefecture a window was opened for
    // lifts it there.
    if (showing) {
        const std::optional<TsunamiForecast> for_window =
            tsunami_->prefecture == prefecture ? forecast
                                               : read_tsunami_forecast(message.body, tsunami_->prefecture);
        if (for_window && !names_prefecture(*for_window)) {
            tsunami_->view = lifted_tsunami_view(tsunami_->view);
            tsunami_->closes = Deadline::after(at, k_closes_after_s);
            out.push_back(change(ScreenChange::Op::Update, AlertSlot::Tsunami, false, tsunami_->view));
        }
    }
    if (!names_prefecture(*forecast)) {
        tsunami_level_ = k_nothing;
        tsunami_regions_.clear();
        tsunami_forgotten_.reset();
        return out;
    }
    tsunami_forgotten_ = Deadline::at(at, message.issue_time.addSecs(k_tsunami_kept_s));

    const int level = tsunami_level(forecast->grade);
    const QSet<QString> regions = region_names(*forecast);
    // A stronger grade, or a coast of the prefecture newly under the forecast.
    const bool rises = level > tsunami_level_ || !tsunami_regions_.contains(regions);
    const bool may_open = enabled && !is_stale(message.issue_time, now);
    const TsunamiView view = tsunami_view(prefecture, *forecast);
    if (tsunami_ && !tsunami_->closes && tsunami_->prefecture == prefecture) {
        const bool sound = rises && may_open;
        if (view != tsunami_->view || sound)
            out.push_back(change(ScreenChange::Op::Update, AlertSlot::Tsunami, sound, view));
        tsunami_->view = view;
        tsunami_level_ = level;
        tsunami_regions_ = regions;
    } else if (rises && may_open) {
        out.push_back(change(ScreenChange::Op::Open, AlertSlot::Tsunami, true, view));
        tsunami_ = TsunamiScreen{view, prefecture, std::nullopt};
        tsunami_level_ = level;
        tsunami_regions_ = regions;
    } else {
        tsunami_level_ = std::min(tsunami_level_, level);
        tsunami_regions_.intersect(regions);
    }
    return out;
}

ScreenChanges AlertState::tick(const QDateTime &now)
{
    const Moment at = moment(now);
    ScreenChanges out;
    if (early_warning_ && early_warning_->closes && early_warning_->closes->passed(at)) {
        out.push_back(change(ScreenChange::Op::Close, AlertSlot::EarlyWarning, false, early_warning_->view));
        early_warning_.reset();
    } else if (early_warning_ && !early_warning_->closes && early_warning_->done.passed(at) && decided_for_) {
        // Its event is done: another in force takes the window, or it goes.
        const ScreenChanges decided = decide_early_warning(at, QString());
        out.insert(out.end(), decided.begin(), decided.end());
    }
    if (tsunami_ && tsunami_->closes && tsunami_->closes->passed(at)) {
        out.push_back(change(ScreenChange::Op::Close, AlertSlot::Tsunami, false, tsunami_->view));
        tsunami_.reset();
    }
    const ScreenChanges forgotten = forget_old_tsunami(at);
    out.insert(out.end(), forgotten.begin(), forgotten.end());
    return out;
}

void AlertState::window_closed(AlertSlot slot)
{
    switch (slot) {
    case AlertSlot::Report:
        report_.reset();
        break;
    case AlertSlot::EarlyWarning:
        early_warning_.reset();
        break;
    case AlertSlot::Tsunami:
        tsunami_.reset();
        break;
    }
}

ScreenChanges AlertState::drill(const QString &area, int level)
{
    const Intensity shaking = Intensity::from_whole(std::clamp(level, 1, 4));
    ReportView view = report_view(true, area, shaking, {}, drill_facts(area, shaking), area);
    view.drill = true;
    report_ = ReportScreen{view, std::nullopt};
    return {change(ScreenChange::Op::Open, AlertSlot::Report, true, view)};
}

ScreenChanges AlertState::show_report(bool full, const std::optional<QString> &place, const Intensity &max_i)
{
    const ReportView view = report_view(full, place, max_i);
    report_ = ReportScreen{view, std::nullopt};
    return {change(ScreenChange::Op::Open, AlertSlot::Report, true, view)};
}
