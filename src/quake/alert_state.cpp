#include "quake/alert_state.h"

#include "common/outside_text.h"

#include "quake/early_warning.h"
#include "quake/tsunami_forecast.h"

#include <algorithm>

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

void AlertState::start_afresh_if_changed(const AlertArea &area)
{
    if (decided_for_ == area)
        return;
    const bool first = !decided_for_;
    decided_for_ = area;
    if (first)
        return;
    // What was shown for another prefecture or minimum says nothing about this
    // one. The windows on screen stay until they are closed or replaced; none
    // of them is updated as if it were about the new settings.
    quakes_.clear();
    alerted_quake_.reset();
    if (report_)
        report_->quake.reset();
    events_.clear();
    early_warning_level_ = k_nothing;
    tsunami_level_ = k_nothing;
    tsunami_regions_.clear();
}

ScreenChanges AlertState::take_message(const PushMessage &message, const QDateTime &now,
                                       const AlertSettings &settings)
{
    start_afresh_if_changed(settings.area);
    switch (message.code) {
    case k_code_quake_report:
        return take_report(message.body, settings.enabled && !is_stale(message.issue_time, now),
                           settings.area);
    case k_code_early_warning:
        return take_early_warning(message, now, settings);
    case k_code_tsunami:
        return take_tsunami(message, now, settings);
    default:
        return {};
    }
}

ScreenChanges AlertState::take_polled_report(const QJsonObject &report, const AlertSettings &settings)
{
    start_afresh_if_changed(settings.area);
    return take_report(report, settings.enabled, settings.area);
}

AlertState::Quake &AlertState::quake_for(const ReportSummary &summary)
{
    Quake *best = nullptr;
    qint64 best_distance = 0;
    for (Quake &q : quakes_) {
        if (!q.epicentre.isEmpty() && !summary.epicentre.isEmpty() && q.epicentre != summary.epicentre)
            continue;
        for (const std::optional<ReportSummary> &own : {std::optional(q.first), q.first_origin}) {
            if (!own || !same_quake(*own, summary))
                continue;
            const qint64 distance = std::abs(own->quake_time->secsTo(*summary.quake_time));
            if (!best || distance < best_distance || (distance == best_distance && q.id > best->id)) {
                best = &q;
                best_distance = distance;
            }
        }
    }
    if (best)
        return *best;

    if (quakes_.size() >= k_quakes_kept) {
        // The one longest ago goes, unless it is the one on screen.
        auto oldest = quakes_.end();
        for (auto it = quakes_.begin(); it != quakes_.end(); ++it) {
            if (it->id == alerted_quake_ || (report_ && report_->quake == it->id))
                continue;
            if (oldest == quakes_.end() || it->id < oldest->id)
                oldest = it;
        }
        if (oldest != quakes_.end())
            quakes_.erase(oldest);
    }
    Quake q;
    q.id = next_quake_id_++;
    q.first = summary;
    q.place = summary.place;
    q.max_i = summary.max_i;
    quakes_.push_back(std::move(q));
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

ScreenChanges AlertState::take_report(const QJsonObject &report, bool may_open, const AlertArea &area)
{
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

    // What the quake's reports say together: the epicentre once it is known,
    // the maximum once it is known, and the latest observation in the prefecture.
    if (q.epicentre.isEmpty() && !summary->epicentre.isEmpty()) {
        q.epicentre = summary->epicentre;
        q.place = summary->place;
    }
    if (!q.first_origin && !summary->prompt && summary->quake_time)
        q.first_origin = *summary;
    // -1 (unknown) in the epicentre report comes through as 0.
    if (summary->max_i != Intensity::from_tenfold(0))
        q.max_i = summary->max_i;
    const bool observed = summary->local.tenfold() > 0;
    if (observed)
        q.local = summary->local;

    const int level = observed ? summary->local.rank() : k_nothing;
    const std::optional<QuakeAlert> alert_kind = alert_for(*summary, area.min_intensity);
    const bool alert = observed && alert_kind;
    const bool full = alert_kind && alert_kind->kind == AlertKind::Full;
    const bool rises = alert && level > q.level;
    const bool sound = rises && may_open;
    const auto falls = [&q, level] {
        if (level != k_nothing && level < q.level)
            q.level = level;
    };

    const Quake *alerted = quake_by_id(alerted_quake_);
    const bool is_alerted = alerted == &q;
    // A late report of an older quake: noted, never on screen.
    const bool older = alerted && !is_alerted && q.first.quake_time && alerted->first.quake_time &&
                       *q.first.quake_time < *alerted->first.quake_time;
    if (older || (!is_alerted && !sound)) {
        falls();
        return {};
    }

    const auto view_of = [&q, &area](bool as_full) {
        return report_view(as_full, q.place, q.max_i, alert_local_text(area.my_area, q.local), q.facts,
                           area.my_area);
    };
    ScreenChanges out;
    if (report_ && report_->quake == q.id) {
        // Stronger shaking than a pop-up stands for takes the whole screen.
        const bool grows = sound && full && !report_->view.full;
        const ReportView view = view_of(report_->view.full || grows);
        if (grows)
            out.push_back(change(ScreenChange::Op::Open, AlertSlot::Report, true, view));
        else if (view != report_->view || sound)
            out.push_back(change(ScreenChange::Op::Update, AlertSlot::Report, sound, view));
        report_->view = view;
    } else if (sound) {
        const ReportView view = view_of(full);
        out.push_back(change(ScreenChange::Op::Open, AlertSlot::Report, true, view));
        report_ = ReportScreen{view, q.id};
        alerted_quake_ = q.id;
    }
    if (sound)
        q.level = level;
    else
        falls();
    return out;
}

ScreenChanges AlertState::take_early_warning(const PushMessage &message, const QDateTime &now,
                                             const AlertSettings &settings)
{
    std::optional<EarlyWarning> warning = read_early_warning(message.body, settings.area.my_area);
    if (!warning || warning->test)
        return {};
    warning->event_id = cut_text(warning->event_id);
    if (warning->place)
        warning->place = cut_text(*warning->place);
    auto found = std::find_if(events_.begin(), events_.end(),
                              [&warning](const auto &e) { return e.first == warning->event_id; });
    if (found == events_.end()) {
        if (events_.size() >= k_events_kept) {
            // The oldest goes, unless the window shows it.
            auto gone = events_.begin();
            if (early_warning_ && gone->first == early_warning_->event_id && events_.size() > 1)
                ++gone;
            events_.erase(gone);
        }
        events_.push_back({warning->event_id, Event{*warning, message.issue_time, warning->cancelled}});
    } else {
        Event &e = found->second;
        if (warning->cancelled) {
            e.cancelled = true;
        } else {
            // A serial overtaken by a later one (the catch-up brings them late),
            // or one after the cancellation: the event is past it.
            if (e.cancelled || warning->serial < e.warning.serial)
                return {};
            if (!warning->concerns && e.warning.concerns) {
                // Later serials may name other regions; what was predicted here stands.
                warning->concerns = true;
                warning->scale_from = e.warning.scale_from;
                warning->scale_to = e.warning.scale_to;
                warning->arrived = e.warning.arrived;
                warning->arrivals = e.warning.arrivals;
            }
            e.warning = *warning;
            e.issued = message.issue_time;
        }
    }
    const bool fresh = message.issue_time.secsTo(now) <= k_early_warning_late_s;
    return decide_early_warning(now, settings.enabled && fresh, settings.area.my_area);
}

ScreenChanges AlertState::decide_early_warning(const QDateTime &now, bool may_open, const QString &prefecture)
{
    // The event to show: the strongest prediction for the prefecture among
    // the events in force, the earliest arrival between equals. An event is in
    // force until it is cancelled or, unless it is the one on screen, until
    // its latest serial is too late to be of use.
    const Event *best = nullptr;
    QString best_id;
    for (const auto &[id, e] : events_) {
        const bool on_screen =
            early_warning_ && early_warning_->event_id == id && !early_warning_->cancelled_at;
        if (e.cancelled || !e.warning.concerns)
            continue;
        if (!on_screen && e.issued.secsTo(now) > k_early_warning_late_s)
            continue;
        if (best) {
            const int a = predicted_level(e.warning);
            const int b = predicted_level(best->warning);
            const QDateTime never = QDateTime::fromSecsSinceEpoch(std::numeric_limits<int>::max());
            const QDateTime e_arrives = e.warning.arrivals.value(0, never);
            const QDateTime best_arrives = best->warning.arrivals.value(0, never);
            if (a < b || (a == b && e_arrives >= best_arrives))
                continue;
        }
        best = &e;
        best_id = id;
    }

    ScreenChanges out;
    const bool showing = early_warning_ && !early_warning_->cancelled_at;
    if (!best) {
        early_warning_level_ = k_nothing;
        if (!showing)
            return out;
        // Nothing in force: if the event on screen was cancelled, the window says so.
        const auto shown = std::find_if(events_.begin(), events_.end(), [this](const auto &e) {
            return e.first == early_warning_->event_id;
        });
        if (shown == events_.end() || !shown->second.cancelled)
            return out;
        early_warning_->view = early_warning_view(prefecture, early_warning_->view.warning, true);
        early_warning_->cancelled_at = now;
        out.push_back(change(ScreenChange::Op::Update, AlertSlot::EarlyWarning, false, early_warning_->view));
        return out;
    }

    const int level = predicted_level(best->warning);
    const bool rises = level > early_warning_level_;
    const EarlyWarningView view = early_warning_view(prefecture, best->warning, false);
    if (showing) {
        const bool sound = rises && may_open;
        if (view != early_warning_->view || sound)
            out.push_back(change(ScreenChange::Op::Update, AlertSlot::EarlyWarning, sound, view));
        early_warning_->view = view;
        early_warning_->event_id = best_id;
        early_warning_level_ = level;
    } else if (rises && may_open) {
        out.push_back(change(ScreenChange::Op::Open, AlertSlot::EarlyWarning, true, view));
        early_warning_ = EarlyWarningScreen{view, best_id, std::nullopt};
        early_warning_level_ = level;
    } else {
        early_warning_level_ = std::min(early_warning_level_, level);
    }
    return out;
}

ScreenChanges AlertState::take_tsunami(const PushMessage &message, const QDateTime &now,
                                       const AlertSettings &settings)
{
    const QString &prefecture = settings.area.my_area;
    const std::optional<TsunamiForecast> forecast = read_tsunami_forecast(message.body, prefecture);
    if (!forecast)
        return {};
    ScreenChanges out;
    const bool showing = tsunami_ && !tsunami_->lifted_at;
    // Each forecast is the whole one in force: one that no longer names the
    // prefecture a window was opened for lifts it there.
    if (showing) {
        const std::optional<TsunamiForecast> for_window =
            tsunami_->prefecture == prefecture ? forecast
                                               : read_tsunami_forecast(message.body, tsunami_->prefecture);
        if (for_window && !names_prefecture(*for_window)) {
            tsunami_->view = lifted_tsunami_view(tsunami_->view);
            tsunami_->lifted_at = now;
            out.push_back(change(ScreenChange::Op::Update, AlertSlot::Tsunami, false, tsunami_->view));
        }
    }
    if (!names_prefecture(*forecast)) {
        tsunami_level_ = k_nothing;
        tsunami_regions_.clear();
        return out;
    }

    const int level = tsunami_level(forecast->grade);
    const QSet<QString> regions = region_names(*forecast);
    // A stronger grade, or a coast of the prefecture newly under the forecast.
    const bool rises = level > tsunami_level_ || !tsunami_regions_.contains(regions);
    const bool may_open = settings.enabled && !is_stale(message.issue_time, now);
    const TsunamiView view = tsunami_view(prefecture, *forecast);
    if (showing && !tsunami_->lifted_at && tsunami_->prefecture == prefecture) {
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
    ScreenChanges out;
    if (early_warning_ && early_warning_->cancelled_at &&
        early_warning_->cancelled_at->secsTo(now) >= k_closes_after_s) {
        out.push_back(change(ScreenChange::Op::Close, AlertSlot::EarlyWarning, false, early_warning_->view));
        early_warning_.reset();
    }
    if (tsunami_ && tsunami_->lifted_at && tsunami_->lifted_at->secsTo(now) >= k_closes_after_s) {
        out.push_back(change(ScreenChange::Op::Close, AlertSlot::Tsunami, false, tsunami_->view));
        tsunami_.reset();
    }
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
