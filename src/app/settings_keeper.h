#pragma once

#include "common/saved_settings.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class Autostart;
class QScreen;
class QWidget;
class QWindow;
class SettingsRecord;
class SettingsStore;

// Keeps the user's choices from one run to the next: at start it brings back
// what the store holds, and afterwards it writes the settings whenever one of
// them changes (the alert settings, the appearance, full screen and its screen,
// starting at login). A store that cannot be written leaves the program running
// with its settings unsaved; the next change tries again. UI thread only.
class SettingsKeeper : public QObject {
    Q_OBJECT
public:
    struct Setup {
        std::shared_ptr<SettingsStore> store;  // null: nothing is kept
        std::shared_ptr<Autostart> autostart;  // null: no starting at login
        std::shared_ptr<SettingsRecord> config;
        QWidget *window = nullptr;
        std::function<bool()> is_fullscreen;
        std::function<void(bool)> set_fullscreen;
    };
    explicit SettingsKeeper(Setup setup);

    // Applies what the store holds, before the window is shown: the alert
    // settings, the appearance, and full screen on the screen it was on (on the
    // window's own screen while that one is missing). A login entry that is on
    // is written again, so that it names the program where it now lies.
    void restore();

    // Writes the settings if they differ from what the store was last given.
    void save();
    // After each switch into or out of full screen.
    void fullscreen_changed();

    bool start_at_login() const { return start_at_login_; }
    bool can_start_at_login() const { return autostart_ != nullptr; }
    // Adds or removes the login entry and keeps the choice; false, with the
    // choice as it was, when the system refused.
    bool set_start_at_login(bool on);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    SavedSettings current() const;
    void screen_changed(QScreen *screen);

    std::shared_ptr<SettingsStore> store_;
    std::shared_ptr<Autostart> autostart_;
    std::shared_ptr<SettingsRecord> config_;
    QWidget *window_;
    std::function<bool()> is_fullscreen_;
    std::function<void(bool)> set_fullscreen_;

    SavedSettings written_;  // what the store holds, as far as we know
    bool start_at_login_ = false;
    QString screen_;  // where full screen was last chosen
    bool restoring_ = false;
    QPointer<QWindow> watched_window_;
};
