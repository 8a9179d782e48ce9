#pragma once

#include <QDate>
#include <QString>
#include <QTime>

// "令和7" for 2025, "令和元" for the whole of 2019, the plain year before 2019.
QString era_year_text(int year);

// "令和7年 3月7日 (金)": era year, one space after 年, no leading zeros.
QString era_date_text(const QDate &date);

// "07:05:09", 24-hour.
QString clock_time_text(const QTime &time);
