#include "platform/media_platform.h"
#include "platform/mpris/mpris.h"

#include "common/serial_worker.h"
#include "platform/mpris/mpris_bus.h"

#include <mutex>
#include <optional>

namespace {

const QString k_playing = QStringLiteral("Playing");
const QString k_paused = QStringLiteral("Paused");

// What pause() did, for resume() to undo. Only the worker touches it.
struct PausedPlayer {
    QString name;   // the bus name it was followed by
    QString owner;  // its connection: a player that quit and came back is another one
};

class MprisMediaPause final : public MediaPause {
public:
    MprisMediaPause(const QDBusConnection &bus, std::function<void()> settled)
        : shared_(std::make_shared<Shared>(bus, std::move(settled))), worker_(SerialWorker::create())
    {}

    void pause() override
    {
        worker_->post([s = shared_] {
            try {
                // Already holding a player paused: that one is to be resumed.
                if (s->paused) {
                    s->settle();
                    return;
                }
                const std::optional<QString> player = follow_mpris_player(s->bus);
                if (player && read_mpris_status(s->bus, *player) == k_playing &&
                    call_mpris_player_and_wait(s->bus, *player, QStringLiteral("Pause")))
                    s->paused = PausedPlayer{*player, mpris_name_owner(s->bus, *player)};
            } catch (...) {
            }
            s->settle();
        });
    }

    void resume() override
    {
        worker_->post([s = shared_] {
            try {
                if (const std::optional<PausedPlayer> paused = std::exchange(s->paused, std::nullopt)) {
                    // Still the same player, and still where the pause left it.
                    const QString owner = mpris_name_owner(s->bus, paused->name);
                    if (!owner.isEmpty() && owner == paused->owner &&
                        read_mpris_status(s->bus, paused->name) == k_paused)
                        call_mpris_player_and_wait(s->bus, paused->name, QStringLiteral("Play"));
                }
            } catch (...) {
            }
            s->settle();
        });
    }

private:
    struct Shared {
        Shared(const QDBusConnection &b, std::function<void()> s) : bus(b), settled(std::move(s)) {}
        void settle() const
        {
            if (settled)
                settled();
        }

        const QDBusConnection bus;
        const std::function<void()> settled;
        std::optional<PausedPlayer> paused;
    };

    std::shared_ptr<Shared> shared_;
    std::shared_ptr<SerialWorker> worker_;
};

}  // namespace

std::shared_ptr<MediaPause> make_mpris_media_pause(const QDBusConnection &bus, std::function<void()> settled)
{
    return std::make_shared<MprisMediaPause>(bus, std::move(settled));
}

std::shared_ptr<MediaPause> make_platform_media_pause(std::function<void()> settled)
{
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return make_null_media_pause();
    return make_mpris_media_pause(bus, std::move(settled));
}
