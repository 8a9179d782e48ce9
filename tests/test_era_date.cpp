/*
 * Checks the date and clock texts: era_date_text writes an era year, month, day and weekday, and
 * clock_time_text writes a 24-hour time.
 */
#include "clock/era_date.h"

#include <QTest>

class TestEraDate : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void date_text_data();
    void date_text();
    void time_text_data();
    void time_text();
};

void TestEraDate::date_text_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("expected");
    QTest::newRow("friday in 2025") << QDate(2025, 3, 7) << QStringLiteral("令和7年 3月7日 (金)");
    QTest::newRow("sunday") << QDate(2025, 3, 9) << QStringLiteral("令和7年 3月9日 (日)");
    QTest::newRow("monday") << QDate(2025, 3, 10) << QStringLiteral("令和7年 3月10日 (月)");
    QTest::newRow("single-digit month and day") << QDate(2024, 1, 5) << QStringLiteral("令和6年 1月5日 (金)");
    // Years before the era are written as plain western years.
    QTest::newRow("last day before reiwa years")
        << QDate(2018, 12, 31) << QStringLiteral("2018年 12月31日 (月)");
    // The whole calendar year counts as the era's first year, written 元, even before the era's
    // first month. The era year is the western year minus 2018, so the leap-day row gives 10.
    QTest::newRow("1 january 2019 is already gannen")
        << QDate(2019, 1, 1) << QStringLiteral("令和元年 1月1日 (火)");
    QTest::newRow("1 may 2019") << QDate(2019, 5, 1) << QStringLiteral("令和元年 5月1日 (水)");
    QTest::newRow("end of 2019") << QDate(2019, 12, 31) << QStringLiteral("令和元年 12月31日 (火)");
    QTest::newRow("2020 is reiwa 2") << QDate(2020, 1, 1) << QStringLiteral("令和2年 1月1日 (水)");
    QTest::newRow("leap day") << QDate(2028, 2, 29) << QStringLiteral("令和10年 2月29日 (火)");
    QTest::newRow("early year") << QDate(1999, 10, 23) << QStringLiteral("1999年 10月23日 (土)");
}

void TestEraDate::date_text()
{
    QFETCH(QDate, date);
    QFETCH(QString, expected);
    QCOMPARE(era_date_text(date), expected);
}

void TestEraDate::time_text_data()
{
    QTest::addColumn<QTime>("time");
    QTest::addColumn<QString>("expected");
    // Each field is padded to two digits.
    QTest::newRow("leading zeros") << QTime(7, 5, 9) << QStringLiteral("07:05:09");
    QTest::newRow("midnight") << QTime(0, 0, 0) << QStringLiteral("00:00:00");
    QTest::newRow("24-hour evening") << QTime(23, 59, 59) << QStringLiteral("23:59:59");
}

void TestEraDate::time_text()
{
    QFETCH(QTime, time);
    QFETCH(QString, expected);
    QCOMPARE(clock_time_text(time), expected);
}

// Only text functions run, so no application object is created.
QTEST_APPLESS_MAIN(TestEraDate)
#include "test_era_date.moc"
