/*
 * Formats dates and times for the clock, counting years from 2019 onwards in the Reiwa era.
 */
#include "clock/era_date.h"

#include <array>

QString era_year_text(int year)
{
    if (year == 2019)
        return QStringLiteral("令和元");
    if (year > 2019)
        return QStringLiteral("令和") + QString::number(year - 2018);
    return QString::number(year);
}

QString era_date_text(const QDate &date)
{
    // QDate numbers weekdays from Monday = 1 to Sunday = 7.
    static const std::array<QString, 7> weekdays = {
        QStringLiteral("月"), QStringLiteral("火"), QStringLiteral("水"), QStringLiteral("木"),
        QStringLiteral("金"), QStringLiteral("土"), QStringLiteral("日"),
    };
    return era_year_text(date.year()) + QStringLiteral("年 ") + QString::number(date.month()) +
           QStringLiteral("月") + QString::number(date.day()) + QStringLiteral("日 (") +
           weekdays[date.dayOfWeek() - 1] + QStringLiteral(")");
}

QString clock_time_text(const QTime &time)
{
    return time.toString(QStringLiteral("HH:mm:ss"));
}
