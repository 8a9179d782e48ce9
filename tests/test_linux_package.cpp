#include "settings/credits.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// The Debian package that cpack makes from this build: what it installs, what
// it depends on, whether the desktop's own validators accept its menu entry
// and AppStream data, whether its manual page reads, and whether lintian,
// Debian's own checker, finds nothing in it that an override does not
// explain.

namespace {

const QString k_id = QStringLiteral(LUMAROO_APP_ID);

struct Run {
    bool ok = false;
    QString output;
};

// Runs a program to its end (at most `seconds`), output and errors together.
Run run(const QString &program, const QStringList &arguments, int seconds = 120,
        const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
{
    const QString path = program.contains(u'/') ? program : QStandardPaths::findExecutable(program);
    if (path.isEmpty())
        return {false, program + QStringLiteral(" not found: ./test.sh installs it")};
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(path, arguments);
    if (!process.waitForFinished(seconds * 1000)) {
        process.kill();
        process.waitForFinished();
        return {false, program + QStringLiteral(" did not finish")};
    }
    const QString output = QString::fromUtf8(process.readAll());
    return {process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0, output};
}

QByteArray read_file(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The stand-alone License paragraph `name` of a machine-readable copyright
// file, as plain text: the first line after "License: name" on, each line
// without its leading space, " ." as an empty line.
QString licence_paragraph(const QString &copyright, const QString &name)
{
    // Stand-alone: a paragraph of its own, not the field of a Files paragraph.
    const QStringList lines = copyright.split(u'\n');
    qsizetype start = 0;
    do
        start = lines.indexOf(QStringLiteral("License: ") + name, start + 1);
    while (start > 0 && !lines.at(start - 1).isEmpty());
    if (start < 0)
        return {};
    QStringList text;
    for (qsizetype i = start + 1; i < lines.size() && lines.at(i).startsWith(u' '); ++i)
        text << (lines.at(i) == QLatin1String(" .") ? QString() : lines.at(i).mid(1));
    return text.join(u'\n');
}

}  // namespace

class TestLinuxPackage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void package_name();
    void holds_data();
    void holds();
    void depends_data();
    void depends();
    void validators_data();
    void validators();
    void compressed_data();
    void compressed();
    void copyright_data();
    void copyright();
    void licence_in_full();
    void changelog();
    void manual_page();
    void lintian();
    void overrides_have_reasons();

private:
    std::unique_ptr<QTemporaryDir> work_;
    QString deb_;
    QString root_;                   // the package unpacked
    QHash<QString, QString> modes_;  // path in the package -> "-rwxr-xr-x"
};

void TestLinuxPackage::initTestCase()
{
    work_ = std::make_unique<QTemporaryDir>();
    QVERIFY(work_->isValid());
    // Into a folder of its own, so that runs side by side never meet.
    const Run cpack = run(QStringLiteral(LUMAROO_CPACK),
                          {QStringLiteral("--config"), QStringLiteral(LUMAROO_BUILD_DIR "/CPackConfig.cmake"),
                           QStringLiteral("-G"), QStringLiteral("DEB"), QStringLiteral("-B"), work_->path()},
                          240);
    QVERIFY2(cpack.ok, qPrintable(cpack.output));
    const QStringList debs = QDir(work_->path()).entryList({QStringLiteral("lumaroo_*.deb")}, QDir::Files);
    QCOMPARE(debs.size(), 1);
    deb_ = work_->filePath(debs.first());

    const Run contents = run(QStringLiteral("dpkg-deb"), {QStringLiteral("--contents"), deb_});
    QVERIFY2(contents.ok, qPrintable(contents.output));
    // "-rwxr-xr-x root/root 1031504 2026-12-15 17:01 ./usr/bin/lumaroo"
    static const QRegularExpression line(QStringLiteral(R"(^(\S+)\s+\S+\s+\d+\s+\S+\s+\S+\s+(\S.*)$)"),
                                         QRegularExpression::MultilineOption);
    for (auto it = line.globalMatch(contents.output); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        modes_.insert(m.captured(2), m.captured(1));
    }
    root_ = work_->filePath(QStringLiteral("root"));
    const Run extract = run(QStringLiteral("dpkg-deb"), {QStringLiteral("--extract"), deb_, root_});
    QVERIFY2(extract.ok, qPrintable(extract.output));
}

void TestLinuxPackage::package_name()
{
    const Run name =
        run(QStringLiteral("dpkg-deb"), {QStringLiteral("--field"), deb_, QStringLiteral("Package")});
    QVERIFY2(name.ok, qPrintable(name.output));
    QCOMPARE(name.output.trimmed(), QStringLiteral("lumaroo"));
}

void TestLinuxPackage::holds_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("executable");
    QTest::addColumn<int>("icon_size");  // 0: not an icon
    // `lumaroo` from a shell, as the menu entry's Exec has it.
    QTest::newRow("executable") << "./usr/bin/lumaroo" << true << 0;
    QTest::newRow("menu entry") << "./usr/share/applications/" + k_id + ".desktop" << false << 0;
    QTest::newRow("AppStream data") << "./usr/share/metainfo/" + k_id + ".metainfo.xml" << false << 0;
    QTest::newRow("manual page") << "./usr/share/man/man1/lumaroo.1.gz" << false << 0;
    QTest::newRow("copyright") << "./usr/share/doc/lumaroo/copyright" << false << 0;
    QTest::newRow("changelog") << "./usr/share/doc/lumaroo/changelog.gz" << false << 0;
    QTest::newRow("lintian overrides") << "./usr/share/lintian/overrides/lumaroo" << false << 0;
    for (const int size : {16, 24, 32, 48, 64, 128, 256})
        QTest::addRow("icon %d", size)
            << QStringLiteral("./usr/share/icons/hicolor/%1x%1/apps/%2.png").arg(size).arg(k_id) << false
            << size;
}

void TestLinuxPackage::holds()
{
    QFETCH(QString, path);
    QFETCH(bool, executable);
    QFETCH(int, icon_size);
    QVERIFY2(modes_.contains(path), qPrintable(QStringList(modes_.keys()).join(u'\n')));
    const QString mode = modes_.value(path);
    QVERIFY2(mode.startsWith(u'-'), qPrintable(mode));  // a file, not a link
    QCOMPARE(mode.at(3) == u'x', executable);
    if (icon_size > 0) {
        const QImage icon(root_ + path.mid(1));
        QCOMPARE(icon.size(), QSize(icon_size, icon_size));
        QVERIFY(icon.hasAlphaChannel());
    }
}

void TestLinuxPackage::depends_data()
{
    // What the executable cannot name: fonts, the trust store, the packages
    // of the Qt plugins loaded at run time; and what dpkg-shlibdeps finds in
    // it. Ubuntu 24.04 names the Qt libraries with a "t64" suffix.
    QTest::addColumn<QString>("package");  // a whole package name, as a pattern
    QTest::newRow("Japanese text") << "fonts-noto-cjk";
    QTest::newRow("⛶ ⏮ ⏯ ⏭") << "fonts-noto-core";
    QTest::newRow("⚙ ❐ ♫") << "fonts-dejavu-core";
    QTest::newRow("metric twin of Arial") << "fonts-liberation2";
    QTest::newRow("trust store for HTTPS") << "ca-certificates";
    QTest::newRow("WebP album art") << "qt6-image-formats-plugins";
    QTest::newRow("TLS back-end") << "libqt6network6(t64)?";
    QTest::newRow("X11 platform, JPEG album art") << "libqt6gui6(t64)?";
    QTest::newRow("found in the executable: widgets") << "libqt6widgets6(t64)?";
    QTest::newRow("found in the executable: sound") << "libqt6multimedia6(t64)?";
}

void TestLinuxPackage::depends()
{
    QFETCH(QString, package);
    const Run field =
        run(QStringLiteral("dpkg-deb"), {QStringLiteral("--field"), deb_, QStringLiteral("Depends")});
    QVERIFY2(field.ok, qPrintable(field.output));
    // "a (>= 1), b | c, d": the names alone.
    QStringList names;
    for (const QString &part : field.output.split(QRegularExpression(QStringLiteral("[,|]"))))
        names << part.section(u'(', 0, 0).trimmed();
    const QRegularExpression whole(QRegularExpression::anchoredPattern(package));
    QVERIFY2(names.indexOf(whole) >= 0, qPrintable(field.output));
}

void TestLinuxPackage::validators_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments");  // "ROOT" stands for the unpacked package
    QTest::newRow("menu entry") << "desktop-file-validate"
                                << QStringList{"ROOT/usr/share/applications/" + k_id + ".desktop"};
    QTest::newRow("AppStream data") << "appstreamcli"
                                    << QStringList{"validate", "--no-net",
                                                   "ROOT/usr/share/metainfo/" + k_id + ".metainfo.xml"};
    // The data together with the menu entry and icons it refers to.
    QTest::newRow("installed tree") << "appstreamcli" << QStringList{"validate-tree", "--no-net", "ROOT"};
}

void TestLinuxPackage::validators()
{
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    arguments.replaceInStrings(QStringLiteral("ROOT"), root_);
    const Run check = run(program, arguments);
    QVERIFY2(check.ok, qPrintable(check.output));
    // desktop-file-validate passes with warnings; none are wanted either.
    if (program == QLatin1String("desktop-file-validate"))
        QVERIFY2(check.output.trimmed().isEmpty(), qPrintable(check.output));
}

void TestLinuxPackage::compressed_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("manual page") << "/usr/share/man/man1/lumaroo.1.gz";
    QTest::newRow("changelog") << "/usr/share/doc/lumaroo/changelog.gz";
}

void TestLinuxPackage::compressed()
{
    QFETCH(QString, path);
    // As gzip -9n writes it (RFC 1952): the same bytes from every build, so
    // no file name (flag 0x08) and no time; the best compression (XFL 2).
    const QByteArray gz = read_file(root_ + path);
    QVERIFY(gz.size() > 18);
    QCOMPARE(quint8(gz.at(0)), quint8(0x1f));
    QCOMPARE(quint8(gz.at(1)), quint8(0x8b));
    QCOMPARE(quint8(gz.at(3)) & 0x08, 0);
    QCOMPARE(gz.mid(4, 4), QByteArray(4, '\0'));
    QCOMPARE(quint8(gz.at(8)), quint8(2));
}

void TestLinuxPackage::copyright_data()
{
    // Lines the file must hold, each whole on one line.
    QTest::addColumn<QString>("line");
    QTest::newRow("machine-readable format")
        << "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/";
    QTest::newRow("the project's files") << "Files: *";
    QTest::newRow("under the MIT licence") << "License: Expat";
    QTest::newRow("the map data") << "Files: data/prefectures.geojson";
    QTest::newRow("its terms") << "License: MLIT-KSJ-terms";
    QTest::newRow("its credit line, as the program shows it") << QStringLiteral(" ") + map_credit_ja();
}

void TestLinuxPackage::copyright()
{
    QFETCH(QString, line);
    const QString copyright = QString::fromUtf8(read_file(root_ + "/usr/share/doc/lumaroo/copyright"));
    QVERIFY2(copyright.split(u'\n').contains(line), qPrintable(copyright));
}

void TestLinuxPackage::licence_in_full()
{
    // In the copyright file as LICENSE has it.
    const QString copyright = QString::fromUtf8(read_file(root_ + "/usr/share/doc/lumaroo/copyright"));
    const QString licence = QString::fromUtf8(read_file(QStringLiteral(LUMAROO_SOURCE_DIR "/LICENSE")));
    QVERIFY(!licence.isEmpty());
    QCOMPARE(licence_paragraph(copyright, QStringLiteral("Expat")), licence.trimmed());
}

void TestLinuxPackage::changelog()
{
    const Run text =
        run(QStringLiteral("gzip"), {QStringLiteral("-dc"), root_ + "/usr/share/doc/lumaroo/changelog.gz"});
    QVERIFY2(text.ok, qPrintable(text.output));
    // One entry for this version, signed by the package's maintainer.
    QVERIFY2(text.output.startsWith(QStringLiteral("lumaroo (" LUMAROO_VERSION ") ")),
             qPrintable(text.output));
    const Run maintainer =
        run(QStringLiteral("dpkg-deb"), {QStringLiteral("--field"), deb_, QStringLiteral("Maintainer")});
    QVERIFY2(maintainer.ok, qPrintable(maintainer.output));
    QVERIFY2(
        text.output.contains(QStringLiteral("\n -- ") + maintainer.output.trimmed() + QStringLiteral("  ")),
        qPrintable(text.output));
    // Parsed as dpkg parses it.
    const Run parsed = run(QStringLiteral("dpkg-parsechangelog"),
                           {QStringLiteral("-l"), root_ + "/usr/share/doc/lumaroo/changelog.gz",
                            QStringLiteral("--show-field"), QStringLiteral("Version")});
    QVERIFY2(parsed.ok, qPrintable(parsed.output));
    QCOMPARE(parsed.output.trimmed(), QStringLiteral(LUMAROO_VERSION));
}

void TestLinuxPackage::manual_page()
{
    // As `man lumaroo` shows it on an 80-column terminal, with groff's
    // warnings (which would come first).
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("MANWIDTH"), QStringLiteral("80"));
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    const Run page = run(QStringLiteral("man"),
                         {QStringLiteral("--warnings"), QStringLiteral("-E"), QStringLiteral("UTF-8"),
                          QStringLiteral("-l"), root_ + "/usr/share/man/man1/lumaroo.1.gz"},
                         120, environment);
    QVERIFY2(page.ok, qPrintable(page.output));
    // "troff: <standard input>:68: warning [...]: cannot adjust line"
    static const QRegularExpression complaint(QStringLiteral("^(troff|groff|preconv|man):"),
                                              QRegularExpression::MultilineOption);
    QVERIFY2(!page.output.contains(complaint), qPrintable(page.output));
    QVERIFY2(page.output.startsWith(QStringLiteral("LUMAROO(1)")), qPrintable(page.output));
    for (const QString &part : {QStringLiteral("NAME"), QStringLiteral("SYNOPSIS"), QStringLiteral("FILES"),
                                QStringLiteral("Lumaroo.conf"), QStringLiteral("autostart"),
                                QStringLiteral("Lumaroo " LUMAROO_VERSION)})
        QVERIFY2(page.output.contains(part), qPrintable(part));
    // The credit line, however the page breaks it.
    QString unbroken = page.output;
    unbroken.remove(QRegularExpression(QStringLiteral("\\s")));
    QVERIFY2(unbroken.contains(map_credit_ja()), qPrintable(page.output));
}

void TestLinuxPackage::lintian()
{
    // Errors and warnings fail, unless the package's own overrides explain
    // them; an override that no longer silences anything fails too.
    const Run check = run(QStringLiteral("lintian"),
                          {QStringLiteral("--fail-on"), QStringLiteral("error,warning"), deb_}, 300);
    QVERIFY2(check.ok, qPrintable(check.output));
    QVERIFY2(!check.output.contains(QStringLiteral("unused-override")), qPrintable(check.output));
}

void TestLinuxPackage::overrides_have_reasons()
{
    // Each override ("[package:] tag [context]") right below a comment line
    // of its own that gives its reason; the comment at the top of the file
    // says what the file is, and is no override's reason.
    const QStringList lines =
        QString::fromUtf8(read_file(root_ + "/usr/share/lintian/overrides/lumaroo")).split(u'\n');
    QVERIFY(!lines.isEmpty());
    QString previous;
    bool heading = true;
    for (const QString &raw : lines) {
        const QString line = raw.trimmed();
        heading = heading && line.startsWith(u'#');
        if (heading)
            continue;
        if (!line.isEmpty() && !line.startsWith(u'#')) {
            const bool reasoned = previous.startsWith(u'#') && previous.mid(1).trimmed().size() > 0;
            QVERIFY2(reasoned, qPrintable(QStringLiteral("no reason above: ") + line));
        }
        previous = line;
    }
}

QTEST_GUILESS_MAIN(TestLinuxPackage)
#include "test_linux_package.moc"
