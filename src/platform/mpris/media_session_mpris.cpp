#include "platform/media_platform.h"
#include "platform/mpris/mpris.h"

#include "media/data_url.h"
#include "media/thumbnail_cap.h"
#include "platform/https_client.h"
#include "platform/mpris/mpris_bus.h"

#include <QFile>
#include <QUrl>

#include <cerrno>
#include <chrono>
#include <mutex>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Whatever the source, no cover may be larger than k_max_thumbnail_bytes.
constexpr int k_art_fetch_timeout_ms = 5'000;
// A remote cover that failed to arrive is not asked for again before this.
constexpr std::chrono::seconds k_art_retry{30};

// A regular file's bytes, up to the cap. Opened without blocking, so a FIFO
// planted under a cover's name cannot stall the poll; a file that grows past the
// cap while being read is refused.
std::optional<QByteArray> read_local_file(const QString &path, qsizetype cap)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return std::nullopt;
    std::optional<QByteArray> result;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 && st.st_size <= cap) {
        QByteArray bytes(qsizetype(st.st_size) + 1, Qt::Uninitialized);
        qsizetype total = 0;
        while (total < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + total, std::size_t(bytes.size() - total));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            total += n;
        }
        if (total > 0 && total <= cap) {
            bytes.truncate(total);
            result = std::move(bytes);
        }
    }
    ::close(fd);
    return result;
}

// The bytes behind a player's mpris:artUrl.
class ArtSource {
public:
    explicit ArtSource(std::shared_ptr<const HttpsClient> https) : https_(std::move(https)) {}

    // Called at every poll with the followed player's art URL, empty when there
    // is none (no player, no title, no mpris:artUrl): a remote cover kept for
    // another URL goes at once.
    std::optional<QByteArray> bytes_for(const QString &url)
    {
        if (url != remote_url_)
            forget_remote();
        if (url.isEmpty())
            return std::nullopt;
        // Before QUrl sees it: a data: URL may run to megabytes.
        if (url.startsWith(QLatin1String("data:"), Qt::CaseInsensitive))
            return decode_data_url(url, qsizetype(k_max_thumbnail_bytes));
        const QUrl parsed(url);
        if (!parsed.isValid())
            return std::nullopt;
        const QString scheme = parsed.scheme().toLower();
        if (scheme == QLatin1String("file")) {
            // Read every poll: players rewrite one cover file in place.
            const QString host = parsed.host();
            if (!host.isEmpty() && host != QLatin1String("localhost"))
                return std::nullopt;
            return read_local_file(parsed.path(QUrl::FullyDecoded), qsizetype(k_max_thumbnail_bytes));
        }
        if (scheme == QLatin1String("https"))
            return remote(url, parsed);
        return std::nullopt;
    }

private:
    // The cover behind the followed player's current https URL is kept while
    // that URL stays, so the same URL every two seconds is one fetch; at most
    // one cover (k_max_thumbnail_bytes) is kept, and only until the URL changes.
    std::optional<QByteArray> remote(const QString &url, const QUrl &parsed)
    {
        if (!https_)
            return std::nullopt;
        const auto now = std::chrono::steady_clock::now();
        if (url == remote_url_ && (remote_bytes_ || now - last_fetch_ < k_art_retry))
            return remote_bytes_;
        const HttpsReply reply =
            https_->get(parsed, k_art_fetch_timeout_ms, qsizetype(k_max_thumbnail_bytes));
        remote_url_ = url;
        last_fetch_ = now;
        remote_bytes_.reset();
        if (reply.ok() && reply.status >= 200 && reply.status < 300 && !reply.body.isEmpty())
            remote_bytes_ = reply.body;
        return remote_bytes_;
    }

    void forget_remote()
    {
        remote_url_.clear();
        remote_bytes_.reset();
        last_fetch_ = {};
    }

    std::shared_ptr<const HttpsClient> https_;
    QString remote_url_;
    std::optional<QByteArray> remote_bytes_;
    std::chrono::steady_clock::time_point last_fetch_;
};

class MprisMediaSession final : public MediaSession {
public:
    MprisMediaSession(const QDBusConnection &bus, std::shared_ptr<const HttpsClient> https)
        : bus_(bus), art_(std::move(https))
    {}

    NowPlaying query() override
    {
        std::lock_guard lock(mutex_);
        QString art_url;
        NowPlaying snapshot;
        try {
            snapshot = playing_now(art_url);
        } catch (...) {
            snapshot = {};
            art_url.clear();
        }
        try {
            std::optional<QByteArray> thumbnail = art_.bytes_for(art_url);
            if (snapshot.title && !snapshot.title->isEmpty())
                snapshot.thumbnail = std::move(thumbnail);
        } catch (...) {
            snapshot.thumbnail.reset();
        }
        return snapshot;
    }

private:
    // The followed player's title, and in `art_url` its mpris:artUrl when the
    // title is not empty.
    NowPlaying playing_now(QString &art_url)
    {
        const std::optional<QString> player = follow_mpris_player(bus_);
        if (!player)
            return {};
        const std::optional<MprisTrack> track = read_mpris_track(bus_, *player);
        if (!track || !track->title)
            return {};
        if (!track->title->isEmpty())
            art_url = track->art_url;
        return NowPlaying{track->title, std::nullopt};
    }

    std::mutex mutex_;  // one query at a time, whoever calls
    QDBusConnection bus_;
    ArtSource art_;
};

}  // namespace

std::shared_ptr<MediaSession> make_mpris_media_session(const QDBusConnection &bus,
                                                       std::shared_ptr<const HttpsClient> https)
{
    return std::make_shared<MprisMediaSession>(bus, std::move(https));
}

std::shared_ptr<MediaSession> make_platform_media_session()
{
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return make_null_media_session();
    return make_mpris_media_session(bus, std::make_shared<const HttpsClient>());
}
