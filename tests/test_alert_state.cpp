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
    AlertState state;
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
            changes = state.tick(now);
        } else if (what.startsWith(QLatin1String("area "))) {
            settings.area.my_area = what.mid(5);
        } else if (what.startsWith(QLatin1String("min "))) {
            settings.area.min_intensity = what.mid(4).toInt();
        } else if (what == QLatin1String("off") || what == QLatin1String("on")) {
            settings.enabled = what == QLatin1String("on");
        } else {
            const MessageStep step = message_step(what);
            const PushMessage message = message_of(changed(step.recipe));
            now = message.issue_time.addSecs(step.after_s);
            changes = step.poll ? state.take_polled_report(message.body, settings)
                                : state.take_message(message, now, settings);
        }
        QCOMPARE(QStringLiteral("%1 ⇒ %2").arg(sounds_of(changes), screen_of(state, now)),
                 QStringLiteral("%1 ⇒ %2").arg(parts[1], parts[2]));
    }
}

namespace {

// What the random runs know of the world they make, to hold the state to it.
struct TruthQuake {
    QDateTime time;
    QString epicentre;
    QSet<QString> max_texts;    // of the reports delivered so far
    QSet<QString> local_texts;  // likewise, "" among them
    bool alerted = false;
    int sounded = -1;
};

struct TruthEvent {
    QString place;
    QSet<QString> intensity_texts;
    int latest_serial = 0;
    QList<QDateTime> latest_arrivals;
    int sounded = -1;
};

struct Delivery {
    QJsonObject body;
    QDateTime at;
    bool poll = false;
    int quake = -1;  // the quake a report is of
    QString event;   // the early warning event
    int level = -1;  // what the message says for Tokyo: ten times the intensity, the prediction, the grade
    bool cancels = false;
};

const QString k_tokyo = QStringLiteral("東京都");

// The service's scale codes a report or a warning may give Tokyo (0: none).
const QList<int> k_scales = {0, 10, 20, 30, 40, 45, 50, 55, 60, 70};

// Runs of real records (quake reports, early warnings, tsunami forecasts for
// Tokyo) with their ids, times and intensities shuffled, some delivered
// twice, late or by the poll, with the user closing windows and switching
// alerts off and on between them.
std::vector<Delivery> random_run(QRandomGenerator &rng, std::vector<TruthQuake> &quakes,
                                 std::map<QString, TruthEvent> &events)
{
    std::vector<Delivery> out;
    const QDateTime base = jst(QStringLiteral("2025/03/01 12:00:00")).addSecs(60 * rng.bounded(10'000));
    QStringList epicentres = {"千葉県北西部", "茨城県南部", "東京湾",
                              "神奈川県東部", "埼玉県南部", "伊豆大島近海"};
    const auto text = [](const QDateTime &t) { return jst_text(t); };

    const int quake_count = rng.bounded(1, 5);
    QDateTime t = base;
    for (int q = 0; q < quake_count; ++q) {
        t = t.addSecs(60 * rng.bounded(3, 9));
        TruthQuake truth;
        truth.time = t;
        truth.epicentre = epicentres.takeAt(rng.bounded(int(epicentres.size())));
        quakes.push_back(truth);
        const auto report = [&](const char *file, int issued_after_s, int scale, bool epicentre) {
            QString recipe = QStringLiteral("%1#time=%2#issued=%3")
                               .arg(QLatin1String(file), text(t), text(t.addSecs(issued_after_s)));
            if (epicentre)
                recipe += QStringLiteral("#epicentre=") + truth.epicentre;
            if (scale > 0)
                recipe += QStringLiteral("#pref=東京都#scale=%1").arg(scale);
            recipe += QStringLiteral("#run=%1").arg(rng.generate());
            Delivery d;
            d.body = changed(recipe);
            d.quake = q;
            d.level = scale > 0 ? int(Intensity::from_scale(scale).tenfold()) : -1;
            return d;
        };
        out.push_back(report("551-01-ws-sandbox-scaleprompt.json", 90,
                             k_scales[rng.bounded(int(k_scales.size()))], false));
        if (rng.bounded(3) > 0)
            out.push_back(report("551-02-ws-sandbox-destination.json", 180, 0, true));
        out.push_back(report("551-03-ws-sandbox-detailscale.json", 300,
                             k_scales[rng.bounded(int(k_scales.size()))], true));
        if (rng.bounded(3) == 0)
            out.push_back(report("551-03-ws-sandbox-detailscale.json", 420,
                                 k_scales[rng.bounded(int(k_scales.size()))], true));
    }

    QStringList places = {"相模湾", "房総半島南方沖", "山梨県東部・富士五湖"};
    const int event_count = rng.bounded(3);
    for (int e = 0; e < event_count; ++e) {
        const QString id = QStringLiteral("E%1").arg(e);
        TruthEvent truth;
        truth.place = places.takeAt(rng.bounded(int(places.size())));
        events[id] = truth;
        QDateTime issued = base.addSecs(60 * rng.bounded(0, 20));
        const int serials = rng.bounded(1, 6);
        for (int serial = 1; serial <= serials; ++serial) {
            issued = issued.addSecs(rng.bounded(1, 4));
            const int from = QList<int>{30, 40, 45, 50, 55}[rng.bounded(5)];
            Delivery d;
            d.body = changed(
                QStringLiteral("556-tokyo-serial1.json#issued=%1#arrival=%2#place=%3#event=%4#serial=%5"
                               "#scale=%6")
                    .arg(text(issued))
                    .arg(rng.bounded(3, 40))
                    .arg(truth.place, id)
                    .arg(serial)
                    .arg(from));
            d.event = id;
            d.level = from;
            out.push_back(d);
        }
        if (rng.bounded(3) == 0) {
            Delivery d;
            d.body = changed(QStringLiteral("556-tokyo-cancelled.json#issued=%1#event=%2")
                                 .arg(text(issued.addSecs(rng.bounded(1, 10))), id));
            d.event = id;
            d.cancels = true;
            out.push_back(d);
        }
    }

    // Tokyo: 1 watch (小笠原諸島), 2 warning, 3 watch (three coasts), 4 lifted.
    const QStringList forecasts = {"552-01-jma-2025-07-30-0837-kamchatka-warning-first.json",
                                   "552-02-jma-2025-07-30-0940-kamchatka-warning-upgraded.json",
                                   "552-03-jma-2025-07-30-2045-kamchatka-watch-only.json",
                                   "552-04-jma-2025-07-31-1630-kamchatka-cancelled.json"};
    QDateTime issued = base.addSecs(60 * rng.bounded(0, 30));
    const int forecast_count = rng.bounded(4);
    for (int f = 0; f < forecast_count; ++f) {
        issued = issued.addSecs(60 * rng.bounded(1, 20));
        const int which = rng.bounded(4);
        Delivery d;
        d.body = changed(QStringLiteral("%1#issued=%2").arg(forecasts[which], text(issued)));
        d.level = which;
        d.cancels = which == 3;
        out.push_back(d);
    }

    for (Delivery &d : out) {
        const QDateTime issue = jst(member(d.body, "issue").value(QLatin1String("time")).toString());
        d.at = issue.addSecs(rng.bounded(0, 4));
        // A catch-up after the connection was down.
        if (rng.bounded(10) == 0)
            d.at = issue.addSecs(rng.bounded(600, 720));
        d.poll = d.quake >= 0 && rng.bounded(5) == 0;
    }
    // Repeats, by the other road or the catch-up.
    const std::size_t made = out.size();
    for (std::size_t i = 0; i < made; ++i)
        if (rng.bounded(6) == 0) {
            Delivery again = out[i];
            again.at = again.at.addSecs(rng.bounded(1, 120));
            out.push_back(again);
        }
    std::stable_sort(out.begin(), out.end(),
                     [](const Delivery &a, const Delivery &b) { return a.at < b.at; });
    return out;
}

QString tsunami_key_level(int which, QSet<QString> &regions)
{
    // Tokyo's coasts and grade in each of the four forecasts.
    switch (which) {
    case 0:
        regions = {QStringLiteral("小笠原諸島")};
        return QStringLiteral("1");
    case 1:
        regions = {QStringLiteral("伊豆諸島"), QStringLiteral("小笠原諸島"), QStringLiteral("東京湾内湾")};
        return QStringLiteral("2");
    case 2:
        regions = {QStringLiteral("伊豆諸島"), QStringLiteral("小笠原諸島"), QStringLiteral("東京湾内湾")};
        return QStringLiteral("1");
    default:
        regions.clear();
        return QString();
    }
}

}  // namespace

void TestAlertState::random_runs_keep_their_promises()
{
    // Each run is fixed by its seed: a failure names it, and running the
    // test again runs the same runs.
    for (quint32 seed = 1; seed <= 400; ++seed) {
        QRandomGenerator rng(seed);
        std::vector<TruthQuake> quakes;
        std::map<QString, TruthEvent> events;
        const std::vector<Delivery> run = random_run(rng, quakes, events);
        AlertState state;
        AlertSettings settings{true, {k_tokyo, rng.bounded(1, 5)}};
        QDateTime now = run.empty() ? QDateTime::currentDateTime() : run.front().at;
        QDateTime newest_alerted;
        int tsunami_sounded = -1;
        QSet<QString> tsunami_regions_sounded;
        std::optional<QDateTime> lifted_at;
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
                log << QStringLiteral("close %1").arg(int(slot));
            }
            if (rng.bounded(30) == 0) {
                settings.enabled = !settings.enabled;
                log << (settings.enabled ? QStringLiteral("on") : QStringLiteral("off"));
            }
            if (d.at > now) {
                now = d.at;
                state.tick(now);
                log << QStringLiteral("tick %1").arg(jst_text(now));
                if (lifted_at && lifted_at->secsTo(now) >= AlertState::k_closes_after_s)
                    CHECK(!state.tsunami_on_screen(), "a lifted forecast stays");
            }

            const PushMessage message = message_of(d.body);
            const ScreenChanges changes = d.poll ? state.take_polled_report(d.body, settings)
                                                 : state.take_message(message, now, settings);
            log << QStringLiteral("%1 %2 %3 q%4 %5 level %6 ⇒ %7 ⇒ %8")
                       .arg(d.poll ? QStringLiteral("poll") : QStringLiteral("push"), jst_text(now))
                       .arg(message.code)
                       .arg(d.quake)
                       .arg(d.event)
                       .arg(d.level)
                       .arg(sounds_of(changes), screen_of(state, now));
            const bool fresh = d.poll || !is_stale(message.issue_time, now);
            const auto sounded = [&changes](AlertSlot slot, bool opened) {
                return std::any_of(changes.begin(), changes.end(), [slot, opened](const ScreenChange &c) {
                    return c.slot == slot && c.sound && (!opened || c.op == ScreenChange::Op::Open);
                });
            };
            for (const ScreenChange &c : changes)
                CHECK(!c.sound || settings.enabled, "a sound while alerts are off");

            if (d.quake >= 0) {
                TruthQuake &q = quakes[std::size_t(d.quake)];
                q.local_texts << QString() << alert_local_text(k_tokyo, Intensity::from_tenfold(d.level));
                if (d.level > 0)
                    q.max_texts << alert_max_text(Intensity::from_tenfold(d.level));
                else
                    q.max_texts << alert_max_text(Intensity::from_tenfold(40));  // the templates' own maximum
                const bool calls = d.level >= 10 * settings.area.min_intensity;
                // No alert for a new quake at or above the threshold is missed.
                if (calls && settings.enabled && fresh && !q.alerted &&
                    (!newest_alerted.isValid() || q.time > newest_alerted))
                    CHECK(sounded(AlertSlot::Report, true), "a new quake was missed");
                // A report of an older quake never takes the screen from a newer one.
                if (sounded(AlertSlot::Report, true))
                    CHECK(!newest_alerted.isValid() || q.time >= newest_alerted,
                          "an older quake took the screen");
                // No sound twice for one quake at one level, unless it fell in between.
                if (sounded(AlertSlot::Report, false)) {
                    CHECK(d.level > q.sounded, "sounded twice for one level");
                    q.sounded = d.level;
                    if (!q.alerted && (!newest_alerted.isValid() || q.time > newest_alerted))
                        newest_alerted = q.time;
                    q.alerted = true;
                } else if (d.level > 0 && d.level < q.sounded) {
                    q.sounded = d.level;
                }
            }
            if (!d.event.isEmpty()) {
                TruthEvent &e = events[d.event];
                const std::optional<EarlyWarning> w = read_early_warning(d.body, k_tokyo);
                QVERIFY(w);
                if (!d.cancels) {
                    e.intensity_texts << early_warning_view(k_tokyo, *w, false).intensity_text;
                    if (w->serial >= e.latest_serial) {
                        e.latest_serial = w->serial;
                        e.latest_arrivals = w->arrivals;
                    }
                    const int level = w->scale_from.rank() * 100 + w->scale_to.rank();
                    if (sounded(AlertSlot::EarlyWarning, false)) {
                        CHECK(level > e.sounded, "an early warning sounded twice");
                        e.sounded = level;
                    } else if (w->serial >= e.latest_serial && level < e.sounded) {
                        e.sounded = level;
                    }
                } else {
                    CHECK(!sounded(AlertSlot::EarlyWarning, false), "a cancellation sounded");
                    // A cancellation closes what it cancels.
                    if (const std::optional<EarlyWarningView> v = state.early_warning_on_screen())
                        CHECK(v->place_text != QStringLiteral("震源: ") + e.place || v->cancelled,
                              "a cancelled warning stays");
                }
            }
            if (message.code == k_code_tsunami) {
                QSet<QString> regions;
                const QString level = tsunami_key_level(d.level, regions);
                if (d.cancels) {
                    CHECK(!sounded(AlertSlot::Tsunami, false), "a lifting sounded");
                    if (const std::optional<TsunamiView> v = state.tsunami_on_screen())
                        CHECK(v->status_text == QStringLiteral("解除"), "a lifting was missed");
                    if (!lifted_at && state.tsunami_on_screen())
                        lifted_at = now;
                    tsunami_sounded = -1;
                    tsunami_regions_sounded.clear();
                } else {
                    if (!state.tsunami_on_screen() || state.tsunami_on_screen()->status_text.isEmpty())
                        lifted_at.reset();
                    const int grade = level.toInt();
                    const bool rises = grade > tsunami_sounded || !tsunami_regions_sounded.contains(regions);
                    if (sounded(AlertSlot::Tsunami, false)) {
                        CHECK(rises, "a forecast sounded twice");
                        tsunami_sounded = grade;
                        tsunami_regions_sounded = regions;
                    } else {
                        // Lowered, or a coast no longer named: it may rise again.
                        tsunami_sounded = std::min(tsunami_sounded, grade);
                        tsunami_regions_sounded.intersect(regions);
                    }
                }
            }

            // One window's texts come from one event.
            if (const std::optional<ReportView> r = state.report_on_screen()) {
                const bool one = std::any_of(quakes.begin(), quakes.end(), [&r](const TruthQuake &q) {
                    return (r->place_text == QStringLiteral("震源: ") + q.epicentre ||
                            r->place_text == QStringLiteral("震源: 調査中") ||
                            r->place_text == QStringLiteral("震源: 不明")) &&
                           q.max_texts.contains(r->max_text) && q.local_texts.contains(r->local_text);
                });
                CHECK(one, "a report window mixes quakes");
            }
            if (const std::optional<EarlyWarningView> v = state.early_warning_on_screen()) {
                const auto e = std::find_if(events.begin(), events.end(), [&v](const auto &pair) {
                    return v->place_text == QStringLiteral("震源: ") + pair.second.place;
                });
                CHECK(e != events.end() && e->second.intensity_texts.contains(v->intensity_text),
                      "an early warning window mixes events");
                // The countdown never says 到達 while the shaking is still to come.
                const bool to_come =
                    std::any_of(e->second.latest_arrivals.begin(), e->second.latest_arrivals.end(),
                                [&now](const QDateTime &a) { return a > now; });
                if (!v->cancelled && to_come)
                    CHECK(countdown(*v, now) != QStringLiteral("到達"), "到達 too early");
            }
        }
    }
}

#undef CHECK

QTEST_GUILESS_MAIN(TestAlertState)
#include "test_alert_state.moc"
