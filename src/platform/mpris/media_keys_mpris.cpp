#include "platform/media_platform.h"
#include "platform/mpris/mpris.h"

#include "common/serial_worker.h"
#include "platform/mpris/mpris_bus.h"

namespace {

QString method_of(MediaKey key)
{
    switch (key) {
    case MediaKey::PrevTrack:
        return QStringLiteral("Previous");
    case MediaKey::PlayPause:
        return QStringLiteral("PlayPause");
    case MediaKey::NextTrack:
        return QStringLiteral("Next");
    }
    return {};
}

// Keys go out one after the other on a worker, so they reach the player in the
// order they were pressed; a player that has stopped answering collects no
// backlog beyond the worker's few waiting tasks.
class MprisMediaKeys final : public MediaKeys {
public:
    explicit MprisMediaKeys(const QDBusConnection &bus) : bus_(bus), worker_(SerialWorker::create()) {}

    void press(MediaKey key) override
    {
        worker_->post([bus = bus_, method = method_of(key)] {
            try {
                if (const std::optional<QString> player = follow_mpris_player(bus))
                    call_mpris_player(bus, *player, method);
            } catch (...) {
            }
        });
    }

private:
    const QDBusConnection bus_;
    std::shared_ptr<SerialWorker> worker_;
};

}  // namespace

std::shared_ptr<MediaKeys> make_mpris_media_keys(const QDBusConnection &bus)
{
    return std::make_shared<MprisMediaKeys>(bus);
}

std::shared_ptr<MediaKeys> make_platform_media_keys()
{
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return make_null_media_keys();
    return make_mpris_media_keys(bus);
}
