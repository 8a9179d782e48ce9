#include "app/dashboard_app.h"

#include "app/alarm_controller.h"
#include "app/clock_controller.h"
#include "app/news_ticker.h"
#include "app/now_playing_panel.h"
#include "app/pointer_hider.h"
#include "app/quake_monitor.h"
#include "app/settings_keeper.h"
#include "common/screen_power.h"
#include "media/artwork.h"
#include "quake/report_evaluation.h"
#include "settings/settings_dialog.h"
#include "widgets/appearance.h"
#include "widgets/fitted_label.h"
#include "widgets/fonts.h"
#include "widgets/glyph_cache_label.h"

#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

const ColourPair k_text{QStringLiteral("black"), QStringLiteral("white")};
const ColourPair k_panel{QStringLiteral("gray90"), QStringLiteral("#1a1a1a")};
const ColourPair k_transparent = ColourPair::fixed(QStringLiteral("transparent"));

template <class W> W *make_widget(QWidget *parent, const char *name)
{
    auto *w = new W(parent);
    w->setObjectName(QLatin1String(name));
    return w;
}

template <class L = QLabel>
L *make_label(L *label, const char *name, const QString &text, const ColourPair &colour)
{
    label->setObjectName(QLatin1String(name));
    // Titles from feeds and players are shown as written, never read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setAlignment(Qt::AlignCenter);
    Appearance::instance().bind(label, {.text = colour});
    return label;
}

// How many lines of outside text each label shows at most. The song title
// fits between the art and the buttons of a 720-pixel window; a longer text
// is cut with an ellipsis rather than pushing a panel off the screen.
constexpr int k_song_lines = 3;
constexpr int k_headline_lines = 2;
constexpr int k_summary_lines = 3;

// Stacks `widget` below what `column` already holds, centred, with the given
// padding around it (design pixels). A positive stretch hands it a share of
// the spare height.
void stack(DesignScale &design, QVBoxLayout *column, QWidget *widget, int above, int below, int left = 0,
           int right = 0, int stretch = 0)
{
    design.add_spacing(column, above);
    auto *row = new QHBoxLayout;
    design.margins(row, left, 0, right, 0);
    row->setSpacing(0);
    row->addWidget(widget, 0, stretch > 0 ? Qt::Alignment() : Qt::AlignHCenter);
    column->addLayout(row, stretch);
    design.add_spacing(column, below);
}

QVBoxLayout *column_of(QWidget *frame)
{
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    return column;
}

// Lays out `widget` at once, its children first: each one's least size is
// what its parent's layout reads.
void activate_layouts(QWidget *widget)
{
    for (QObject *child : widget->children())
        if (auto *w = qobject_cast<QWidget *>(child); w && !w->isWindow())
            activate_layouts(w);
    if (widget->layout())
        widget->layout()->activate();
}

// A grid cell with padding around the widget that fills it.
QLayout *padded(DesignScale &design, QWidget *widget, int left, int top, int right, int bottom)
{
    auto *cell = new QHBoxLayout;
    design.margins(cell, left, top, right, bottom);
    cell->addWidget(widget);
    return cell;
}

}  // namespace

DashboardApp::DashboardApp(Backends backends, QWidget *parent)
    : QWidget(parent), backends_(std::move(backends)), scheduler_(Scheduler::create(this))
{
    setObjectName(QStringLiteral("DashboardApp"));
    is_fullscreen = false;
    config = std::make_shared<SettingsRecord>();
    RSS_URL = backends_.rss_url;
    news_data = std::make_shared<NewsData>();
    current_news_index = 0;
    last_eq_id = std::make_shared<QJsonValue>(QJsonValue::Undefined);
    prefectures = prefecture_names();

    setWindowTitle(QStringLiteral("Lumaroo"));
    resize(1280, 720);
    Appearance::instance().set_mode(AppearanceMode::Dark);
    Appearance::instance().bind(this, {.fill = ColourPair{QStringLiteral("white"), QStringLiteral("black")}});

    setup_ui();
    make_controllers();
    // The choices of the last run, before the first check reads them.
    settings_keeper_->restore();
    update_clock();
    fetch_rss();
    rotate_news();
    check_earthquake();
    quake_monitor_->start_push();
    update_music_info();

    // Escape is handled in keyPressEvent: key events stop at a window's edge, so
    // Escape pressed in a settings dialog or an alert never reaches it.
    setFocusPolicy(Qt::StrongFocus);
}

DashboardApp::~DashboardApp()
{
    // Before the controllers go: the scheduler runs their pending actions only
    // while it is open.
    scheduler_->close();
}

void DashboardApp::make_controllers()
{
    const Periods &periods = backends_.periods;
    alarm_ = std::make_unique<AlarmController>(AlarmController::Setup{
        .sound = backends_.alarm_sound,
        .screen = backends_.screen_power,
        .media = backends_.media_pause,
        .scheduler = scheduler_,
    });
    clock_ = std::make_unique<ClockController>(date_label, time_label, scheduler_, backends_.now,
                                               periods.clock_ms);
    news_ticker_ = std::make_unique<NewsTicker>(NewsTicker::Setup{
        .news_data = news_data,
        .current_news_index = &current_news_index,
        .title_label = news_title_label,
        .summary_label = news_summary_label,
        .https = backends_.https,
        .url = RSS_URL,
        .scheduler = scheduler_,
        .fetch_period_ms = periods.news_ms,
        .rotation_period_ms = periods.rotation_ms,
    });
    quake_monitor_ = std::make_unique<QuakeMonitor>(QuakeMonitor::Setup{
        .config = config,
        .last_eq_id = last_eq_id,
        .https = backends_.https,
        .url = QUrl(backends_.quake_url),
        .scheduler = scheduler_,
        .period_ms = periods.quake_ms,
        .main_window = this,
        .push_url = QUrl(backends_.quake_push_url),
        .history_url = QUrl(backends_.quake_history_url),
        .now = backends_.now,
        .steady_ms = backends_.steady_ms,
        .push_timings = backends_.push_timings,
        .tick_ms = periods.alert_tick_ms,
        .status_label = quake_status_label,
    });
    connect(quake_monitor_.get(), &QuakeMonitor::alerted, alarm_.get(), &AlarmController::alert_shown);
    now_playing_ = std::make_unique<NowPlayingPanel>(NowPlayingPanel::Setup{
        .album_art_label = album_art_label,
        .song_label = song_label,
        .music_btns = music_btns,
        .media_session = backends_.media_session,
        .media_keys = backends_.media_keys,
        .scheduler = scheduler_,
        .period_ms = periods.media_ms,
        .design = &design_,
    });
    pointer_hider_ = std::make_unique<PointerHider>(periods.pointer_idle_ms);
    settings_keeper_ = std::make_unique<SettingsKeeper>(SettingsKeeper::Setup{
        .store = backends_.settings_store,
        .autostart = backends_.autostart,
        .config = config,
        .window = this,
        .is_fullscreen = [this] { return is_fullscreen; },
        .set_fullscreen = [this](bool on) { toggle_fullscreen(on); },
    });
}

void DashboardApp::setup_ui()
{
    // Every size below is the 1280 x 720 design's: full screen scales them all.
    DesignScale &d = design_;
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    grid->setColumnStretch(0, 4);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(0, 8);
    grid->setRowStretch(1, 2);

    // Clock
    clock_frame = make_widget<QFrame>(this, "clock_frame");
    Appearance::instance().bind(clock_frame, {.fill = k_transparent});
    grid->addWidget(clock_frame, 0, 0);

    settings_btn = make_widget<QPushButton>(clock_frame, "settings_btn");
    fullscreen_btn = make_widget<QPushButton>(clock_frame, "fullscreen_btn");
    settings_btn->setText(QStringLiteral("⚙"));
    fullscreen_btn->setText(QStringLiteral("⛶"));
    for (QPushButton *b : {settings_btn, fullscreen_btn}) {
        d.font(b, FontFace::Arial, 24);
        d.fixed_size(b, 40, 40);
        b->setFocusPolicy(Qt::NoFocus);
        b->setCursor(Qt::PointingHandCursor);
        Appearance::instance().bind(b, {.fill = k_transparent, .text = k_text, .flat = true});
    }
    connect(settings_btn, &QPushButton::clicked, this, [this] { open_settings(); });
    connect(fullscreen_btn, &QPushButton::clicked, this, [this] { toggle_fullscreen(); });

    // The corner buttons lie over the stacked labels: both share the frame's
    // one grid cell, the buttons' row held to the top, 10 pixels in from the
    // corners.
    auto *clock_cell = new QGridLayout(clock_frame);
    clock_cell->setContentsMargins(0, 0, 0, 0);
    auto *clock_column = new QVBoxLayout;
    clock_column->setSpacing(0);
    clock_cell->addLayout(clock_column, 0, 0);
    auto *corners = new QHBoxLayout;
    d.margins(corners, 10, 10, 10, 0);
    corners->addWidget(settings_btn);
    // Beside the settings button, clear of the date in the middle; hidden, it
    // takes no room, and shown it moves nothing else.
    quake_status_label =
        make_label(new QLabel(clock_frame), "quake_status_label", QStringLiteral("地震情報 未接続"),
                   ColourPair::fixed(QStringLiteral("white")));
    d.font(quake_status_label, FontFace::Hiragino, 15, true);
    d.colours(quake_status_label, {.fill = ColourPair::fixed(QStringLiteral("#cc0000")),
                                   .text = ColourPair::fixed(QStringLiteral("white")),
                                   .corner_radius = 6});
    d.padding(quake_status_label, 8, 3, 8, 3);
    quake_status_label->hide();
    corners->addWidget(quake_status_label, 0, Qt::AlignVCenter);
    corners->addStretch(1);
    corners->addWidget(fullscreen_btn);
    clock_cell->addLayout(corners, 0, 0, Qt::AlignTop);
    date_label = make_label(new QLabel(clock_frame), "date_label", QString(), k_text);
    d.font(date_label, FontFace::Hiragino, 45, true);
    stack(d, clock_column, date_label, 15, 0);
    time_label = new GlyphCacheLabel(clock_frame);
    time_label->setObjectName(QStringLiteral("time_label"));
    time_label->setText(QStringLiteral("00:00:00"));
    d.font(time_label, FontFace::Arial, 250, true);
    Appearance::instance().bind(time_label, {.text = k_text});
    time_label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    stack(d, clock_column, time_label, 0, 0, 0, 0, 1);
    settings_btn->raise();
    fullscreen_btn->raise();
    quake_status_label->raise();

    // Now playing
    music_frame = make_widget<QFrame>(this, "music_frame");
    d.colours(music_frame, {.fill = k_panel, .corner_radius = 20});
    grid->addLayout(padded(d, music_frame, 10, 10, 10, 10), 0, 1);
    auto *music_column = column_of(music_frame);

    album_art_label = make_label(new QLabel(music_frame), "album_art_label", QStringLiteral("♫"),
                                 ColourPair::fixed(QStringLiteral("#3366ff")));
    d.font(album_art_label, FontFace::Arial, 110);
    album_art_label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    stack(d, music_column, album_art_label, 20, 10, 10, 10, 1);

    song_label = make_label(new FittedLabel(200, k_song_lines, music_frame), "song_label",
                            QStringLiteral("No Music"), k_text);
    d.font(song_label, FontFace::Hiragino, 14, true);
    d.wrap_length(song_label, 200);
    stack(d, music_column, song_label, 5, 5);

    btn_frame = make_widget<QFrame>(music_frame, "btn_frame");
    Appearance::instance().bind(btn_frame, {.fill = k_transparent});
    stack(d, music_column, btn_frame, 15, 15);
    auto *buttons = new QHBoxLayout(btn_frame);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(0);
    const std::array<std::pair<const char *, QString>, 3> media = {{
        {"prev", QStringLiteral("⏮")},
        {"play", QStringLiteral("⏯")},
        {"next", QStringLiteral("⏭")},
    }};
    for (std::size_t i = 0; i < media.size(); ++i) {
        const QString action = QLatin1String(media[i].first);
        auto *b = make_widget<QPushButton>(btn_frame, "");
        b->setObjectName(QStringLiteral("music_btn_") + action);
        b->setText(media[i].second);
        d.font(b, FontFace::Arial, 25);
        d.fixed_size(b, 60, 60);
        b->setFocusPolicy(Qt::NoFocus);
        b->setCursor(Qt::PointingHandCursor);
        // The theme's own button colour until the album art gives one.
        d.colours(b, NowPlayingPanel::button_colours(NowPlayingPanel::theme_button_fill()));
        connect(b, &QPushButton::clicked, this, [this, action] { control_music(action); });
        d.add_spacing(buttons, 5);
        buttons->addWidget(b);
        d.add_spacing(buttons, 5);
        music_btns[i] = b;
    }

    // News
    news_frame = make_widget<QFrame>(this, "news_frame");
    d.colours(news_frame, {.fill = k_panel, .corner_radius = 15});
    grid->addLayout(padded(d, news_frame, 10, 0, 10, 10), 1, 0, 1, 2);
    auto *news_column = column_of(news_frame);

    news_title_label = make_label(new FittedLabel(1200, k_headline_lines, news_frame), "news_title_label",
                                  QStringLiteral("News Loading..."), k_text);
    d.font(news_title_label, FontFace::Hiragino, 26, true);
    d.wrap_length(news_title_label, 1200);
    stack(d, news_column, news_title_label, 15, 2);

    news_summary_label =
        make_label(new FittedLabel(1150, k_summary_lines, news_frame), "news_summary_label", QString(),
                   ColourPair{QStringLiteral("gray40"), QStringLiteral("gray70")});
    d.font(news_summary_label, FontFace::Hiragino, 17);
    d.wrap_length(news_summary_label, 1150);
    stack(d, news_column, news_summary_label, 0, 15, 40, 40);
    news_column->addStretch(1);

    source_label = make_label(new QLabel(news_frame), "source_label", QStringLiteral("NHKニュース・主要"),
                              ColourPair::fixed(QStringLiteral("gray")));
    d.font(source_label, FontFace::Hiragino, 12);
    d.position(source_label, 15, 5);
    source_label->raise();
}

void DashboardApp::toggle_fullscreen(std::optional<bool> force)
{
    is_fullscreen = force.value_or(!is_fullscreen);
    const bool was_fullscreen = windowState() & Qt::WindowFullScreen;
    if (is_fullscreen) {
        if (!was_fullscreen)
            windowed_geometry_ = geometry();
        // A wall display started without a window manager (a kiosk session)
        // has nobody else to make the window cover the screen. Before the
        // state: a new geometry would end it.
        setGeometry(screen()->geometry());
        setWindowState(windowState() | Qt::WindowFullScreen);
    } else {
        // Back to the design's own sizes first, so that nothing holds the
        // window larger than 1280 x 720.
        fit_to_screen();
        setWindowState(windowState() & ~Qt::WindowFullScreen);
        if (was_fullscreen && windowed_geometry_.isValid())
            setGeometry(windowed_geometry_);
    }
    fullscreen_btn->setText(is_fullscreen ? QStringLiteral("❐") : QStringLiteral("⛶"));
    // Full screen is the display on the wall: it must not blank while it shows.
    if (backends_.screen_power)
        backends_.screen_power->keep_awake(is_fullscreen);
    pointer_hider_->set_active(is_fullscreen);
    settings_keeper_->fullscreen_changed();
}

void DashboardApp::update_clock()
{
    clock_->update_clock();
}

void DashboardApp::refresh_music_ui(const std::optional<QString> &title, const std::optional<QImage> &img)
{
    now_playing_->refresh_music_ui(title, img);
}

void DashboardApp::update_button_colors(const QString &color)
{
    // The colour as the named operation takes it, "#rrggbb"; from here on a colour.
    now_playing_->update_button_colors(colour_named(color));
}

void DashboardApp::update_music_info()
{
    now_playing_->update_music_info();
}

void DashboardApp::control_music(const QString &action)
{
    // The buttons' actions by name, as the window's named operation takes
    // them; from here on the key itself.
    static const std::array<std::pair<QStringView, MediaKey>, 3> keys = {{
        {u"prev", MediaKey::PrevTrack},
        {u"play", MediaKey::PlayPause},
        {u"next", MediaKey::NextTrack},
    }};
    for (const auto &[name, key] : keys)
        if (action == name)
            now_playing_->control_music(key);
}

void DashboardApp::fetch_rss()
{
    news_ticker_->fetch_rss();
}

void DashboardApp::rotate_news()
{
    news_ticker_->rotate_news();
}

void DashboardApp::check_earthquake()
{
    quake_monitor_->check_earthquake();
}

void DashboardApp::show_emergency_full(const std::optional<QString> &place, const QString &max_i)
{
    quake_monitor_->show_alert({AlertKind::Full, place, Intensity::from_code(max_i)});
}

void DashboardApp::show_emergency_popup(const std::optional<QString> &place, const QString &max_i)
{
    quake_monitor_->show_alert({AlertKind::Popup, place, Intensity::from_code(max_i)});
}

QString DashboardApp::format_intensity(const QString &raw)
{
    return ::format_intensity(raw);
}

void DashboardApp::open_settings()
{
    StartAtLoginChoice login{.on = settings_keeper_->start_at_login()};
    if (settings_keeper_->can_start_at_login())
        login.set = [keeper = QPointer<SettingsKeeper>(settings_keeper_.get())](bool on) {
            return keeper && keeper->set_start_at_login(on);
        };
    auto *dialog = new SettingsDialog(
        config, prefectures, this,
        [this](const QString &area, int level) { quake_monitor_->show_test_alert(area, level); },
        std::move(login));
    connect(dialog, &SettingsDialog::settings_changed, settings_keeper_.get(), &SettingsKeeper::save);
    dialog->show();
}

void DashboardApp::fit_to_screen()
{
    // Windowed, the 1280 x 720 design as it is; full screen, scaled to fill
    // the screen in one direction, the weights sharing what is left.
    const double scale = is_fullscreen ? DesignScale::for_size(size()) : 1.0;
    if (scale == design_.scale())
        return;
    design_.apply(scale);
    // The window's least size follows at once, not at the next turn of the
    // event loop: a window leaving full screen must be able to shrink now.
    activate_layouts(this);
    now_playing_->set_art_side(design_.px(k_art_side));
}

void DashboardApp::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Not the window state: without a window manager to confirm it, Qt soon
    // reads the window as not full screen while it still covers the screen.
    if (is_fullscreen)
        fit_to_screen();
}

void DashboardApp::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        toggle_fullscreen(false);
        return;
    }
    QWidget::keyPressEvent(event);
}

void DashboardApp::closeEvent(QCloseEvent *event)
{
    scheduler_->close();
    QWidget::closeEvent(event);
    Q_EMIT window_closed();
}
