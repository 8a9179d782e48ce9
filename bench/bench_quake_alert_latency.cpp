// How long an earthquake report takes from the service to the alert window on
// screen, by each road, against local servers: the push road (a frame on the
// WebSocket) and the poll road (the next /v2/jma/quake check, every 10 s);
// and by push, how long until the chime is heard: the first loud sample of it
// in a PulseAudio null sink of the benchmark's own, recorded from its monitor.
// Each run is a new quake with a Tokyo station at 5強, so each shows a new
// full-screen window, on screen once its map has been drawn. "first push"
// starts the display afresh for each run and sends the report as soon as the
// socket is open: the first alert after start, while the map may still be
// being read. Offscreen unless QT_QPA_PLATFORM says otherwise.
//
//   bench_quake_alert_latency [--benchmark_filter=push|first|chime|poll]
//
// The figures are wall-clock times per run (manual time); the median of 20
// runs is the one to read. The chime's include the recorder's own delay (it
// counts from the samples it had when the frame left, a few milliseconds
// behind the sink), so they are an upper bound. The poll road's runs start at
// random moments of its period, as reports do; the service itself serves
// /v2/jma/quake about a minute after the socket, which no local server shows.

#include "app/dashboard_app.h"
#include "app/quake_monitor.h"
#include "app/report_window.h"
#include "event_wait.h"
#include "platform/https_client.h"
#include "platform/quake_push_client.h"
#include "platform/sound_platform.h"
#include "support/local_https_server.h"
#include "support/local_websocket_server.h"
#include "support/offline_backends.h"
#include "support/private_sound_server.h"
#include "support/test_pki.h"
#include "widgets/quake_map_widget.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTimeZone>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

QJsonObject tokyo_frame()
{
    QFile file(QStringLiteral(LUMAROO_TEST_DATA "/quake-push/551-tokyo-5plus-ws.json"));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture");
    return QJsonDocument::fromJson(file.readAll()).object();
}

// The Tokyo report as quake number `n`, issued now: a new id, and a quake time
// of its own so that it is not taken for a further report of the one before.
QJsonObject quake(int n)
{
    const QDateTime jst = QDateTime::currentDateTimeUtc().toTimeZone(QTimeZone(9 * 3600));
    const QString format = QStringLiteral("yyyy/MM/dd HH:mm:ss");
    QJsonObject report = tokyo_frame();
    report.insert(QLatin1String("_id"), QStringLiteral("bench%1").arg(n, 19, 10, QLatin1Char('0')));
    QJsonObject issue = report.value(QLatin1String("issue")).toObject();
    issue.insert(QLatin1String("time"), jst.toString(format));
    report.insert(QLatin1String("issue"), issue);
    QJsonObject earthquake = report.value(QLatin1String("earthquake")).toObject();
    earthquake.insert(QLatin1String("time"), jst.addSecs(-86'400 + n * 600).toString(format));
    report.insert(QLatin1String("earthquake"), earthquake);
    return report;
}

struct Rig {
    TestPki pki;
    std::unique_ptr<LocalHttpsServer> https;
    std::unique_ptr<LocalWebSocketServer> ws;
    std::unique_ptr<DashboardApp> app;
    int next = 0;

    explicit Rig(bool push, std::shared_ptr<AlarmSound> sound = {})
    {
        if (!pki.ok())
            qFatal("test CA: %s", qPrintable(pki.error()));
        https = std::make_unique<LocalHttpsServer>(pki);
        https->set_body(QStringLiteral("/v2/jma/quake"), "[]");
        https->set_body(QStringLiteral("/v2/history"), "[]");
        Backends b = offline_backends();
        b.alarm_sound = std::move(sound);
        b.https = std::make_shared<const HttpsClient>(QList<QSslCertificate>{pki.ca_certificate()});
        b.quake_url = https->url(QStringLiteral("/v2/jma/quake?limit=1")).toString();
        b.quake_history_url = https->url(QStringLiteral("/v2/history?limit=20")).toString();
        if (push) {
            ws = std::make_unique<LocalWebSocketServer>(pki);
            b.quake_push_url = ws->url().toString();
        }
        app = std::make_unique<DashboardApp>(b);
        app->show();
        if (push)
            wait_for([this] {
                const auto *c = app->quake_monitor().push_client();
                return c && c->is_open() && app->quake_monitor().finished_catch_ups() > 0;
            });
    }

    template <class Done> void wait_for(Done done, int bound_ms = 60'000) { bench::wait_for(done, bound_ms); }
    void idle_for(int ms) { bench::idle_for(ms); }

    // The window is up and its map drawn.
    bool alert_on_screen() const
    {
        const AlertWindow *w = app->quake_monitor().alert_window();
        if (!w || !w->isVisible())
            return false;
        const QuakeMapWidget *map = w->map_widget();
        return map && map->frames_painted() > 0;
    }

    // Closes the window of the run before and lets Qt delete it.
    void clear()
    {
        if (QWidget *w = app->quake_monitor().alert_window())
            w->close();
        wait_for([this] { return app->quake_monitor().alert_window() == nullptr; });
    }
};

void push_road(benchmark::State &state)
{
    static Rig rig(true);
    for (auto _ : state) {
        rig.clear();
        const QByteArray frame = QJsonDocument(quake(++rig.next)).toJson(QJsonDocument::Compact);
        QElapsedTimer t;
        t.start();
        rig.ws->send_text(frame);
        rig.wait_for([] { return rig.alert_on_screen(); });
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
    }
}

void first_push(benchmark::State &state)
{
    for (auto _ : state) {
        // A display just started: its socket open, its first catch-up done.
        auto rig = std::make_unique<Rig>(true);
        const QByteArray frame = QJsonDocument(quake(1)).toJson(QJsonDocument::Compact);
        QElapsedTimer t;
        t.start();
        rig->ws->send_text(frame);
        rig->wait_for([&rig] { return rig->alert_on_screen(); });
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
        rig->clear();
    }
}

void push_to_chime(benchmark::State &state)
{
    // Before anything of Qt Multimedia: whatever plays goes to the null sink.
    static PrivateSoundServer server;
    if (!server.ok()) {
        state.SkipWithError(qPrintable(server.error()));
        return;
    }
    static SinkRecorder recorder(server, 5);
    static Rig rig(true, make_platform_alarm_sound());
    constexpr qsizetype rate = SinkRecorder::k_rate;
    for (auto _ : state) {
        rig.clear();
        // The last chime has ended: a quarter of a second of silence.
        rig.wait_for([] {
            const qsizetype n = recorder.count();
            return n > rate / 4 && sound::last_loud(recorder.samples()) < n - rate / 4;
        });
        const QByteArray frame = QJsonDocument(quake(++rig.next)).toJson(QJsonDocument::Compact);
        const qsizetype sent_at = recorder.count();
        rig.ws->send_text(frame);
        qsizetype heard_at = -1;
        rig.wait_for([&] { return (heard_at = sound::first_loud(recorder.samples(), sent_at)) >= 0; });
        state.SetIterationTime(double(heard_at - sent_at) / rate);
    }
}

void poll_road(benchmark::State &state)
{
    static Rig rig(false);
    // A report reaches the service at any moment of the poll's period.
    static QRandomGenerator phase(20'251'215);
    for (auto _ : state) {
        rig.clear();
        rig.idle_for(phase.bounded(10'000));
        QJsonObject report = quake(++rig.next);
        report.insert(QLatin1String("id"), report.take(QLatin1String("_id")));
        const QByteArray body = QJsonDocument(QJsonArray{report}).toJson(QJsonDocument::Compact);
        QElapsedTimer t;
        t.start();
        rig.https->set_body(QStringLiteral("/v2/jma/quake"), body);
        rig.wait_for([] { return rig.alert_on_screen(); }, 30'000);
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
    }
}

}  // namespace

BENCHMARK(push_road)->Name("push")->UseManualTime()->Iterations(1)->Repetitions(20)->Unit(
    benchmark::kMillisecond);
BENCHMARK(first_push)
    ->Name("first push")
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(20)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(push_to_chime)
    ->Name("chime")
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(20)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(poll_road)->Name("poll")->UseManualTime()->Iterations(1)->Repetitions(20)->Unit(
    benchmark::kMillisecond);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::fflush(nullptr);
    // The rigs' servers and a poll worker may still be running: leave at once.
    std::_Exit(0);
}
