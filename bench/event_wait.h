#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

// Waits in the benchmarks on a running display: the event loop runs until
// `done`, which what it waits for makes true as an event, ending the wait at
// once. The heartbeat only bounds it.
namespace bench {

template <class Done> void wait_for(Done done, int bound_ms = 60'000)
{
    QTimer heartbeat;
    heartbeat.start(20);
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < bound_ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    if (!done())
        qFatal("bench: the awaited event never came");
}

inline void idle_for(int ms)
{
    QElapsedTimer t;
    t.start();
    wait_for([&t, ms] { return t.elapsed() >= ms; }, ms + 1'000);
}

}  // namespace bench
