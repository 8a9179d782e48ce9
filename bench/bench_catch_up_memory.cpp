// Resident memory through catch-ups far larger than asked for: the program's
// catch-up asks /v2/history for 20 items and a local server answers 100,000
// (14.1 MB, under the 16 MiB cap on the answer). Each run drops the socket, so
// that the client reconnects and catches up, and is a minute long, as the
// catch-ups of a service that misbehaves a minute apart. Offscreen unless
// QT_QPA_PLATFORM says otherwise.
//
//   bench_catch_up_memory
//
// Counters, in MB (10^6 bytes) of resident memory: `before` the catch-up (the
// display at rest), `peak` during it (the kernel's high-water mark, reset
// before each run), `after_30s` thirty seconds after its items were handled.
// The time runs from the drop to the catch-up's items handled, the
// reconnect's back-off (1 s, 2 s, 4 s with jitter) included.

#include "app/dashboard_app.h"
#include "app/quake_monitor.h"
#include "event_wait.h"
#include "platform/https_client.h"
#include "platform/memory_tuning.h"
#include "platform/quake_push_client.h"
#include "support/local_https_server.h"
#include "support/local_websocket_server.h"
#include "support/offline_backends.h"
#include "support/test_pki.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

constexpr qint64 k_items = 100'000;
// A cancelled early warning as /v2/history serves it, 141 bytes.
const QByteArray k_item =
    R"({"id":"69cc6ea2e88ee598246b0003","cancelled":true,"code":556,)"
    R"("issue":{"eventId":"20260401100625","serial":"2","time":"2026/04/01 10:07:06"}})";

// A line of /proc/self/status in kB, as MB.
double status_mb(const char *field)
{
    QFile file(QStringLiteral("/proc/self/status"));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray name = QByteArray(field) + ':';
    for (const QByteArray &line : file.readAll().split('\n'))
        if (line.startsWith(name))
            return line.mid(name.size()).trimmed().split(' ').value(0).toDouble() * 1024 / 1e6;
    return -1;
}

// Makes VmHWM start again from the present resident size.
void reset_peak()
{
    QFile file(QStringLiteral("/proc/self/clear_refs"));
    if (file.open(QIODevice::WriteOnly))
        file.write("5");
}

struct Rig {
    TestPki pki;
    std::unique_ptr<LocalHttpsServer> https;
    std::unique_ptr<LocalWebSocketServer> ws;
    std::unique_ptr<DashboardApp> app;

    Rig()
    {
        if (!pki.ok())
            qFatal("test CA: %s", qPrintable(pki.error()));
        https = std::make_unique<LocalHttpsServer>(pki);
        https->set_body(QStringLiteral("/v2/jma/quake"), "[]");
        https->set_body(QStringLiteral("/v2/history"), "[]");
        ws = std::make_unique<LocalWebSocketServer>(pki);
        Backends b = offline_backends();
        b.https = std::make_shared<const HttpsClient>(QList<QSslCertificate>{pki.ca_certificate()});
        b.quake_url = https->url(QStringLiteral("/v2/jma/quake?limit=1")).toString();
        b.quake_push_url = ws->url().toString();
        // As the program asks.
        b.quake_history_url =
            https->url(QStringLiteral("/v2/history?codes=551&codes=552&codes=556&limit=20")).toString();
        app = std::make_unique<DashboardApp>(b);
        app->show();
        wait_for([this] { return monitor().push_client()->is_open() && monitor().finished_catch_ups() > 0; });
        // From now on every catch-up is answered with the whole long list.
        LocalHttpsServer::Reply huge;
        huge.before = "[";
        huge.body = k_item + ',';
        huge.repeat = k_items - 1;
        huge.after = k_item + ']';
        https->set_reply(QStringLiteral("/v2/history"), huge);
        // The display at rest.
        idle_for(30'000);
    }

    QuakeMonitor &monitor() const { return app->quake_monitor(); }

    template <class Done> void wait_for(Done done, int bound_ms = 60'000) { bench::wait_for(done, bound_ms); }
    void idle_for(int ms) { bench::idle_for(ms); }
};

void oversized_catch_up(benchmark::State &state)
{
    static Rig rig;
    for (auto _ : state) {
        const double before = status_mb("VmRSS");
        reset_peak();
        const int done = rig.monitor().finished_catch_ups();
        QElapsedTimer t;
        t.start();
        rig.ws->drop_connections();
        rig.wait_for([done] { return rig.monitor().finished_catch_ups() > done; });
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
        const double peak = status_mb("VmHWM");
        rig.idle_for(30'000);
        state.counters["before"] = before;
        state.counters["peak"] = peak;
        state.counters["after_30s"] = status_mb("VmRSS");
        // The next catch-up a minute after this one.
        rig.idle_for(std::max(0, int(60'000 - t.elapsed())));
    }
}

}  // namespace

BENCHMARK(oversized_catch_up)
    ->Name("catch_up")
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(3)
    ->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // As the program does, first thing.
    limit_allocator_retention();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::fflush(nullptr);
    // The rig's servers and a poll worker may still be running: leave at once.
    std::_Exit(0);
}
