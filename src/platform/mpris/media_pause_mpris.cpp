#include "platform/media_platform.h"
#include "platform/mpris/mpris.h"

#include "media/pause_policy.h"
#include "platform/mpris/mpris_bus.h"

#include <optional>

namespace {

const QString k_playing = QStringLiteral("Playing");
const QString k_paused = QStringLiteral("Paused");

// A player as it was followed: the bus name, and the connection that owned it,
// since a player that quit and came back under the same name is another one.
struct MprisPlayer {
    QString name;
    QString owner;
};

// The followed player over MPRIS. Every call waits for its answers, each wait
// bounded by k_mpris_timeout_ms.
class MprisPlayerCalls final : public PlayerCalls<MprisPlayer> {
public:
    explicit MprisPlayerCalls(const QDBusConnection &bus) : bus_(bus) {}

    std::optional<MprisPlayer> playing_player() override
    {
        const std::optional<QString> player = follow_mpris_player(bus_);
        if (!player || read_mpris_status(bus_, *player) != k_playing)
            return std::nullopt;
        return MprisPlayer{*player, mpris_name_owner(bus_, *player)};
    }

    bool pause(const MprisPlayer &player) override
    {
        return call_mpris_player_and_wait(bus_, player.name, QStringLiteral("Pause"));
    }

    bool is_paused(const MprisPlayer &player) override
    {
        // Still the same connection behind the name, and still paused.
        const QString owner = mpris_name_owner(bus_, player.name);
        return !owner.isEmpty() && owner == player.owner && read_mpris_status(bus_, player.name) == k_paused;
    }

    void play(const MprisPlayer &player) override
    {
        call_mpris_player_and_wait(bus_, player.name, QStringLiteral("Play"));
    }

private:
    const QDBusConnection bus_;
};

}  // namespace

std::shared_ptr<MediaPause> make_mpris_media_pause(const QDBusConnection &bus, std::function<void()> settled)
{
    return std::make_shared<PausePolicy<MprisPlayer>>(std::make_shared<MprisPlayerCalls>(bus),
                                                      std::move(settled));
}

std::shared_ptr<MediaPause> make_platform_media_pause(std::function<void()> settled)
{
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return make_null_media_pause();
    return make_mpris_media_pause(bus, std::move(settled));
}
