/*
 * Every worker thread starts here. Threads are detached unless keep_workers_joinable has set the
 * global flag. After that, each thread gets a slot in the never-destroyed registry list, and when
 * its work returns it sets done under the registry mutex and signals the condition variable. Both
 * starting and waiting reap first, so the list holds only threads not yet joined.
 */
#include "common/worker_thread.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <list>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

namespace {

struct Tracked {
    std::thread thread;
    bool done = false;  // `work` has returned; the thread is only cleaning up
};

struct Registry {
    std::mutex mutex;
    std::condition_variable changed;
    std::list<Tracked> threads;
};

std::atomic<bool> g_joinable{false};

// Never destroyed: a worker may still reach it while the process exits.
Registry &registry()
{
    static auto *r = new Registry;
    return *r;
}

// Joins the threads whose work is over; their join returns at once.
void reap(std::unique_lock<std::mutex> &lock, std::list<Tracked> &threads)
{
    std::list<Tracked> finished;
    for (auto it = threads.begin(); it != threads.end();) {
        auto next = std::next(it);
        if (it->done)
            finished.splice(finished.end(), threads, it);
        it = next;
    }
    // The joins happen with the mutex released, because other workers that are finishing need the
    // mutex to mark themselves done.
    lock.unlock();
    for (Tracked &t : finished)
        t.thread.join();
    lock.lock();
}

}  // namespace

bool start_detached_worker(std::function<void()> work)
{
    try {
        if (!g_joinable.load()) {
            std::thread(std::move(work)).detach();
            return true;
        }
        Registry &r = registry();
        std::unique_lock lock(r.mutex);
        reap(lock, r.threads);
        r.threads.emplace_back();
        // List nodes never move, so this pointer stays valid for the thread until reap removes its
        // slot, which happens only after done is set.
        Tracked *slot = &r.threads.back();
        try {
            slot->thread = std::thread([slot, work = std::move(work)] {
                work();
                Registry &reg = registry();
                std::lock_guard guard(reg.mutex);
                slot->done = true;
                reg.changed.notify_all();
            });
        } catch (...) {
            // Without this, an unstarted slot would never become done, and wait_for_workers would
            // wait on it forever.
            r.threads.pop_back();
            throw;
        }
        return true;
    } catch (const std::system_error &) {
        return false;
    } catch (const std::bad_alloc &) {
        return false;
    }
}

void keep_workers_joinable()
{
    g_joinable = true;
}

bool wait_for_workers(std::chrono::milliseconds bound)
{
    Registry &r = registry();
    const auto deadline = std::chrono::steady_clock::now() + bound;
    std::unique_lock lock(r.mutex);
    for (;;) {
        reap(lock, r.threads);
        if (r.threads.empty())
            return true;
        // A wake-up before the deadline, whether real or spurious, loops back to reap again; at
        // the deadline, one last reap decides the result.
        if (r.changed.wait_until(lock, deadline) == std::cv_status::timeout) {
            reap(lock, r.threads);
            return r.threads.empty();
        }
    }
}
