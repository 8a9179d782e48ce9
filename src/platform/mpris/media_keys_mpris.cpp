#include "platform/media_platform.h"
#include "platform/mpris/mpris.h"

#include "common/worker_thread.h"
#include "platform/mpris/mpris_bus.h"

#include <deque>
#include <mutex>

namespace {

// Presses beyond this many waiting are dropped: a player that has stopped
// answering must not collect a backlog of keys.
constexpr std::size_t k_max_waiting = 8;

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

// Keys wait here for one sender thread at a time, so they reach the player in
// the order they were pressed.
struct KeyQueue {
    explicit KeyQueue(const QDBusConnection &b) : bus(b) {}

    const QDBusConnection bus;
    std::mutex mutex;
    std::deque<MediaKey> keys;
    bool sending = false;
};

void send_keys(const std::shared_ptr<KeyQueue> &queue)
{
    for (;;) {
        MediaKey key;
        {
            std::lock_guard lock(queue->mutex);
            if (queue->keys.empty()) {
                queue->sending = false;
                return;
            }
            key = queue->keys.front();
            queue->keys.pop_front();
        }
        try {
            if (const std::optional<QString> player = follow_mpris_player(queue->bus))
                call_mpris_player(queue->bus, *player, method_of(key));
        } catch (...) {
        }
    }
}

class MprisMediaKeys final : public MediaKeys {
public:
    explicit MprisMediaKeys(const QDBusConnection &bus) : queue_(std::make_shared<KeyQueue>(bus)) {}

    void press(MediaKey key) override
    {
        {
            std::lock_guard lock(queue_->mutex);
            if (queue_->keys.size() >= k_max_waiting)
                return;
            queue_->keys.push_back(key);
            if (queue_->sending)
                return;
            queue_->sending = true;
        }
        if (!start_detached_worker([queue = queue_] { send_keys(queue); })) {
            std::lock_guard lock(queue_->mutex);
            queue_->keys.clear();
            queue_->sending = false;
        }
    }

private:
    std::shared_ptr<KeyQueue> queue_;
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
