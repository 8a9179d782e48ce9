#pragma once

#include "widgets/appearance.h"
#include "common/polling_chain.h"
#include "common/scheduler.h"
#include "media/media_keys.h"
#include "media/now_playing.h"

#include <QImage>
#include <QObject>
#include <QString>

#include <array>
#include <atomic>
#include <memory>
#include <optional>

class DesignScale;
class MediaKeys;
class MediaSession;
class FittedLabel;
class QLabel;
class QPushButton;

// The now-playing panel: a polling chain asks the media session what plays and
// hands the result to the panel; the three buttons press media keys.
class NowPlayingPanel : public QObject {
public:
    struct Setup {
        QLabel *album_art_label = nullptr;
        FittedLabel *song_label = nullptr;
        std::array<QPushButton *, 3> music_btns{};
        std::shared_ptr<MediaSession> media_session;
        std::shared_ptr<MediaKeys> media_keys;
        std::shared_ptr<Scheduler> scheduler;
        int period_ms = 2'000;
        DesignScale *design = nullptr;  // the window's: the buttons' corners scale with it
    };
    explicit NowPlayingPanel(Setup setup);

    // Puts one now-playing result on screen: the title, then the average colour
    // on the buttons, then the art. The poll's results come here too, with the
    // thumbnail already decoded and resampled on the worker.
    //
    // The art and the button colour belong to the title they came with. A
    // result without art for that same title keeps them (a cover that failed to
    // read for a poll is still the right one). A result without art for another
    // title keeps them for that one result only, because players often publish
    // the cover a moment after the title; the next result without art shows
    // "♫" and #333333. Each call counts as one poll, also by hand.
    void show(const NowPlaying &result);
    // The same for a decoded picture that is not yet resampled.
    void refresh_music_ui(const std::optional<QString> &title, const std::optional<QImage> &img);
    void update_button_colors(const QColor &color);
    // The art is shown `side` pixels square (the design's 220, scaled): from
    // the next poll on it is resampled to that in device pixels, and until
    // then the picture on screen is stretched to it.
    void set_art_side(int side);

    // Starts one poll on a worker; it re-arms itself.
    void update_music_info();
    // Presses the key, as the buttons do.
    void control_music(MediaKey key);

    const PollingChain &polls() const { return *polls_; }

    // The theme's own button colour, before any art gave one.
    static ColourPair theme_button_fill();
    // How a media button is painted on `fill`: the icon in black or white,
    // whichever reads better on it in each appearance.
    static WidgetColours button_colours(const ColourPair &fill);

private:
    // False when the panel went to the no-music state, which ends the refresh.
    bool show_title(const std::optional<QString> &title);
    // A result for `title` came without art.
    void art_missing_for(const QString &title);
    // "♫" instead of a picture, and the no-music colour on the buttons.
    void show_no_art();

    Setup setup_;
    // The title the art and colour on screen came with, cut like the label's
    // text; nothing while no art is shown.
    std::optional<QString> art_title_;
    // Results for another title shown beside that art since it came.
    int polls_art_outlived_title_ = 0;
    // Shows an art resampled to some side at the side the panel has now.
    void show_art(const QImage &art);
    // The side the worker resamples to, in device pixels; it reads it at each poll.
    int art_device_side() const;

    int art_side_ = k_art_side;
    std::shared_ptr<std::atomic<int>> art_device_side_;
    std::shared_ptr<ArtworkCache> artwork_cache_;  // the worker chain's own
    std::shared_ptr<PollingChain> polls_;
};
