/*
 * Tasks are kept in a mutex-guarded deque inside the shared State. The post that finds no thread
 * running starts one detached thread. That thread pops and runs tasks in order until the deque is
 * empty, then clears running so that the next post starts another thread.
 */
#include "common/serial_worker.h"

#include "common/worker_thread.h"

#include <deque>
#include <mutex>

struct SerialWorker::State {
    std::mutex mutex;
    std::deque<std::function<void()>> tasks;
    std::size_t max_waiting = 0;
    bool running = false;
};

std::shared_ptr<SerialWorker> SerialWorker::create(std::size_t max_waiting)
{
    return std::shared_ptr<SerialWorker>(new SerialWorker(max_waiting));
}

SerialWorker::SerialWorker(std::size_t max_waiting) : state_(std::make_shared<State>())
{
    state_->max_waiting = max_waiting;
}

bool SerialWorker::post(std::function<void()> task)
{
    {
        std::lock_guard lock(state_->mutex);
        // Only tasks not yet popped count toward the cap; with a max_waiting of 0, every post is
        // refused.
        if (state_->tasks.size() >= state_->max_waiting)
            return false;
        state_->tasks.push_back(std::move(task));
        if (state_->running)
            return true;
        state_->running = true;
    }
    // The thread holds the state, not this object: it may outlive its owner.
    if (start_detached_worker([state = state_] {
            for (;;) {
                std::function<void()> next;
                {
                    std::lock_guard lock(state->mutex);
                    if (state->tasks.empty()) {
                        state->running = false;
                        return;
                    }
                    next = std::move(state->tasks.front());
                    state->tasks.pop_front();
                }
                next();
            }
        }))
        return true;
    // No thread could be started, so the queue is cleared and running is reset, which lets a later
    // post try again.
    std::lock_guard lock(state_->mutex);
    state_->tasks.clear();
    state_->running = false;
    return false;
}
