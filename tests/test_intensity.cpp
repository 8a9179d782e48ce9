/*
 * Checks, row by row, how Intensity::from_scale turns a scale code into a tenfold value, a rank, a
 * label and a fill colour, including codes it does not know. In rows for a step, rank is tenfold
 * plus one; for example, 45 gives tenfold 50 and rank 51. Any colours present must have black or
 * white text, and a known intensity must come back equal through from_code of its own code().
 */
#include "quake/intensity.h"

#include <QTest>

// One intensity from the service's scale code to what the program makes of
// it: its place in the order, its label and its colour.

class TestIntensity : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void from_every_scale_code_data();
    void from_every_scale_code();
};

void TestIntensity::from_every_scale_code_data()
{
    QTest::addColumn<double>("code");
    QTest::addColumn<double>("tenfold");  // what a threshold compares
    QTest::addColumn<int>("rank");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("fill");  // "" for no colour of its own
    QTest::newRow("-1: unknown") << -1.0 << 0.0 << 0 << "不明"
                                 << "";
    QTest::newRow("0") << 0.0 << 0.0 << 1 << "0"
                       << "";
    QTest::newRow("10: 1") << 10.0 << 10.0 << 11 << "1"
                           << "#f2f2ff";
    QTest::newRow("20: 2") << 20.0 << 20.0 << 21 << "2"
                           << "#00aaff";
    QTest::newRow("30: 3") << 30.0 << 30.0 << 31 << "3"
                           << "#0041ff";
    QTest::newRow("40: 4") << 40.0 << 40.0 << 41 << "4"
                           << "#fae696";
    QTest::newRow("45: 5弱") << 45.0 << 50.0 << 51 << "5弱"
                             << "#ffe600";
    // Code 46 gives exactly what 45 gives, so these accessors cannot tell the two apart.
    QTest::newRow("46: 5弱 or more, estimated, as 5弱") << 46.0 << 50.0 << 51 << "5弱"
                                                        << "#ffe600";
    QTest::newRow("50: 5強") << 50.0 << 55.0 << 56 << "5強"
                             << "#ff9900";
    QTest::newRow("55: 6弱") << 55.0 << 60.0 << 61 << "6弱"
                             << "#ff2800";
    QTest::newRow("60: 6強") << 60.0 << 65.0 << 66 << "6強"
                             << "#a50021";
    QTest::newRow("70: 7") << 70.0 << 70.0 << 71 << "7"
                           << "#b40068";
    // Code 99 has a rank of its own, 99, which is above every step's rank, yet it has tenfold 0
    // and no colours, like the unknown rows.
    QTest::newRow("99: or more, above every bound") << 99.0 << 0.0 << 99 << "程度以上"
                                                    << "";
    // Codes that fall between steps, such as 35 or 45.5, give the same result as -1.
    QTest::newRow("35: no such code") << 35.0 << 0.0 << 0 << "不明"
                                      << "";
    QTest::newRow("45.5: no such code") << 45.5 << 0.0 << 0 << "不明"
                                        << "";
}

void TestIntensity::from_every_scale_code()
{
    QFETCH(double, code);
    QFETCH(double, tenfold);
    QFETCH(int, rank);
    QFETCH(QString, label);
    QFETCH(QString, fill);
    const Intensity i = Intensity::from_scale(code);
    QCOMPARE(i.tenfold(), tenfold);
    QCOMPARE(i.rank(), rank);
    QCOMPARE(i.label(), label);
    // A null colours() is compared as an empty QString, so an empty fill column means the
    // intensity has no colours at all.
    QCOMPARE(i.colours() ? i.colours()->fill.name() : QString(), fill);
    if (i.colours())
        QVERIFY(i.colours()->text == QColor(Qt::black) || i.colours()->text == QColor(Qt::white));
    // An alert's code says the same again.
    if (i.known())
        QCOMPARE(Intensity::from_code(i.code()), i);
}

QTEST_APPLESS_MAIN(TestIntensity)
#include "test_intensity.moc"
