#include "app/now_playing_panel.h"

#include "widgets/appearance.h"
#include "widgets/design_scale.h"
#include "widgets/fitted_label.h"
#include "common/contrast.h"
#include "media/artwork.h"
#include "media/media_keys.h"
#include "media/media_session.h"

#include <QLabel>
#include <QPixmap>
#include <QPushButton>

#include <cmath>

namespace {

const QColor k_no_music_colour(0x33, 0x33, 0x33);
// Results without art for a new title that still show the previous title's
// art: players often publish the cover a moment after the title, so one poll
// (two seconds) spares a flash of the note between two covers; any longer
// shows a cover beside a track it does not belong to.
constexpr int k_polls_art_may_outlive_its_title = 1;

}  // namespace

NowPlayingPanel::NowPlayingPanel(Setup setup)
    : setup_(std::move(setup)), art_device_side_(std::make_shared<std::atomic<int>>(0)),
      artwork_cache_(std::make_shared<ArtworkCache>())
{
    art_device_side_->store(art_device_side());
    polls_ = PollingChain::create<NowPlaying>(
        setup_.scheduler, setup_.period_ms, this,
        [session = setup_.media_session, cache = artwork_cache_, side = art_device_side_] {
            return session ? get_media_info(*session, *cache, side->load()) : NowPlaying{};
        },
        [this](NowPlaying result) { show(result); });
}

ColourPair NowPlayingPanel::theme_button_fill()
{
    return {QStringLiteral("#3a7ebf"), QStringLiteral("#1f538d")};
}

WidgetColours NowPlayingPanel::button_colours(const ColourPair &fill)
{
    return {.fill = fill,
            .text = ColourPair{readable_on(fill.light), readable_on(fill.dark)},
            .corner_radius = 6,
            .flat = true};
}

bool NowPlayingPanel::show_title(const std::optional<QString> &title)
{
    if (!title || title->isEmpty()) {
        setup_.song_label->show_text(QStringLiteral("No Music Detected"));
        show_no_art();
        return false;
    }
    // The same title again leaves the label alone: setting it would only re-lay
    // the panel out.
    setup_.song_label->show_text(*title);
    return true;
}

void NowPlayingPanel::show_no_art()
{
    // Polled every two seconds: leave the label alone once it shows the note.
    QLabel *art = setup_.album_art_label;
    if (!art->pixmap().isNull() || art->text() != QStringLiteral("♫")) {
        art->clear();
        art->setText(QStringLiteral("♫"));
    }
    update_button_colors(k_no_music_colour);
    art_title_.reset();
}

void NowPlayingPanel::art_missing_for(const QString &title)
{
    // Nothing to go stale: at start the panel shows "♫" with the theme's colour.
    if (!art_title_ || *art_title_ == cut_text(title))
        return;
    if (polls_art_outlived_title_ < k_polls_art_may_outlive_its_title) {
        ++polls_art_outlived_title_;
        return;
    }
    show_no_art();
}

void NowPlayingPanel::show(const NowPlaying &result)
{
    if (!show_title(result.title))
        return;
    if (!result.artwork) {
        art_missing_for(*result.title);
        return;
    }
    // A failure at any step keeps what the steps before it did: a colour without
    // art leaves the old art.
    update_button_colors(result.artwork->colour);
    if (!result.artwork->art.isNull())
        show_art(result.artwork->art);
    art_title_ = cut_text(*result.title);
    polls_art_outlived_title_ = 0;
}

void NowPlayingPanel::refresh_music_ui(const std::optional<QString> &title, const std::optional<QImage> &img)
{
    NowPlaying result{title, std::nullopt};
    if (img && title && !title->isEmpty()) {
        try {
            result.artwork = make_artwork(*img, art_device_side());
        } catch (...) {
        }
    }
    show(result);
}

void NowPlayingPanel::update_button_colors(const QColor &color)
{
    const WidgetColours colours = button_colours(ColourPair::fixed(color));
    for (QPushButton *button : setup_.music_btns) {
        if (setup_.design)
            setup_.design->colours(button, colours);
        else
            Appearance::instance().bind(button, colours);
    }
}

int NowPlayingPanel::art_device_side() const
{
    return int(std::lround(art_side_ * setup_.album_art_label->devicePixelRatioF()));
}

void NowPlayingPanel::show_art(const QImage &art)
{
    QPixmap picture = QPixmap::fromImage(art);
    // However many device pixels it has, it covers art_side_ pixels on screen.
    picture.setDevicePixelRatio(double(art.width()) / art_side_);
    setup_.album_art_label->setPixmap(picture);
}

void NowPlayingPanel::set_art_side(int side)
{
    if (side == art_side_)
        return;
    art_side_ = side;
    art_device_side_->store(art_device_side());
    // Until the next poll brings it resampled to the new side.
    const QPixmap shown = setup_.album_art_label->pixmap();
    if (!shown.isNull())
        show_art(shown.toImage());
}

void NowPlayingPanel::update_music_info()
{
    polls_->start();
}

void NowPlayingPanel::control_music(MediaKey key)
{
    if (setup_.media_keys)
        setup_.media_keys->press(key);
}
