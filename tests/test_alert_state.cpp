#include "quake/alert_state.h"
#include "support/alert_runs.h"
#include "support/quake_messages.h"
#include "support/test_data.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QTest>
#include <QTimeZone>

#include <cstdio>
#include <set>

// The alert rules over runs of messages as real earthquakes bring them:
// several quakes minutes apart, late reports of older ones, serials of two
// early warnings at once, tsunami forecasts raised, lowered and lifted, late
// catch-ups, the user closing windows and changing the settings. No window:
// what the state says the screen must do is checked after every step.

using namespace messages;

namespace {

QString countdown(const EarlyWarningView &view, const QDateTime &now)
{
    return view.cancelled ? QString() : arrival_text(view.warning, now);
}

// The screen in one line: each window on it and its texts.
QString screen_of(const AlertState &state, const QDateTime &now)
{
    QStringList windows;
    if (const std::optional<ReportView> r = state.report_on_screen())
        windows << QStringLiteral("%1: %2 | %3 | %4")
                       .arg(r->full ? QStringLiteral("full") : QStringLiteral("popup"), r->place_text,
                            r->max_text, r->local_text);
    if (const std::optional<EarlyWarningView> e = state.early_warning_on_screen())
        windows << QStringLiteral("eew: %1 | %2 | %3 | %4")
                       .arg(e->status_text, e->place_text, e->intensity_text, countdown(*e, now));
    if (const std::optional<TsunamiView> t = state.tsunami_on_screen())
        windows << QStringLiteral("tsunami: %1 | %2").arg(t->heading_text, t->area_lines.value(0)) +
                       (t->status_text.isEmpty() ? QString() : QStringLiteral(" | ") + t->status_text);
    return windows.join(QStringLiteral(" ; "));
}

QString sounds_of(const ScreenChanges &changes)
{
    QStringList kinds;
    for (const ScreenChange &c : changes) {
        if (!c.sound)
            continue;
        switch (kind_of(c)) {
        case AlertKind::Popup:
            kinds << QStringLiteral("popup");
            break;
        case AlertKind::Full:
            kinds << QStringLiteral("full");
            break;
        case AlertKind::EarlyWarning:
            kinds << QStringLiteral("eew");
            break;
        case AlertKind::Tsunami:
            kinds << QStringLiteral("tsunami");
            break;
        }
    }
    return kinds.isEmpty() ? QStringLiteral("-") : kinds.join(u',');
}

}  // namespace

class TestAlertState : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void runs_data();
    void runs();
    void random_runs_keep_their_promises();
};

void TestAlertState::runs_data()
{
    add_alert_runs();
}

void TestAlertState::runs()
{
    QFETCH(QString, area);
    QFETCH(int, min_intensity);
    QFETCH(QStringList, steps);
    qint64 steady_ms = 0;
    AlertState state([&steady_ms] { return steady_ms; });
    AlertSettings settings{true, {area, min_intensity}};
    QDateTime now = QDateTime::currentDateTime();
    for (const QString &step : steps) {
        const QStringList parts = step.split(QStringLiteral(" ⇒ "));
        QCOMPARE(parts.size(), 3);
        const QString what = parts[0];
        ScreenChanges changes;
        if (what.startsWith(QLatin1String("close "))) {
            const QString slot = what.mid(6);
            state.window_closed(slot == QLatin1String("report") ? AlertSlot::Report
                                : slot == QLatin1String("eew")  ? AlertSlot::EarlyWarning
                                                                : AlertSlot::Tsunami);
        } else if (what.startsWith(u'+')) {
            now = now.addSecs(what.mid(1).toInt());
            steady_ms += what.mid(1).toLongLong() * 1000;
            changes = state.tick(now);
        } else if (what.startsWith(QLatin1String("clock "))) {
            // The clock set by hand: the time of day jumps, a second passes.
            now = now.addSecs(what.mid(6).toInt());
            steady_ms += 1000;
            changes = state.tick(now);
        } else if (what.startsWith(QLatin1String("area "))) {
            settings.area.my_area = what.mid(5);
        } else if (what.startsWith(QLatin1String("min "))) {
            settings.area.min_intensity = what.mid(4).toInt();
        } else if (what == QLatin1String("off") || what == QLatin1String("on")) {
            settings.enabled = what == QLatin1String("on");
        } else {
            const MessageStep step = message_step(what);
            const QuakeMessage message = message_of(changed(step.recipe));
            now = message.issue_time.addSecs(step.after_s);
            changes = state.take(step.poll ? polled_message(message.body, QJsonValue(message.id)) : message,
                                 now, settings);
        }
        QCOMPARE(QStringLiteral("%1 ⇒ %2").arg(sounds_of(changes), screen_of(state, now)),
                 QStringLiteral("%1 ⇒ %2").arg(parts[1], parts[2]));
    }
}
namespace {

// What the random runs know of the world they make, to hold the state to it.
struct TruthQuake {
    QDateTime time;  // its minute
    QString epicentre;
    QDateTime latest_taken;  // when JMA issued the latest report the state took
    int sounded = -1;        // the rank it last sounded at, or fell to since
    QSet<QString> max_texts;
    QSet<QString> local_texts;
};

struct TruthEvent {
    QString place;
    QSet<QString> intensity_texts;
    qint64 latest_serial = 0;
    QList<QDateTime> latest_arrivals;
    QDateTime done;  // no longer in force from then on, as its latest serial says
    bool cancelled = false;
    int sounded = -1;
};

struct Delivery {
    QJsonObject body;
    QDateTime issued;
    QDateTime at;
    bool poll = false;
    int quake = -1;  // the quake a report is of
    QString event;   // the early warning event
    // What the message says for Tokyo: ten times the intensity observed (-1:
    // none), the lower bound predicted, or which tsunami forecast.
    int level = -1;
    bool cancels = false;
};

const QString k_tokyo = QStringLiteral("東京都");

// The service's scale codes a report may give Tokyo (0: no Tokyo station).
const QList<int> k_scales = {0, 10, 20, 30, 40, 45, 50, 55, 60, 70};

struct Epicentre {
    const char *name;
    const char *at;
};
const Epicentre k_epicentres[] = {{"千葉県北西部", "35.6,140.1"}, {"茨城県南部", "36.1,140.0"},
                                  {"伊豆大島近海", "34.8,139.3"}, {"福島県沖", "37.5,141.5"},
                                  {"長野県北部", "36.7,138.2"},   {"相模湾", "35.1,139.4"}};

QString jst_minute_text(const QDateTime &t)
{
    return jst_text(QDateTime::fromSecsSinceEpoch(t.toSecsSinceEpoch() / 60 * 60, t.timeZone()));
}

// A swarm for Tokyo: quakes 20 s to 4 min apart (each in a minute of its
// own), at two epicentres, each with its prompt report, mostly an epicentre
// report and a detailed report, sometimes a correction.
void add_swarm(QRandomGenerator &rng, const QDateTime &base, std::vector<TruthQuake> &quakes,
               std::vector<Delivery> &out)
{
    const int first = rng.bounded(int(std::size(k_epicentres)));
    const int second =
        (first + 1 + rng.bounded(int(std::size(k_epicentres)) - 1)) % int(std::size(k_epicentres));
    const int quake_count = rng.bounded(1, 7);
    QDateTime t = base;
    for (int n = 0; n < quake_count; ++n) {
        const QDateTime before = t;
        t = t.addSecs(rng.bounded(20, 241));
        // Reports give the minute: two quakes of one minute are one to anybody.
        if (t.toSecsSinceEpoch() / 60 == before.toSecsSinceEpoch() / 60)
            t = QDateTime::fromSecsSinceEpoch((before.toSecsSinceEpoch() / 60 + 1) * 60 + rng.bounded(60),
                                              before.timeZone());
        const Epicentre &where = k_epicentres[rng.bounded(2) ? first : second];
        TruthQuake truth;
        truth.time = QDateTime::fromSecsSinceEpoch(t.toSecsSinceEpoch() / 60 * 60, t.timeZone());
        truth.epicentre = QString::fromUtf8(where.name);
        const int q = int(quakes.size());
        quakes.push_back(truth);
        const auto report = [&](const char *file, int issued_after_s, int scale, int max, bool epicentre) {
            const QDateTime issued = t.addSecs(issued_after_s);
            QString recipe = QStringLiteral("%1#time=%2#issued=%3")
                                 .arg(QLatin1String(file), jst_minute_text(t), jst_text(issued));
            if (epicentre)
                recipe += QStringLiteral("#epicentre=%1#at=%2").arg(truth.epicentre, QLatin1String(where.at));
            if (scale > 0)
                recipe += QStringLiteral("#pref=東京都#scale=%1").arg(scale);
            if (max > 0)
                recipe += QStringLiteral("#max=%1").arg(max);
            recipe += QStringLiteral("#run=%1").arg(rng.generate());
            Delivery d;
            d.body = changed(recipe);
            d.issued = issued;
            d.quake = q;
            d.level = scale > 0 ? int(Intensity::from_scale(scale).tenfold()) : -1;
            out.push_back(d);
        };
        // The prompt lists Tokyo when it shook there; the detailed report's
        // stations then show at least as much there, and its maximum is at
        // least the prompt's (the template's own station shows 4).
        const int prompt_scale = k_scales[rng.bounded(int(k_scales.size()))];
        const int prompt_max = std::max(prompt_scale, 40);
        report("551-01-ws-sandbox-scaleprompt.json", rng.bounded(60, 121), prompt_scale, prompt_max, false);
        if (rng.bounded(3) > 0)
            report("551-02-ws-sandbox-destination.json", rng.bounded(150, 200), 0, 0, true);
        const auto at_least = [&rng](int least) {
            QList<int> from;
            for (int s : k_scales)
                if (s >= least)
                    from << s;
            return from[rng.bounded(int(from.size()))];
        };
        const int detail_scale = at_least(prompt_scale);
        report("551-03-ws-sandbox-detailscale.json", rng.bounded(240, 300), detail_scale,
               std::max({detail_scale, prompt_max, at_least(40)}), true);
        if (rng.bounded(3) == 0) {
            const int corrected = at_least(prompt_scale);
            report("551-03-ws-sandbox-detailscale.json", rng.bounded(400, 500), corrected,
                   std::max(corrected, prompt_max), true);
        }
    }
}

// Early warning events for Tokyo, now and then two at once or one soon
// after another, sometimes cancelled.
void add_early_warnings(QRandomGenerator &rng, const QDateTime &base, std::map<QString, TruthEvent> &events,
                        std::vector<Delivery> &out)
{
    QStringList places = {"相模湾", "房総半島南方沖", "山梨県東部・富士五湖", "東京湾"};
    const int event_count = rng.bounded(4);
    QDateTime start = base.addSecs(60 * rng.bounded(0, 20));
    for (int e = 0; e < event_count; ++e) {
        const QString id = QStringLiteral("E%1").arg(e);
        TruthEvent truth;
        truth.place = places.takeAt(rng.bounded(int(places.size())));
        events[id] = truth;
        // At once with the one before, or minutes after it.
        start = start.addSecs(rng.bounded(2) ? rng.bounded(0, 10) : rng.bounded(60, 1200));
        QDateTime issued = start;
        const int serials = rng.bounded(1, 6);
        for (int serial = 1; serial <= serials; ++serial) {
            issued = issued.addSecs(rng.bounded(1, 4));
            const int from = QList<int>{0, 30, 40, 45, 50, 55}[rng.bounded(6)];
            const QString scale =
                rng.bounded(5) == 0 ? QStringLiteral("%1-99").arg(from) : QString::number(from);
            Delivery d;
            d.body = changed(
                QStringLiteral("556-tokyo-serial1.json#issued=%1#arrival=%2#place=%3#event=%4#serial=%5"
                               "#scale=%6")
                    .arg(jst_text(issued))
                    .arg(rng.bounded(3, 40))
                    .arg(truth.place, id)
                    .arg(serial)
                    .arg(scale));
            d.issued = issued;
            d.event = id;
            d.level = from;
            out.push_back(d);
        }
        if (rng.bounded(3) == 0) {
            Delivery d;
            d.issued = issued.addSecs(rng.bounded(1, 10));
            d.body = changed(
                QStringLiteral("556-tokyo-cancelled.json#issued=%1#event=%2").arg(jst_text(d.issued), id));
            d.event = id;
            d.cancels = true;
            out.push_back(d);
        }
    }
}

// Tsunami events for Tokyo weeks apart, each a few forecasts ending in a
// lifting that sometimes never arrives.
void add_tsunami_events(QRandomGenerator &rng, const QDateTime &base, std::vector<Delivery> &out)
{
    // Tokyo: 0 watch (小笠原諸島), 1 warning, 2 watch (three coasts), 3 lifted.
    const QStringList forecasts = {"552-01-jma-2025-07-30-0837-kamchatka-warning-first.json",
                                   "552-02-jma-2025-07-30-0940-kamchatka-warning-upgraded.json",
                                   "552-03-jma-2025-07-30-2045-kamchatka-watch-only.json",
                                   "552-04-jma-2025-07-31-1630-kamchatka-cancelled.json"};
    const int event_count = rng.bounded(4);
    QDateTime issued = base.addSecs(60 * rng.bounded(0, 30));
    for (int e = 0; e < event_count; ++e) {
        if (e > 0)
            issued = issued.addDays(rng.bounded(7, 40));
        const int count = rng.bounded(1, 4);
        for (int f = 0; f < count; ++f) {
            issued = issued.addSecs(60 * rng.bounded(1, 120));
            const int which = rng.bounded(3);
            Delivery d;
            d.issued = issued;
            d.body = changed(QStringLiteral("%1#issued=%2").arg(forecasts[which], jst_text(issued)));
            d.level = which;
            out.push_back(d);
        }
        if (rng.bounded(2) == 0) {
            issued = issued.addSecs(60 * rng.bounded(10, 600));
            Delivery d;
            d.issued = issued;
            d.body = changed(QStringLiteral("%1#issued=%2").arg(forecasts[3], jst_text(issued)));
            d.level = 3;
            d.cancels = true;
            out.push_back(d);
        }
    }
}

// When each message reaches the state: a second or three after JMA issued
// it by the socket. What was issued while the socket was down (for seconds,
// or while the display was off for half an hour) comes with the catch-up
// once it is up again, oldest first, behind what the socket brings at once;
// meanwhile the poll brings each report a minute after it was issued. Now
// and then a message comes again by the other road.
void deliver(QRandomGenerator &rng, std::vector<Delivery> &out)
{
    for (Delivery &d : out)
        d.at = d.issued.addSecs(rng.bounded(0, 4));
    std::vector<Delivery> polled;
    if (!out.empty()) {
        const auto [lo, hi] = std::minmax_element(
            out.begin(), out.end(), [](const Delivery &a, const Delivery &b) { return a.issued < b.issued; });
        const qint64 span = std::max<qint64>(1, lo->issued.secsTo(hi->issued));
        for (int outage = rng.bounded(3); outage > 0; --outage) {
            const QDateTime down = lo->issued.addSecs(rng.bounded(span));
            const QDateTime up = down.addSecs(rng.bounded(2) ? rng.bounded(5, 120) : rng.bounded(600, 1800));
            // The catch-up is read a second or two after the socket is back.
            const QDateTime caught_up = up.addSecs(rng.bounded(1, 3));
            for (Delivery &d : out) {
                if (d.issued < down || d.issued >= up)
                    continue;
                d.at = std::max(d.at, caught_up);
                if (d.quake >= 0) {
                    Delivery poll = d;
                    poll.poll = true;
                    poll.at = d.issued.addSecs(rng.bounded(60, 70));
                    polled.push_back(poll);
                }
            }
        }
    }
    const std::size_t made = out.size();
    for (std::size_t i = 0; i < made; ++i)
        if (rng.bounded(6) == 0) {
            Delivery again = out[i];
            again.at = again.at.addSecs(rng.bounded(1, 120));
            again.poll = again.quake >= 0 && rng.bounded(2) == 0;
            out.push_back(again);
        }
    out.insert(out.end(), polled.begin(), polled.end());
    // The catch-up hands its items over oldest first.
    std::stable_sort(out.begin(), out.end(), [](const Delivery &a, const Delivery &b) {
        return a.at != b.at ? a.at < b.at : a.issued < b.issued;
    });
}

// Tokyo's grade and coasts in each of the four forecasts.
int tsunami_grade_of(int which, QSet<QString> &regions)
{
    switch (which) {
    case 0:
        regions = {QStringLiteral("小笠原諸島")};
        return 1;
    case 1:
        regions = {QStringLiteral("伊豆諸島"), QStringLiteral("小笠原諸島"), QStringLiteral("東京湾内湾")};
        return 2;
    case 2:
        regions = {QStringLiteral("伊豆諸島"), QStringLiteral("小笠原諸島"), QStringLiteral("東京湾内湾")};
        return 1;
    default:
        regions.clear();
        return -1;
    }
}

}  // namespace

void TestAlertState::random_runs_keep_their_promises()
{
    // Each run is fixed by its seed: a failure names it, and running the
    // test again runs the same runs.
    for (quint32 seed = 1; seed <= 1000; ++seed) {
        QRandomGenerator rng(seed);
        std::vector<TruthQuake> quakes;
        std::map<QString, TruthEvent> events;
        std::vector<Delivery> run;
        const QDateTime base = jst(QStringLiteral("2025/03/01 12:00:00")).addSecs(60 * rng.bounded(10'000));
        add_swarm(rng, base, quakes, run);
        add_early_warnings(rng, base, events, run);
        add_tsunami_events(rng, base, run);
        deliver(rng, run);

        qint64 steady_ms = 0;
        AlertState state([&steady_ms] { return steady_ms; });
        AlertSettings settings{true, {k_tokyo, rng.bounded(1, 5)}};
        QDateTime now = run.empty() ? QDateTime::currentDateTime() : run.front().at;
        int window_quake = -1;  // the quake the report window shows; -1: none
        // The tsunami forecast in force, as the state should keep it.
        int tsunami_level = -1;
        QSet<QString> tsunami_regions;
        QDateTime tsunami_issued;
        QDateTime tsunami_named;  // the last forecast naming Tokyo
        // What the roads brought, as the state's ledger keeps it.
        std::set<QString> seen_ids;
        QSet<QString> pushed_keys;
        QSet<QString> polled_keys;
        QStringList log;
        // On failure: the seed and every step of the run so far.
        const auto fail = [&](const QString &why) {
            const QByteArray report = QStringLiteral("seed %1, min %2: %3\n  %4\n")
                                          .arg(seed)
                                          .arg(settings.area.min_intensity)
                                          .arg(why, log.join(QStringLiteral("\n  ")))
                                          .toUtf8();
            std::fputs(report.constData(), stderr);
            return QStringLiteral("seed %1: %2").arg(seed).arg(why).toUtf8();
        };
#define CHECK(condition, why)                                                                                \
    do {                                                                                                     \
        if (!(condition))                                                                                    \
            QFAIL(fail(QStringLiteral(why)).constData());                                                    \
    } while (false)

        for (const Delivery &d : run) {
            // The user, between two messages.
            if (rng.bounded(7) == 0) {
                const AlertSlot slot = std::array{AlertSlot::Report, AlertSlot::EarlyWarning,
                                                  AlertSlot::Tsunami}[rng.bounded(3)];
                state.window_closed(slot);
                if (slot == AlertSlot::Report)
                    window_quake = -1;
                log << QStringLiteral("close %1").arg(int(slot));
            }
            if (rng.bounded(30) == 0) {
                settings.enabled = !settings.enabled;
                log << (settings.enabled ? QStringLiteral("on") : QStringLiteral("off"));
            }
            if (d.at > now) {
                steady_ms += now.msecsTo(d.at);
                now = d.at;
                const ScreenChanges ticked = state.tick(now);
                log << QStringLiteral("tick %1 ⇒ %2").arg(jst_text(now), screen_of(state, now));
                for (const ScreenChange &c : ticked)
                    CHECK(!c.sound, "a tick sounded");
            }
            if (tsunami_named.isValid() && tsunami_named.secsTo(now) >= AlertState::k_tsunami_kept_s) {
                CHECK(!state.tsunami_on_screen() || !state.tsunami_on_screen()->status_text.isEmpty(),
                      "a forecast outlived its day");
                tsunami_level = -1;
                tsunami_regions.clear();
                tsunami_issued = QDateTime();
                tsunami_named = QDateTime();
            }

            const std::optional<EarlyWarningView> eew_before = state.early_warning_on_screen();
            const std::optional<TsunamiView> tsunami_before = state.tsunami_on_screen();
            const QuakeMessage message = message_of(d.body);
            const ScreenChanges changes =
                state.take(d.poll ? polled_message(d.body, QJsonValue(message.id)) : message, now, settings);
            log << QStringLiteral("%1 %2 issued %3 %4 q%5 %6 level %7 ⇒ %8 ⇒ %9")
                       .arg(d.poll ? QStringLiteral("poll") : QStringLiteral("push"), jst_text(now),
                            jst_text(d.issued))
                       .arg(message.code)
                       .arg(d.quake)
                       .arg(d.event)
                       .arg(d.level)
                       .arg(sounds_of(changes), screen_of(state, now));
            const auto sounded = [&changes](AlertSlot slot) {
                return std::any_of(changes.begin(), changes.end(),
                                   [slot](const ScreenChange &c) { return c.slot == slot && c.sound; });
            };
            for (const ScreenChange &c : changes)
                CHECK(!c.sound || settings.enabled, "a sound while alerts are off");

            // Brought before, by this road or the other: nothing happens.
            // While alerts are off nothing counts as brought.
            bool again = false;
            if (settings.enabled) {
                if (!d.poll)
                    again = !seen_ids.insert(message.id).second;
                const std::optional<QString> key = quake_report_key(d.body);
                if (!again && message.code == k_code_quake_report && key) {
                    if (d.poll) {
                        again = pushed_keys.contains(*key);
                        if (!again)
                            polled_keys.insert(*key);
                    } else {
                        again = pushed_keys.contains(*key) || polled_keys.contains(*key);
                        if (!again)
                            pushed_keys.insert(*key);
                    }
                }
            }
            if (again) {
                CHECK(changes.empty(), "a message brought again changed the screen");
                continue;
            }

            if (d.quake >= 0) {
                TruthQuake &q = quakes[std::size_t(d.quake)];
                const bool ignored = q.latest_taken.isValid() && d.issued < q.latest_taken;
                if (!ignored) {
                    q.latest_taken = d.issued;
                    q.local_texts << alert_local_text(k_tokyo, Intensity::from_tenfold(std::max(0, d.level)));
                    q.max_texts << alert_max_text(Intensity::from_scale(
                        member(d.body, "earthquake").value(QLatin1String("maxScale")).toInt()));
                }
                const int rank = d.level > 0 ? Intensity::from_tenfold(d.level).rank() : -1;
                const bool alerting = d.level > 0 && d.level >= 10 * settings.area.min_intensity;
                const bool newer_up = window_quake >= 0 && quakes[std::size_t(window_quake)].time > q.time;
                // Every quake reaching the minimum sounds at its first report
                // that does, unless a newer quake's window is up; again only
                // when it gets stronger; never for a report issued before one
                // already taken.
                const bool should = !ignored && alerting && settings.enabled && !is_stale(d.issued, now) &&
                                    rank > q.sounded && !newer_up;
                if (should != sounded(AlertSlot::Report))
                    QFAIL(fail(should ? QStringLiteral("a quake was not sounded")
                                      : QStringLiteral("a quake sounded when it should not"))
                              .constData());
                if (should) {
                    q.sounded = rank;
                    window_quake = d.quake;
                } else if (!ignored && rank > 0 && rank < q.sounded) {
                    q.sounded = rank;
                }
            }
            if (!d.event.isEmpty()) {
                TruthEvent &e = events[d.event];
                const std::optional<EarlyWarning> w = read_early_warning(d.body, k_tokyo);
                QVERIFY(w);
                if (d.cancels) {
                    CHECK(!sounded(AlertSlot::EarlyWarning), "a cancellation sounded");
                    e.cancelled = true;
                } else if (!e.cancelled && w->serial >= e.latest_serial) {
                    const bool first = e.latest_serial == 0;
                    e.latest_serial = w->serial;
                    e.latest_arrivals = w->arrivals;
                    e.done = w->arrivals.last().addSecs(AlertState::k_event_done_after_arrival_s);
                    e.intensity_texts << early_warning_view(k_tokyo, *w, false).intensity_text;
                    const int level = w->scale_from.rank() * 100 + w->scale_to.rank();
                    // A new event that reaches the minimum opens when no
                    // window is up.
                    if (first && !eew_before && settings.enabled &&
                        reaches(*w, settings.area.min_intensity) &&
                        d.issued.secsTo(now) <= AlertState::k_early_warning_late_s && now < e.done)
                        CHECK(sounded(AlertSlot::EarlyWarning), "a new early warning was not sounded");
                    if (level < e.sounded)
                        e.sounded = level;
                }
                if (sounded(AlertSlot::EarlyWarning)) {
                    // Whichever event the window shows now sounded: it never
                    // sounds twice at one prediction.
                    const std::optional<EarlyWarningView> v = state.early_warning_on_screen();
                    QVERIFY(v);
                    const auto shown = std::find_if(events.begin(), events.end(), [&v](const auto &pair) {
                        return v->place_text == QStringLiteral("震源: ") + pair.second.place;
                    });
                    CHECK(shown != events.end(), "an early warning of no event");
                    const int level = v->warning.scale_from.rank() * 100 + v->warning.scale_to.rank();
                    CHECK(level > shown->second.sounded, "an early warning sounded twice");
                    shown->second.sounded = level;
                }
            }
            if (message.code == k_code_tsunami) {
                QSet<QString> regions;
                const int grade = tsunami_grade_of(d.level, regions);
                const bool showing = tsunami_before && tsunami_before->status_text.isEmpty();
                if (tsunami_issued.isValid() && d.issued < tsunami_issued) {
                    // Issued before the forecast in force: nothing changes.
                    CHECK(std::none_of(changes.begin(), changes.end(),
                                       [](const ScreenChange &c) { return c.slot == AlertSlot::Tsunami; }),
                          "an older forecast changed the window");
                } else {
                    tsunami_issued = d.issued;
                    if (d.cancels) {
                        CHECK(!sounded(AlertSlot::Tsunami), "a lifting sounded");
                        if (const std::optional<TsunamiView> v = state.tsunami_on_screen())
                            CHECK(v->status_text == QStringLiteral("解除"), "a lifting was missed");
                        tsunami_level = -1;
                        tsunami_regions.clear();
                        tsunami_named = QDateTime();
                    } else {
                        tsunami_named = d.issued;
                        const bool rises = grade > tsunami_level || !tsunami_regions.contains(regions);
                        const bool should = rises && settings.enabled && !is_stale(d.issued, now);
                        CHECK(should == sounded(AlertSlot::Tsunami), "a forecast sounded wrongly");
                        if (should || showing) {
                            tsunami_level = grade;
                            tsunami_regions = regions;
                        } else {
                            tsunami_level = std::min(tsunami_level, grade);
                            tsunami_regions.intersect(regions);
                        }
                    }
                }
            }

            // One window's texts come from one quake, the one it opened for.
            if (const std::optional<ReportView> r = state.report_on_screen()) {
                CHECK(window_quake >= 0, "a report window of no quake");
                const TruthQuake &q = quakes[std::size_t(window_quake)];
                CHECK(r->time_text == origin_time_text(q.time), "a report window shows another quake's time");
                CHECK(r->place_text == QStringLiteral("震源: ") + q.epicentre ||
                          r->place_text == QStringLiteral("震源: 調査中"),
                      "a report window shows another quake's epicentre");
                CHECK(q.max_texts.contains(r->max_text) && q.local_texts.contains(r->local_text),
                      "a report window mixes quakes");
            }
            if (const std::optional<EarlyWarningView> v = state.early_warning_on_screen()) {
                const auto e = std::find_if(events.begin(), events.end(), [&v](const auto &pair) {
                    return v->place_text == QStringLiteral("震源: ") + pair.second.place;
                });
                CHECK(e != events.end() && e->second.intensity_texts.contains(v->intensity_text),
                      "an early warning window mixes events");
                if (!v->cancelled) {
                    CHECK(!e->second.cancelled && now < e->second.done,
                          "an early warning window outlived its event");
                    // The countdown never says 到達 while the shaking is still to come.
                    const bool to_come =
                        std::any_of(e->second.latest_arrivals.begin(), e->second.latest_arrivals.end(),
                                    [&now](const QDateTime &a) { return a > now; });
                    if (to_come)
                        CHECK(countdown(*v, now) != QStringLiteral("到達"), "到達 too early");
                }
            }
        }
    }
}

#undef CHECK

QTEST_GUILESS_MAIN(TestAlertState)
#include "test_alert_state.moc"
