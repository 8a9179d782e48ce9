#include "common/polling_chain.h"

std::shared_ptr<PollingChain> PollingChain::create(std::shared_ptr<Scheduler> scheduler, int period_ms,
                                                   Work work, Launcher launch)
{
    return std::shared_ptr<PollingChain>(
        new PollingChain(std::move(scheduler), period_ms, std::move(work), std::move(launch)));
}

PollingChain::PollingChain(std::shared_ptr<Scheduler> scheduler, int period_ms, Work work, Launcher launch)
    : scheduler_(std::move(scheduler)), period_ms_(period_ms), work_(std::move(work)),
      launch_(std::move(launch))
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
    Scheduler::Action show;
    try {
        show = work_();
    } catch (...) {
        // A broken reply, out of memory: this poll is lost, the chain is not.
    }
    try {
        // Registered before the re-arming, so it runs first.
        scheduler_->after(0, [self = shared_from_this(), show = std::move(show)] {
            try {
                if (show)
                    show();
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
        scheduler_->after(period_ms_, [self = shared_from_this()] { self->start(); });
    } catch (...) {
    }
}
