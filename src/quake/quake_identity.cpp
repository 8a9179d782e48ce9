/*
 * QuakeIdentity decides whether a report summary belongs to the quake it tracks, judging by the
 * minute of its quake time, its epicentre and its shaking. It keeps two things apart: the minute
 * of a prompt report without an epicentre, and the first epicentre report's minute, name and
 * hypocentre. It also keeps the strongest known maximum intensity and the strongest shaking per
 * prefecture seen so far. fit() only reads this state and add() only grows it; the constructor
 * adds the first report.
 */
#include "quake/quake_identity.h"

#include <algorithm>
#include <cstdlib>

namespace {

std::optional<qint64> minute_of(const ReportSummary &report)
{
    if (!report.quake_time)
        return std::nullopt;
    // Service times are whole minutes for quakes; a second part does not
    // make another minute of the same quake.
    const qint64 s = report.quake_time->toSecsSinceEpoch();
    // Floors toward earlier minutes for times before 1970 as well: -1 s gives minute -1, where
    // plain division would give 0.
    return s >= 0 ? s / 60 : -((-s + 59) / 60);
}

bool names_epicentre(const ReportSummary &report)
{
    return !report.epicentre.isEmpty();
}

// Reads as a maximum only when known: an epicentre report's -1 says nothing.
bool known_max(const Intensity &max_i)
{
    return max_i.known() && max_i.tenfold() > 0;
}

// Whether what a report with an epicentre says agrees with what a prompt said.
bool agrees(const Intensity &epicentre_max, const QHash<QString, double> &epicentre_shaken,
            const Intensity &prompt_max, const QHash<QString, double> &prompt_shaken)
{
    // An epicentre report whose known maximum is lower than the prompt's known maximum cannot be
    // the same quake.
    if (known_max(epicentre_max) && known_max(prompt_max) && epicentre_max.tenfold() < prompt_max.tenfold())
        return false;
    // With no per-prefecture shaking on the epicentre side, there is nothing to contradict the
    // prompt.
    if (epicentre_shaken.isEmpty())
        return true;
    // Each prefecture the prompt lists must be at least as strong in the epicentre report, and a
    // missing one reads as -1 and fails. For example, prompt {A: 3} against epicentre {A: 2}
    // disagrees.
    for (auto it = prompt_shaken.begin(); it != prompt_shaken.end(); ++it)
        if (epicentre_shaken.value(it.key(), -1) < it.value())
            return false;
    return true;
}

}  // namespace

QuakeIdentity::QuakeIdentity(const ReportSummary &first) : time_(first.quake_time)
{
    add(first);
}

QuakeFit QuakeIdentity::fit(const ReportSummary &report) const
{
    const std::optional<qint64> minute = minute_of(report);
    // An identity holding neither minute, as when the first report had no time, matches nothing.
    if (!minute || (!bare_minute_ && !origin_minute_))
        return QuakeFit::None;
    if (names_epicentre(report)) {
        if (has_epicentre()) {
            // Two epicentre reports must share the origin minute. The same epicentre name, or a
            // hypocentre missing on either side, is then enough; otherwise the hypocentres must
            // lie within k_same_epicentre_km of each other.
            if (*origin_minute_ != *minute)
                return QuakeFit::None;
            if (report.epicentre == epicentre_ || !report.hypocentre || !hypocentre_)
                return QuakeFit::SameMinute;
            return distance_km(*report.hypocentre, *hypocentre_) <= k_same_epicentre_km ? QuakeFit::SameMinute
                                                                                        : QuakeFit::None;
        }
        // Known only from its prompt report.
        const qint64 apart = std::llabs(*bare_minute_ - *minute);
        if (apart == 0)
            return QuakeFit::SameMinute;
        // A neighbouring minute, in either direction, is accepted only when the shaking agrees.
        return apart == 1 && agrees(report.max_i, report.shaken, max_i_, shaken_) ? QuakeFit::NextMinute
                                                                                  : QuakeFit::None;
    }
    // A report without an epicentre: a prompt report.
    if (bare_minute_)
        return *bare_minute_ == *minute ? QuakeFit::SameMinute : QuakeFit::None;
    const qint64 apart = std::llabs(*origin_minute_ - *minute);
    if (apart == 0)
        return QuakeFit::SameMinute;
    // The arguments are swapped relative to the branch above: the held facts are the epicentre
    // side, and the new prompt report is the prompt side.
    return apart == 1 && agrees(max_i_, shaken_, report.max_i, report.shaken) ? QuakeFit::NextMinute
                                                                              : QuakeFit::None;
}

void QuakeIdentity::add(const ReportSummary &report)
{
    const std::optional<qint64> minute = minute_of(report);
    if (names_epicentre(report)) {
        // Only the first epicentre report that has a time sets these, and later ones never move
        // them.
        if (!has_epicentre() && minute) {
            origin_minute_ = minute;
            epicentre_ = report.epicentre;
            hypocentre_ = report.hypocentre;
        }
    } else if (!bare_minute_ && minute) {
        bare_minute_ = minute;
    }
    if (known_max(report.max_i) && (!known_max(max_i_) || report.max_i.tenfold() > max_i_.tenfold()))
        max_i_ = report.max_i;
    for (auto it = report.shaken.begin(); it != report.shaken.end(); ++it) {
        // Once k_max_report_prefectures are held, new prefectures are ignored, while those already
        // held still take stronger values.
        if (shaken_.size() >= k_max_report_prefectures && !shaken_.contains(it.key()))
            continue;
        // operator[] starts a new key at 0, so a negative value from a report is stored as 0.
        double &most = shaken_[it.key()];
        most = std::max(most, it.value());
    }
}
