#pragma once

#include "platform/autostart.h"

#include <QString>

// An entry in the user's autostart folder ($XDG_CONFIG_HOME/autostart,
// ~/.config/autostart by default), which freedesktop.org desktops (GNOME,
// KDE Plasma, Xfce, ...) start at login. The entry's file name is the
// program's desktop file id, so that desktops pair it with the menu entry.
class XdgAutostart final : public Autostart {
public:
    XdgAutostart(QString autostart_folder, QString executable);

    bool set_enabled(bool on) override;

    QString entry_file() const;

private:
    QString folder_;
    QString executable_;
};

// The Exec value that runs `program` with no arguments: quoted and escaped as
// freedesktop.org desktop entries require when the path holds a reserved
// character, then escaped as a string value.
QString desktop_exec_value(const QString &program);
