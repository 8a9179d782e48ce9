#pragma once

#include "common/settings_record.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

// Starting at login, as the settings dialog shows it: the choice in force when
// the dialog opens, and how a new one is made (false when the system refused
// it; the switch then goes back). Without `set` the switch is shown off and
// cannot be used.
struct StartAtLoginChoice {
    bool on = false;
    std::function<bool(bool on)> set;
};

// The settings window: appearance, starting at login, and the earthquake alert
// settings that the earthquake worker reads; at its foot the credit line of
// the map data, the version and the licence, and the way to "About Lumaroo". Every choice is stored at once;
// showing the current values stores nothing. Modeless and on top; each one
// deletes itself on close, and all of them close with the main window, their
// parent.
class SettingsDialog : public QWidget {
    Q_OBJECT
public:
    // Raises a drill alert for a prefecture and a minimum intensity (1 to 4).
    using TestAlert = std::function<void(const QString &area, int level)>;

    // `test_alert` is called only when the user presses "テスト通知", with the
    // prefecture and the level this dialog shows.
    SettingsDialog(std::shared_ptr<SettingsRecord> config, const QStringList &prefectures,
                   QWidget *main_window, TestAlert test_alert = {}, StartAtLoginChoice start_at_login = {});

Q_SIGNALS:
    // The user changed an alert setting (the record holds it already).
    void settings_changed();

private:
    void restyle();

    std::shared_ptr<SettingsRecord> config_;
    QPointer<QWidget> about_;  // the About window, while it is open
};
