#pragma once

// Free of Qt, like media_pause.h.

#include "common/serial_worker.h"
#include "media/media_pause.h"
#include "media/player_calls.h"

#include <functional>
#include <memory>
#include <optional>
#include <utility>

// Pausing the followed player while an alarm sounds, the same on every
// operating system: pause() pauses only a player that is playing, and
// remembers it; resume() plays that player again, and only if it is still
// paused, so one the user stopped or played meanwhile, or that was paused
// already, stays as it is. While one player is held paused, a further pause()
// changes nothing: that one is the one to resume.
//
// The calls run on a thread of their own, in the order of pause() and
// resume(), so neither ever blocks its caller. `settled`, when given, is
// called on that thread each time a request has been dealt with (tests wait
// for it). A call that throws counts as one that did nothing.
template <typename Player> class PausePolicy final : public MediaPause {
public:
    PausePolicy(std::shared_ptr<PlayerCalls<Player>> calls, std::function<void()> settled = {})
        : state_(std::make_shared<State>(std::move(calls), std::move(settled))),
          worker_(SerialWorker::create())
    {}

    void pause() override
    {
        worker_->post([s = state_] {
            if (!s->paused) {
                try {
                    std::optional<Player> player = s->calls->playing_player();
                    if (player && s->calls->pause(*player))
                        s->paused = std::move(player);
                } catch (...) {
                }
            }
            s->settle();
        });
    }

    void resume() override
    {
        worker_->post([s = state_] {
            if (const std::optional<Player> player = std::exchange(s->paused, std::nullopt)) {
                try {
                    if (s->calls->is_paused(*player))
                        s->calls->play(*player);
                } catch (...) {
                }
            }
            s->settle();
        });
    }

private:
    // Held by the queued requests too, so that they may outlive this object.
    // After construction only the worker's thread touches it.
    struct State {
        State(std::shared_ptr<PlayerCalls<Player>> c, std::function<void()> s)
            : calls(std::move(c)), settled(std::move(s))
        {}
        void settle() const
        {
            if (settled)
                settled();
        }

        const std::shared_ptr<PlayerCalls<Player>> calls;
        const std::function<void()> settled;
        std::optional<Player> paused;  // the player pause() paused, until resume()
    };

    std::shared_ptr<State> state_;
    std::shared_ptr<SerialWorker> worker_;
};
