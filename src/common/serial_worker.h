#pragma once

#include <cstddef>
#include <functional>
#include <memory>

// Runs tasks one after the other, in the order they were posted, on a detached
// worker thread that lives only while there is work: for talking to an outside
// program that may be slow to answer (a media player), where a later request
// must never overtake an earlier one. Any thread may post.
class SerialWorker : public std::enable_shared_from_this<SerialWorker> {
public:
    // Beyond `max_waiting` tasks waiting, new ones are dropped: a peer that has
    // stopped answering must not collect a backlog.
    static std::shared_ptr<SerialWorker> create(std::size_t max_waiting = 8);

    // False when the task was dropped: too many waiting, or no thread could be
    // had. `task` must not throw.
    bool post(std::function<void()> task);

private:
    explicit SerialWorker(std::size_t max_waiting);

    struct State;
    std::shared_ptr<State> state_;
};
