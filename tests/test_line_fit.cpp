/*
 * Data-driven test of fit_to_lines. fit_to_lines_data gives each row's text, line limit, expected
 * line count and whether the result ends in "…", and fit_to_lines runs that row at a 26-pixel font
 * and a 1200-pixel wrap length.
 */
#include "widgets/line_fit.h"

#include <QFontMetrics>
#include <QTest>

// Outside text broken into the lines a label shows: never wider than the wrap
// length, at most so many lines, the last cut with "…".

class TestLineFit : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void fit_to_lines_data();
    void fit_to_lines();
};

void TestLineFit::fit_to_lines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("max_lines");
    QTest::addColumn<int>("lines");
    QTest::addColumn<bool>("elided");

    const QString headline = QStringLiteral("気象庁 “線状降水帯”予測情報の運用を見直しへ");
    QTest::newRow("short text unchanged") << headline << 2 << 1 << false;
    QTest::newRow("300 Japanese characters, two lines") << QString(300, QChar(u'報')) << 2 << 2 << true;
    QTest::newRow("300 Japanese characters, three lines") << headline.repeated(12) << 3 << 3 << true;
    QTest::newRow("two lines that fit") << QString(70, QChar(u'報')) << 2 << 2 << false;
    QTest::newRow("one unbreakable word") << QString(400, QChar(u'x')) << 2 << 2 << true;
    // "ab " repeated 400,000 times is 1,200,000 characters.
    QTest::newRow("a megabyte of text") << QStringLiteral("ab ").repeated(400'000) << 3 << 3 << true;
}

void TestLineFit::fit_to_lines()
{
    QFETCH(QString, text);
    QFETCH(int, max_lines);
    QFETCH(bool, elided);

    QFont font(QStringLiteral("Noto Sans CJK JP"));
    font.setPixelSize(26);
    const int width = 1200;
    const QString fitted = ::fit_to_lines(text, font, width, max_lines);
    const QStringList lines = fitted.split(u'\n');
    QTEST(int(lines.size()), "lines");
    QCOMPARE(fitted.endsWith(u'…'), elided);
    // Unelided text must keep every character: one line equals the input, and several lines joined
    // without separators give it back, so breaking only adds newlines.
    if (!elided && lines.size() == 1)
        QCOMPARE(fitted, text);
    if (!elided)
        QCOMPARE(lines.join(QString()), text);
    // Every line, the elided last one included, is measured in the same font against the wrap
    // length.
    for (const QString &line : lines)
        QVERIFY2(QFontMetrics(font).horizontalAdvance(line) <= width, qPrintable(line));
}

QTEST_MAIN(TestLineFit)
#include "test_line_fit.moc"
