#include "common/scheduler.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTest>
#include <QThread>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

class TestScheduler : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void runs_on_context_thread();
    void zero_delay_runs_before_later_positive_delay();
    void respects_delay();
    void many_workers_at_once();
    void dropped_after_close();
    void dropped_after_context_destroyed();
    void dropped_once_its_receiver_is_gone_data();
    void dropped_once_its_receiver_is_gone();
};

void TestScheduler::runs_on_context_thread()
{
    QObject context;
    auto scheduler = Scheduler::create(&context);
    std::atomic<QThread *> ran_on{nullptr};
    std::thread worker([&] { scheduler->after(0, &context, [&] { ran_on = QThread::currentThread(); }); });
    worker.join();
    QTRY_COMPARE(ran_on.load(), QThread::currentThread());
}

void TestScheduler::zero_delay_runs_before_later_positive_delay()
{
    QObject context;
    auto scheduler = Scheduler::create(&context);
    std::vector<int> order;
    const auto register_pair = [&] {
        scheduler->after(0, &context, [&] { order.push_back(1); });
        scheduler->after(1, &context, [&] { order.push_back(2); });
    };
    std::thread worker(register_pair);
    worker.join();
    QTRY_COMPARE(order, (std::vector<int>{1, 2}));

    order.clear();
    register_pair();                      // from the UI thread itself
    QCOMPARE(order, std::vector<int>{});  // never synchronously
    QTRY_COMPARE(order, (std::vector<int>{1, 2}));
}

void TestScheduler::respects_delay()
{
    QObject context;
    auto scheduler = Scheduler::create(&context);
    QElapsedTimer clock;
    clock.start();
    qint64 ran_after = -1;
    scheduler->after(150, &context, [&] { ran_after = clock.elapsed(); });
    QCoreApplication::processEvents();
    QCOMPARE(ran_after, qint64(-1));
    QTRY_VERIFY(ran_after >= 0);
    QVERIFY2(ran_after >= 145, qPrintable(QString::number(ran_after)));
}

void TestScheduler::many_workers_at_once()
{
    QObject context;
    auto scheduler = Scheduler::create(&context);
    std::atomic<int> count{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < 8; ++t)
        workers.emplace_back([&] {
            for (int i = 0; i < 200; ++i)
                scheduler->after(i % 3, &context, [&] { ++count; });
        });
    for (auto &w : workers)
        w.join();
    QTRY_COMPARE(count.load(), 1600);
}

void TestScheduler::dropped_after_close()
{
    QObject context;
    auto scheduler = Scheduler::create(&context);
    int ran = 0;
    scheduler->after(0, &context, [&] { ++ran; });
    scheduler->after(20, &context, [&] { ++ran; });
    scheduler->close();
    scheduler->after(0, &context, [&] { ++ran; });
    // A scheduler still open on the same context, with a longer delay set
    // afterwards: once it has run, the dropped ones would have run too.
    auto open = Scheduler::create(&context);
    bool later_ran = false;
    open->after(40, &context, [&] { later_ran = true; });
    QTRY_VERIFY(later_ran);
    QCOMPARE(ran, 0);
}

void TestScheduler::dropped_after_context_destroyed()
{
    // A worker that finishes after the window is gone keeps only the scheduler.
    std::shared_ptr<Scheduler> scheduler;
    std::atomic<bool> ran{false};
    QPointer<QObject> gone;
    {
        auto context = std::make_unique<QObject>();
        gone = context.get();
        scheduler = Scheduler::create(context.get());
        scheduler->after(10, context.get(), [&] { ran = true; });
        scheduler->close();
    }
    // The late call, then one to a scheduler still open from the same thread:
    // once the second has run, the first would have run too.
    QObject other;
    auto open = Scheduler::create(&other);
    std::atomic<bool> later_ran{false};
    std::thread late([&] {
        scheduler->after(0, gone, [&] { ran = true; });
        open->after(20, &other, [&] { later_ran = true; });
    });
    late.join();
    QTRY_VERIFY(later_ran);
    QVERIFY(!ran);
}

void TestScheduler::dropped_once_its_receiver_is_gone_data()
{
    QTest::addColumn<int>("delay");
    QTest::addColumn<bool>("from_worker");
    QTest::newRow("at the next turn, posted here") << 0 << false;
    QTest::newRow("after a delay, posted here") << 30 << false;
    QTest::newRow("at the next turn, posted by a worker") << 0 << true;
    QTest::newRow("after a delay, posted by a worker") << 30 << true;
}

void TestScheduler::dropped_once_its_receiver_is_gone()
{
    QFETCH(int, delay);
    QFETCH(bool, from_worker);
    QObject context;
    auto scheduler = Scheduler::create(&context);
    auto receiver = std::make_unique<QObject>();
    QPointer<QObject> guard(receiver.get());
    bool ran = false;
    if (from_worker) {
        std::thread worker([&] { scheduler->after(delay, guard, [&] { ran = true; }); });
        worker.join();
    } else {
        scheduler->after(delay, receiver.get(), [&] { ran = true; });
    }
    // Gone before its action's turn; the scheduler and the window stay.
    receiver.reset();
    // One registered afterwards for a receiver that stays: once it has run,
    // the dropped one would have run too.
    bool later_ran = false;
    scheduler->after(delay + 20, &context, [&] { later_ran = true; });
    QTRY_VERIFY(later_ran);
    QVERIFY(!ran);
}

QTEST_GUILESS_MAIN(TestScheduler)
#include "test_scheduler.moc"
