#pragma once

#include "app/backends.h"
#include "app/scheduler.h"
#include "app/settings_record.h"
#include "platform/glyph_cache_label.h"

#include <QImage>
#include <QJsonValue>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <array>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

class QFrame;
class QLabel;
class QPushButton;
class ArtworkCache;
struct NowPlaying;

using NewsItem = std::pair<QString, QString>;  // (title, summary)
using NewsList = std::vector<NewsItem>;

// The headline list, replaced whole by the news worker while the UI thread reads
// it: a reader sees the old list or the new one, never a mixture.
class NewsData {
public:
    std::shared_ptr<const NewsList> load() const
    {
        std::lock_guard lock(mutex_);
        return list_;
    }
    void store(NewsList list)
    {
        auto fresh = std::make_shared<const NewsList>(std::move(list));
        std::lock_guard lock(mutex_);
        list_ = std::move(fresh);
    }

private:
    mutable std::mutex mutex_;
    std::shared_ptr<const NewsList> list_ = std::make_shared<const NewsList>();
};

// The main window: owns every widget, the settings record and the state of every
// activity. Workers never see this object; they get values and shared handles.
class DashboardApp : public QWidget {
    Q_OBJECT
public:
    explicit DashboardApp(Backends backends = default_backends(), QWidget *parent = nullptr);
    ~DashboardApp() override;

    // Runs `action` once on the UI thread after `ms`; any thread; dropped once
    // the window has closed.
    void after(int ms, Scheduler::Action action) { scheduler_->after(ms, std::move(action)); }
    std::shared_ptr<Scheduler> scheduler() const { return scheduler_; }

    void setup_ui();
    void toggle_fullscreen(std::optional<bool> force = std::nullopt);
    void update_clock();

    void refresh_music_ui(const std::optional<QString> &title, const std::optional<QImage> &img);
    void update_button_colors(const QString &color);
    void update_music_info();
    void control_music(const QString &action);
    // The media worker's hand-over: refresh_music_ui with the thumbnail already
    // decoded, averaged and resampled on the worker.
    void show_now_playing(const NowPlaying &result);

    void fetch_rss();
    void rotate_news();

    void check_earthquake();
    void show_emergency_full(const std::optional<QString> &place, const QString &max_i);
    void show_emergency_popup(const std::optional<QString> &place, const QString &max_i);
    static QString format_intensity(const QString &raw);

    void open_settings();

    // State, in the order the constructor sets it.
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
    QLabel *song_label = nullptr;
    QFrame *btn_frame = nullptr;
    std::array<QPushButton *, 3> music_btns{};
    QFrame *news_frame = nullptr;
    QLabel *news_title_label = nullptr;
    QLabel *news_summary_label = nullptr;
    QLabel *source_label = nullptr;

Q_SIGNALS:
    // The user closed the window; the program ends.
    void window_closed();

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place_corner_buttons();
    bool show_music_title(const std::optional<QString> &title);
    void show_album_art(const QImage &art);
    std::shared_ptr<ArtworkCache> artwork_cache_;  // the media worker chain's own

    Backends backends_;
    std::shared_ptr<Scheduler> scheduler_;
    // The alert on screen, full-screen or pop-up: a newer alert replaces it.
    QPointer<QWidget> alert_window_;
};
