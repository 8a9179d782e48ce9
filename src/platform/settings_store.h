#pragma once

#include "common/saved_settings.h"

#include <QString>

#include <memory>

class QSettings;

// The settings kept between runs, through QSettings in the platform's usual
// place: $XDG_CONFIG_HOME/Lumaroo/Lumaroo.conf (~/.config by default) on
// Linux, HKEY_CURRENT_USER\Software\Lumaroo\Lumaroo on Windows. Each load and
// save opens the store afresh, so a file edited by hand while the program runs
// is read as it is then. UI thread only.
class SettingsStore {
public:
    // The user's own settings.
    SettingsStore();
    // An INI file at `ini_file`, in the same format as the Linux one.
    explicit SettingsStore(QString ini_file);

    // Never fails: what is missing, unreadable or not valid gives the defaults.
    SavedSettings load() const;
    // False when the settings could not be written (a read-only folder, a full
    // disk); the program then runs on with them unsaved.
    bool save(const SavedSettings &settings) const;

    // The file or registry key the settings live in, for people and tests.
    QString location() const;

private:
    std::unique_ptr<QSettings> open() const;

    QString ini_file_;  // empty: the user's own settings
};
