#include "platform/freedesktop/autostart_xdg.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>

XdgAutostart::XdgAutostart(QString autostart_folder, QString executable)
    : folder_(std::move(autostart_folder)), executable_(std::move(executable))
{}

QString XdgAutostart::entry_file() const
{
    return folder_ + QStringLiteral("/" LUMAROO_APP_ID ".desktop");
}

bool XdgAutostart::set_enabled(bool on)
{
    const QString file = entry_file();
    if (!on)
        return !QFile::exists(file) || QFile::remove(file);

    const QString entry = QStringLiteral("[Desktop Entry]\n"
                                         "Type=Application\n"
                                         "Name=Lumaroo\n"
                                         "Comment=Clock, news and earthquake alerts for a wall display\n"
                                         "Exec=%1\n"
                                         "Icon=" LUMAROO_APP_ID "\n"
                                         "Terminal=false\n"
                                         "X-GNOME-Autostart-enabled=true\n")
                              .arg(desktop_exec_value(executable_));
    // Written whole or not at all: a half-written entry could start nothing,
    // or something else.
    QSaveFile out(file);
    if (!QDir().mkpath(folder_) || !out.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = entry.toUtf8();
    return out.write(bytes) == bytes.size() && out.commit();
}

QString desktop_exec_value(const QString &program)
{
    // Characters that make an argument need quotes; of these, the double
    // quote, backtick, dollar and backslash are escaped inside the quotes.
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    QString argument = program;
    if (std::any_of(program.cbegin(), program.cend(), [](QChar c) { return reserved.contains(c); })) {
        argument.clear();
        for (const QChar c : program) {
            if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
                argument += u'\\';
            argument += c;
        }
        argument = u'"' + argument + u'"';
    }
    // A literal % is written twice, or it would start a field code.
    argument.replace(u'%', QStringLiteral("%%"));
    // The string escapes come last: each backslash doubled, control characters
    // as \n, \t, \r.
    QString value;
    for (const QChar c : argument) {
        if (c == u'\\')
            value += QStringLiteral("\\\\");
        else if (c == u'\n')
            value += QStringLiteral("\\n");
        else if (c == u'\t')
            value += QStringLiteral("\\t");
        else if (c == u'\r')
            value += QStringLiteral("\\r");
        else
            value += c;
    }
    return value;
}

std::shared_ptr<Autostart> make_platform_autostart()
{
    // Without a home folder there is no autostart folder either.
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (config.isEmpty())
        return nullptr;
    return std::make_shared<XdgAutostart>(config + QStringLiteral("/autostart"),
                                          QCoreApplication::applicationFilePath());
}
