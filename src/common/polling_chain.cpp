#include "common/polling_chain.h"

PollingChain::PollingChain(std::shared_ptr<Scheduler> scheduler, int period_ms, QObject *receiver, Poll poll,
                           Show show, Launcher launch)
    : scheduler_(std::move(scheduler)), period_ms_(period_ms), receiver_(receiver), poll_(std::move(poll)),
      show_(std::move(show)), launch_(std::move(launch))
{}

void PollingChain::start()
{
    bool started = false;
    try {
        started = launch_([self = shared_from_this()] { self->run(); });
    } catch (...) {
    }
    // No thread to be had: try again a period later rather than end the chain.
    if (!started)
        rearm();
}

void PollingChain::run()
{
    std::any result;
    try {
        result = poll_();
    } catch (...) {
        // A broken reply, out of memory: this poll is lost, the chain is not.
        result.reset();
    }
    try {
        // Registered before the re-arming, so it runs first.
        scheduler_->after(0, receiver_, [self = shared_from_this(), result = std::move(result)]() mutable {
            try {
                if (self->show_ && result.has_value())
                    self->show_(result);
            } catch (...) {
            }
            self->finished_.fetch_add(1);
        });
    } catch (...) {
    }
    rearm();
}

void PollingChain::rearm()
{
    // Out of memory even for this would end the chain; nothing better can be done then.
    try {
        scheduler_->after(period_ms_, receiver_, [self = shared_from_this()] { self->start(); });
    } catch (...) {
    }
}
