#include "common/polling_chain.h"
#include "common/worker_thread.h"
#include "support/test_main.h"

#include <QElapsedTimer>
#include <QThread>

#include <atomic>
#include <chrono>
#include <mutex>
#include <stdexcept>
#include <vector>

using namespace std::chrono_literals;

namespace {

// What the work of a test chain saw, shared with the worker threads.
struct Record {
    std::atomic<int> runs{0};
    std::atomic<int> alive{0};
    std::atomic<int> most_alive{0};
    std::atomic<int> on_ui_thread{0};
    std::mutex mutex;
    std::vector<qint64> starts;  // ms since the chain was made
    std::vector<qint64> ends;
};

// The UI side of a chain: a context object and its scheduler, closed before
// the context goes, as the window does, and the last worker waited for.
struct Ui {
    Ui() : scheduler(Scheduler::create(&context)) {}
    ~Ui()
    {
        scheduler->close();
        wait_for_workers(10s);
    }
    QObject context;
    std::shared_ptr<Scheduler> scheduler;
};

}  // namespace

class TestPollingChain : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void runs_on_a_worker_and_hands_over_on_the_ui_thread();
    void next_poll_starts_a_period_after_the_last_ended();
    void failures_lose_a_poll_not_the_chain_data();
    void failures_lose_a_poll_not_the_chain();
    void no_thread_to_be_had_retries();
    void ends_with_its_scheduler();
};

void TestPollingChain::runs_on_a_worker_and_hands_over_on_the_ui_thread()
{
    Ui ui_side;
    auto record = std::make_shared<Record>();
    QThread *ui = QThread::currentThread();
    auto chain = PollingChain::create<bool>(
        ui_side.scheduler, 1, &ui_side.context,
        [record, ui] {
            const int alive = ++record->alive;
            int most = record->most_alive;
            while (alive > most && !record->most_alive.compare_exchange_weak(most, alive)) {
            }
            const bool on_worker = QThread::currentThread() != ui;
            QThread::msleep(2);  // long enough for an overlapping start to show
            --record->alive;
            ++record->runs;
            return on_worker;
        },
        [record, ui](bool on_worker) {
            if (on_worker && QThread::currentThread() == ui)
                ++record->on_ui_thread;
        });
    chain->start();
    QTRY_VERIFY(chain->finished_runs() >= 20);
    // Counted after the hand-over ran: every counted run has shown its result.
    QVERIFY(record->on_ui_thread >= chain->finished_runs());
    QCOMPARE(record->most_alive.load(), 1);
}

void TestPollingChain::next_poll_starts_a_period_after_the_last_ended()
{
    Ui ui_side;
    auto record = std::make_shared<Record>();
    QElapsedTimer clock;
    clock.start();
    constexpr int period = 30;
    auto chain = PollingChain::create<bool>(ui_side.scheduler, period, &ui_side.context,
                                            [record, clock] {
                                                {
                                                    std::lock_guard lock(record->mutex);
                                                    record->starts.push_back(clock.elapsed());
                                                }
                                                QThread::msleep(20);
                                                std::lock_guard lock(record->mutex);
                                                record->ends.push_back(clock.elapsed());
                                                return true;
                                            },
                                            {});
    chain->start();
    QTRY_VERIFY(chain->finished_runs() >= 5);
    std::lock_guard lock(record->mutex);
    for (std::size_t i = 1; i < record->starts.size(); ++i)
        QVERIFY2(record->starts[i] - record->ends[i - 1] >= period - 1,
                 qPrintable(QStringLiteral("poll %1 started %2 ms after the last ended")
                                .arg(i)
                                .arg(record->starts[i] - record->ends[i - 1])));
}

void TestPollingChain::failures_lose_a_poll_not_the_chain_data()
{
    QTest::addColumn<QString>("where");
    QTest::newRow("work throws") << QStringLiteral("work");
    QTest::newRow("work runs out of memory") << QStringLiteral("memory");
    QTest::newRow("the hand-over throws") << QStringLiteral("hand-over");
}

void TestPollingChain::failures_lose_a_poll_not_the_chain()
{
    QFETCH(QString, where);
    Ui ui_side;
    auto record = std::make_shared<Record>();
    // An odd run fails where the row says; the even ones show.
    auto chain = PollingChain::create<int>(
        ui_side.scheduler, 1, &ui_side.context,
        [record, where] {
            const int run = ++record->runs;
            if (run % 2 == 1) {
                if (where == QLatin1String("work"))
                    throw std::runtime_error("broken reply");
                if (where == QLatin1String("memory"))
                    throw std::bad_alloc();
            }
            return run;
        },
        [record](int run) {
            if (run % 2 == 1)
                throw std::runtime_error("broken widget");
            ++record->on_ui_thread;
        });
    chain->start();
    QTRY_VERIFY(chain->finished_runs() >= 10);
    // Every other poll failed; the others were shown.
    QVERIFY(record->on_ui_thread >= 4);
}

void TestPollingChain::no_thread_to_be_had_retries()
{
    Ui ui_side;
    auto record = std::make_shared<Record>();
    std::atomic<int> refused{0};
    auto launch = [&refused](std::function<void()> poll) {
        // The first three starts find no thread.
        if (refused < 3) {
            ++refused;
            return false;
        }
        return start_detached_worker(std::move(poll));
    };
    auto chain = PollingChain::create<bool>(
        ui_side.scheduler, 5, &ui_side.context,
        [record] {
            ++record->runs;
            return true;
        },
        {}, launch);
    chain->start();
    QTRY_VERIFY(chain->finished_runs() >= 2);
    QCOMPARE(refused.load(), 3);
}

void TestPollingChain::ends_with_its_scheduler()
{
    Ui ui_side;
    auto scheduler = ui_side.scheduler;
    auto record = std::make_shared<Record>();
    auto chain = PollingChain::create<bool>(scheduler, 1, &ui_side.context,
                                            [record] {
                                                ++record->runs;
                                                return true;
                                            },
                                            {});
    chain->start();
    QTRY_VERIFY(chain->finished_runs() >= 3);
    scheduler->close();
    // The poll in flight ends; its hand-over and re-arming are dropped.
    QVERIFY(wait_for_workers(10s));
    const int runs = record->runs;
    // A timer of a scheduler still open, set after any pending re-arming of the
    // closed one would fire: once it has run, nothing more can start.
    QObject other;
    auto sentinel = Scheduler::create(&other);
    bool sentinel_ran = false;
    sentinel->after(20, &other, [&sentinel_ran] { sentinel_ran = true; });
    QTRY_VERIFY(sentinel_ran);
    QVERIFY(wait_for_workers(10s));
    QCOMPARE(record->runs.load(), runs);
}

LUMAROO_TEST_MAIN(TestPollingChain)
#include "test_polling_chain.moc"
