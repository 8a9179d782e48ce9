#pragma once

#include "app/backends.h"
#include "widgets/design_scale.h"
#include "widgets/fitted_label.h"
#include "widgets/glyph_cache_label.h"
#include "common/scheduler.h"
#include "common/settings_record.h"
#include "news/news_data.h"

#include <QImage>
#include <QJsonValue>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <array>
#include <memory>
#include <optional>

class QFrame;
class QLabel;
class QPushButton;
class AlarmController;
class ClockController;
class NewsTicker;
class NowPlayingPanel;
class PointerHider;
class QuakeMonitor;
class SettingsKeeper;

// The main window: lays out every widget, owns the settings record and one
// controller per activity (clock, news ticker, earthquake monitor, now-playing
// panel), and hands each controller the shared handles and widgets it works
// on. The operations below are the system's named entry points; each forwards
// to its controller. Workers never see this object.
class DashboardApp : public QWidget {
    Q_OBJECT
public:
    explicit DashboardApp(Backends backends = default_backends(), QWidget *parent = nullptr);
    ~DashboardApp() override;

    // Runs `action` once on the UI thread after `ms`; any thread; dropped once
    // the window has closed.
    void after(int ms, Scheduler::Action action) { scheduler_->after(ms, this, std::move(action)); }
    std::shared_ptr<Scheduler> scheduler() const { return scheduler_; }

    void setup_ui();
    void toggle_fullscreen(std::optional<bool> force = std::nullopt);
    void update_clock();

    void refresh_music_ui(const std::optional<QString> &title, const std::optional<QImage> &img);
    void update_button_colors(const QString &color);
    void update_music_info();
    void control_music(const QString &action);

    void fetch_rss();
    void rotate_news();

    void check_earthquake();
    void show_emergency_full(const std::optional<QString> &place, const QString &max_i);
    void show_emergency_popup(const std::optional<QString> &place, const QString &max_i);
    static QString format_intensity(const QString &raw);

    void open_settings();

    ClockController &clock() const { return *clock_; }
    NewsTicker &news_ticker() const { return *news_ticker_; }
    QuakeMonitor &quake_monitor() const { return *quake_monitor_; }
    NowPlayingPanel &now_playing() const { return *now_playing_; }
    PointerHider &pointer_hider() const { return *pointer_hider_; }

    // State, in the order the constructor sets it; the shared ones are the
    // handles the controllers and their workers receive.
    bool is_fullscreen = false;
    std::shared_ptr<SettingsRecord> config;
    QString RSS_URL;
    std::shared_ptr<NewsData> news_data;
    int current_news_index = 0;
    // Owned by the earthquake worker; there is at most one at a time. Undefined
    // stands for "nothing": no report evaluated yet, or a report without an id.
    std::shared_ptr<QJsonValue> last_eq_id;
    QStringList prefectures;

    // Widgets, created by setup_ui.
    QFrame *clock_frame = nullptr;
    QPushButton *settings_btn = nullptr;
    QPushButton *fullscreen_btn = nullptr;
    QLabel *date_label = nullptr;
    GlyphCacheLabel *time_label = nullptr;
    QFrame *music_frame = nullptr;
    QLabel *album_art_label = nullptr;
    FittedLabel *song_label = nullptr;
    QFrame *btn_frame = nullptr;
    std::array<QPushButton *, 3> music_btns{};
    QFrame *news_frame = nullptr;
    FittedLabel *news_title_label = nullptr;
    FittedLabel *news_summary_label = nullptr;
    QLabel *source_label = nullptr;
    // Shown while the earthquake service cannot be reached.
    QLabel *quake_status_label = nullptr;

Q_SIGNALS:
    // The user closed the window; the program ends.
    void window_closed();

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void make_controllers();
    // Sizes every widget for the window's state: the design's own windowed,
    // scaled to the screen in full screen.
    void fit_to_screen();

    Backends backends_;
    DesignScale design_;
    QRect windowed_geometry_;  // where the window was before it went full screen
    std::shared_ptr<Scheduler> scheduler_;
    std::unique_ptr<AlarmController> alarm_;
    std::unique_ptr<ClockController> clock_;
    std::unique_ptr<NewsTicker> news_ticker_;
    std::unique_ptr<QuakeMonitor> quake_monitor_;
    std::unique_ptr<NowPlayingPanel> now_playing_;
    std::unique_ptr<PointerHider> pointer_hider_;
    std::unique_ptr<SettingsKeeper> settings_keeper_;
};
