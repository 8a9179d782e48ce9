/*
 * Checks how QuakeIdentity judges a new report summary against the reports already taken as one
 * quake, giving SameMinute, NextMinute or None. Each row starts an identity from its first known
 * report. Every further known report must fit before it is added. The row's report is then judged,
 * and the identity's time must still be the first report's quake time. Summaries are made by
 * summarize_report with 鹿児島県 as the home prefecture, from fixture messages altered by `changed` as
 * each row's "#name=value" parts describe.
 */
#include "quake/quake_identity.h"
#include "support/quake_messages.h"

#include <QTest>

// Which quake a report is about, from the real sandbox trio (a prompt report
// at 00:01, its epicentre and detailed reports at 00:02) changed as each row
// needs: quakes of one minute, a minute apart, and reports that do not agree.

using namespace messages;

namespace {

const QString k_prompt = QStringLiteral("551-01-ws-sandbox-scaleprompt.json");
const QString k_destination = QStringLiteral("551-02-ws-sandbox-destination.json");
const QString k_detail = QStringLiteral("551-03-ws-sandbox-detailscale.json");

// A recipe that yields no summary stops the whole run through qFatal instead of failing one row,
// since every later check would rest on it.
ReportSummary summary_of(const QString &recipe)
{
    const std::optional<ReportSummary> s = summarize_report(changed(recipe), QStringLiteral("鹿児島県"));
    if (!s)
        qFatal("not a report: %s", qPrintable(recipe));
    return *s;
}

}  // namespace

class TestQuakeIdentity : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void fit_data();
    void fit();
};

void TestQuakeIdentity::fit_data()
{
    QTest::addColumn<QStringList>("known");  // the quake's reports so far
    QTest::addColumn<QString>("report");
    QTest::addColumn<int>("fit");
    // The enum values go through the table as plain ints, so the QFETCH and QCOMPARE below need no
    // metatype for QuakeFit.
    const int none = int(QuakeFit::None);
    const int next = int(QuakeFit::NextMinute);
    const int same = int(QuakeFit::SameMinute);

    // Prompt at 00:01 and epicentre report at 00:02 differ by one minute, so the fit is
    // NextMinute.
    QTest::newRow("real trio: the epicentre report a minute after the prompt")
        << QStringList{k_prompt} << k_destination << next;
    // Once the 00:02 epicentre report is part of the quake, the 00:02 detailed report shares a
    // minute with it and fits as SameMinute.
    QTest::newRow("real trio: the detailed report after both")
        << QStringList{k_prompt, k_destination} << k_detail << same;
    QTest::newRow("real trio: the detailed report straight after the prompt")
        << QStringList{k_prompt} << k_detail << next;
    QTest::newRow("real trio: the prompt arriving last")
        << QStringList{k_destination, k_detail} << k_prompt << next;
    QTest::newRow("two prompts of one minute")
        << QStringList{k_prompt} << k_prompt + "#issued=2023/09/11 00:04:00" << same;
    // Unlike the row above, which changes only the issue time, this one moves the quake time. Two
    // prompts a minute apart are two quakes, even though a report of another kind a minute away
    // would fit.
    QTest::newRow("two prompts a minute apart")
        << QStringList{k_prompt} << k_prompt + "#time=2023/09/11 00:02:00" << none;
    QTest::newRow("an epicentre report two minutes after the prompt")
        << QStringList{k_prompt} << k_destination + "#time=2023/09/11 00:03:00" << none;
    // NextMinute works in both directions: 00:00 against 00:01 is also one minute apart.
    QTest::newRow("an epicentre report the minute before the prompt")
        << QStringList{k_prompt} << k_destination + "#time=2023/09/11 00:00:00" << next;
    QTest::newRow("across midnight") << QStringList{k_prompt + "#time=2023/09/10 23:59:00"}
                                     << k_destination + "#time=2023/09/11 00:00:00" << next;
    QTest::newRow("a detailed report weaker than the prompt")
        << QStringList{k_prompt + "#scale=50"} << k_detail << none;
    QTest::newRow("a detailed report missing the prompt's prefecture")
        << QStringList{k_prompt + "#pref=沖縄県"} << k_detail << none;
    // With the prompt moved to 00:02, the weaker detailed report shares its minute and fits. Only
    // the next-minute row above is refused for being weaker.
    QTest::newRow("a weaker detailed report of the prompt's own minute")
        << QStringList{k_prompt + "#time=2023/09/11 00:02:00#scale=50"} << k_detail << same;
    QTest::newRow("the same epicentre a minute later: an aftershock")
        << QStringList{k_destination} << k_detail + "#time=2023/09/11 00:03:00" << none;
    QTest::newRow("the same minute, the epicentre renamed nearby")
        << QStringList{k_destination + "#epicentre=石川県能登地方#at=37.5,137.2"}
        << k_detail + "#epicentre=能登半島沖#at=37.2,136.7" << same;
    QTest::newRow("the same minute, another epicentre far away")
        << QStringList{k_destination + "#epicentre=石川県能登地方#at=37.5,137.2"}
        << k_detail + "#epicentre=千葉県北西部#at=35.6,140.1" << none;
    // A latitude and longitude of -200 mark the position as unknown. A renamed epicentre of the
    // same minute then still fits, while a known far position, as in the row above, does not.
    QTest::newRow("the same minute, renamed, where unknown")
        << QStringList{k_destination + "#epicentre=石川県能登地方#at=-200,-200"}
        << k_detail + "#epicentre=能登半島沖" << same;
    QTest::newRow("a prompt after an epicentre report that disagrees")
        << QStringList{k_detail} << k_prompt + "#scale=60" << none;
    QTest::newRow("a prompt of another minute than the quake's prompt")
        << QStringList{k_prompt, k_destination} << k_prompt + "#time=2023/09/11 00:02:00" << none;
}

void TestQuakeIdentity::fit()
{
    QFETCH(QStringList, known);
    QFETCH(QString, report);
    QFETCH(int, fit);
    QuakeIdentity quake(summary_of(known.first()));
    // Each known report is checked before it is added, so a row cannot build an identity that
    // fit() itself would have refused.
    for (const QString &more : known.mid(1)) {
        const ReportSummary s = summary_of(more);
        QVERIFY2(quake.fit(s) != QuakeFit::None, qPrintable(more));
        quake.add(s);
    }
    QCOMPARE(int(quake.fit(summary_of(report))), fit);
    // Its own time and epicentre are what the first report gave.
    QCOMPARE(quake.time(), summary_of(known.first()).quake_time);
}

QTEST_GUILESS_MAIN(TestQuakeIdentity)
#include "test_quake_identity.moc"
