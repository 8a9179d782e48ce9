#include "app/dashboard_app.h"

#include "media/artwork.h"
#include "media/media_info.h"
#include "platform/appearance.h"
#include "platform/lanczos.h"
#include "platform/media_keys.h"
#include "platform/media_session.h"

#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>

#include <functional>

namespace {

const QString k_no_music_colour = QStringLiteral("#333333");

// What one media poll needs: values and shared handles, never the window.
struct MediaPoll {
    std::shared_ptr<MediaSession> session;
    std::shared_ptr<ArtworkCache> cache;
    std::shared_ptr<Scheduler> scheduler;
    int period_ms = 2'000;
    // Both run on the UI thread only, through the scheduler, which drops them
    // once the window has closed; the worker never calls them itself.
    std::function<void(const NowPlaying &)> show;
    std::function<void()> next_poll;
};

void run_poll(const MediaPoll &poll)
{
    try {
        NowPlaying result = poll.session ? get_media_info(*poll.session, *poll.cache) : NowPlaying{};
        poll.scheduler->after(0, [show = poll.show, result = std::move(result)] { show(result); });
    } catch (...) {
        // Out of memory or the like: this poll is lost, the chain is not.
    }
    poll.scheduler->after(poll.period_ms, poll.next_poll);
}

}  // namespace

// Steps 1 and 2 of a refresh. False when the panel went to the no-music state,
// which ends the refresh.
bool DashboardApp::show_music_title(const std::optional<QString> &title)
{
    if (!title || title->isEmpty()) {
        song_label->setText(QStringLiteral("No Music Detected"));
        // Polled every two seconds: leave the label alone once it shows the note.
        if (!album_art_label->pixmap().isNull() || album_art_label->text() != QStringLiteral("♫")) {
            album_art_label->clear();
            album_art_label->setText(QStringLiteral("♫"));
        }
        update_button_colors(k_no_music_colour);
        return false;
    }
    // Setting the same text again would only re-lay the panel out.
    if (song_label->text() != *title)
        song_label->setText(*title);
    return true;
}

void DashboardApp::show_album_art(const QImage &art)
{
    // A label holds text or a picture: setting the picture leaves the text "".
    album_art_label->setPixmap(QPixmap::fromImage(art));
}

void DashboardApp::refresh_music_ui(const std::optional<QString> &title, const std::optional<QImage> &img)
{
    if (!show_music_title(title) || !img)
        return;
    try {
        // A failure at any step keeps what the steps before it did.
        const QString colour = average_colour(*img);
        if (colour.isEmpty())
            return;
        update_button_colors(colour);
        const QImage art = resample_lanczos3(*img, QSize(k_art_side, k_art_side));
        if (art.isNull())
            return;
        show_album_art(art);
    } catch (...) {
    }
}

void DashboardApp::show_now_playing(const NowPlaying &result)
{
    if (!show_music_title(result.title) || !result.artwork)
        return;
    update_button_colors(result.artwork->colour);
    show_album_art(result.artwork->art);
}

void DashboardApp::update_button_colors(const QString &color)
{
    for (QPushButton *button : music_btns)
        Appearance::instance().set_fill(button, ColourPair::fixed(color));
}

void DashboardApp::update_music_info()
{
    if (!artwork_cache_)
        artwork_cache_ = std::make_shared<ArtworkCache>();
    MediaPoll poll;
    poll.session = backends_.media_session;
    poll.cache = artwork_cache_;
    poll.scheduler = scheduler_;
    poll.period_ms = backends_.periods.media_ms;
    const QPointer<DashboardApp> app(this);
    poll.show = [app](const NowPlaying &result) {
        if (app)
            app->show_now_playing(result);
    };
    poll.next_poll = [app] {
        if (app)
            app->update_music_info();
    };
    auto retry = poll.next_poll;
    start_worker(
        *scheduler_, poll.period_ms, [poll = std::move(poll)] { run_poll(poll); }, std::move(retry));
}

void DashboardApp::control_music(const QString &action)
{
    static const std::pair<const char *, MediaKey> keys[] = {
        {"prev", MediaKey::PrevTrack},
        {"play", MediaKey::PlayPause},
        {"next", MediaKey::NextTrack},
    };
    for (const auto &[name, key] : keys) {
        if (action == QLatin1String(name)) {
            if (backends_.media_keys)
                backends_.media_keys->press(key);
            return;
        }
    }
}
