/*
 * Checks the program's region lookup tables against tab-separated source tables and recorded push
 * messages. tsv_rows reads a source table from the test data, and the first two tests compare the
 * compiled early warning and tsunami tables with it row by row. every_prefecture_is_covered checks
 * that every prefecture has an early warning region and that only the k_landlocked prefectures
 * lack a tsunami region. The last test sends every area of the recorded messages through both
 * lookups. Each test reads only its own data, so the tests can run in any order.
 */
#include "common/settings_record.h"
#include "quake/region_tables.h"
#include "support/test_data.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTest>

namespace {

// The rows of a tab-separated table under tests/data, header first.
QList<QStringList> tsv_rows(const QString &name)
{
    // Splitting with SkipEmptyParts means a trailing newline or a blank line yields no row; cells
    // are kept exactly as written, with no trimming.
    QList<QStringList> rows;
    const QString text = QString::fromUtf8(test_data(QStringLiteral("quake-push/") + name));
    for (const QString &line : text.split(u'\n', Qt::SkipEmptyParts))
        rows << line.split(u'\t');
    return rows;
}

// The prefectures every_prefecture_is_covered requires to be absent from every tsunami region;
// their count also sets the expected number of coastal prefectures, 47 - 8 = 39.
const QStringList k_landlocked = {
    QStringLiteral("栃木県"), QStringLiteral("群馬県"), QStringLiteral("埼玉県"), QStringLiteral("山梨県"),
    QStringLiteral("長野県"), QStringLiteral("岐阜県"), QStringLiteral("滋賀県"), QStringLiteral("奈良県")};

}  // namespace

class TestRegionTables : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void early_warning_table_matches_its_source();
    void tsunami_table_matches_its_source();
    void every_prefecture_is_covered();
    void every_region_in_real_messages_resolves();
};

void TestRegionTables::early_warning_table_matches_its_source()
{
    const QList<QStringList> rows = tsv_rows(QStringLiteral("eew-forecast-areas.tsv"));
    // Checking the header guards against a column reorder that would make the lookups below
    // compare the wrong cells; only the first two columns are fixed, so extra columns are allowed.
    QCOMPARE(rows.first().mid(0, 2), (QStringList{"pref", "prefecture"}));
    QCOMPARE(qsizetype(early_warning_regions().size()), rows.size() - 1);
    QSet<QString> names;
    for (const QStringList &row : rows.mid(1)) {
        // Each key in column 0 must map to the prefecture in column 1; keys are collected so that
        // duplicates show up in the count below.
        QCOMPARE(early_warning_prefecture(row[0]), row[1]);
        names << row[0];
    }
    // The table has 56 distinct keys; a key repeated in the source would lower this count.
    QCOMPARE(names.size(), 56);
    // A prefecture name is not itself a key, and unknown or empty keys map to an empty string
    // rather than failing.
    QCOMPARE(early_warning_prefecture(u"東京都"), QString());
    QCOMPARE(early_warning_prefecture(u""), QString());
}

void TestRegionTables::tsunami_table_matches_its_source()
{
    const QList<QStringList> rows = tsv_rows(QStringLiteral("tsunami-regions.tsv"));
    QCOMPARE(rows.first().mid(0, 3), (QStringList{"jma_code", "name", "prefectures"}));
    QCOMPARE(qsizetype(tsunami_regions().size()), rows.size() - 1);
    QCOMPARE(tsunami_regions().size(), std::size_t(66));
    // Row i is paired with table entry i - 1, skipping the header, so tsunami_regions() must keep
    // the source file's order.
    for (qsizetype i = 1; i < rows.size(); ++i) {
        const QStringList &row = rows[i];
        const TsunamiRegion &region = tsunami_regions()[std::size_t(i - 1)];
        QCOMPARE(region.jma_code, row[0].toInt());
        QCOMPARE(region.name.toString(), row[1]);
        // The prefectures cell is '|'-separated and is compared as an ordered list, so the order
        // inside the table matters too.
        QStringList expected = row[2].split(u'|');
        // The source doubts whether Kagoshima's Yatsushiro Sea shore is forecast
        // here; the program alerts Kagoshima too rather than miss it.
        if (row[1] == QStringLiteral("有明・八代海"))
            expected << QStringLiteral("鹿児島県");
        QCOMPARE(tsunami_region_prefectures(row[1]), expected);
    }
    // A single-prefecture region yields a one-element list, and a name that is not a region yields
    // an empty list.
    QCOMPARE(tsunami_region_prefectures(u"奄美諸島・トカラ列島"), QStringList{"鹿児島県"});
    QCOMPARE(tsunami_region_prefectures(u"関東地方"), QStringList());
}

void TestRegionTables::every_prefecture_is_covered()
{
    const QStringList prefectures = prefecture_names();
    QCOMPARE(prefectures.size(), 47);
    QSet<QString> with_early_warning;
    for (const EarlyWarningRegion &r : early_warning_regions()) {
        // The failure message names the region key, so a misspelt prefecture points back to its
        // row.
        QVERIFY2(prefectures.contains(r.prefecture.toString()), qPrintable(r.pref.toString()));
        with_early_warning << r.prefecture.toString();
    }
    // With every name already checked against the 47, a set of size 47 proves that each prefecture
    // has at least one early warning region.
    QCOMPARE(with_early_warning.size(), 47);

    QSet<QString> with_coast;
    for (const TsunamiRegion &r : tsunami_regions())
        for (QStringView p : r.prefectures) {
            QVERIFY2(prefectures.contains(p.toString()), qPrintable(r.name.toString()));
            with_coast << p.toString();
        }
    // Together with the loop below, this pins the coastal set to exactly the prefectures outside
    // k_landlocked.
    QCOMPARE(with_coast.size(), 47 - k_landlocked.size());
    for (const QString &p : k_landlocked)
        QVERIFY2(!with_coast.contains(p), qPrintable(p));
}

void TestRegionTables::every_region_in_real_messages_resolves()
{
    // LUMAROO_TEST_DATA is pasted in at compile time; the glob selects files beginning 552 or 556.
    const QDir dir(QStringLiteral(LUMAROO_TEST_DATA "/quake-push"));
    int prefs = 0;
    int names = 0;
    for (const QString &file : dir.entryList({QStringLiteral("55[26]-*.json")})) {
        const QJsonObject message =
            QJsonDocument::fromJson(test_data(QStringLiteral("quake-push/") + file)).object();
        for (const QJsonValue &a : message.value(QLatin1String("areas")).toArray()) {
            const QJsonObject area = a.toObject();
            // 556 files are read as early warning areas keyed by pref, and all other files as
            // tsunami areas keyed by name.
            if (file.startsWith(QLatin1String("556"))) {
                const QString pref = area.value(QLatin1String("pref")).toString();
                QVERIFY2(!early_warning_prefecture(pref).isEmpty(), qPrintable(file + u' ' + pref));
                ++prefs;
            } else {
                const QString name = area.value(QLatin1String("name")).toString();
                QVERIFY2(!tsunami_region_prefectures(name).isEmpty(), qPrintable(file + u' ' + name));
                ++names;
            }
        }
    }
    // The minimum counts keep the test from passing with nothing checked if the directory is
    // missing or the glob matches too little.
    QVERIFY(prefs >= 20);
    QVERIFY(names >= 100);
}

// Creates a QCoreApplication without a GUI before running the slots.
QTEST_GUILESS_MAIN(TestRegionTables)
#include "test_region_tables.moc"
