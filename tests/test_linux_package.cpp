#include <QDir>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// The Debian package that cpack makes from this build: what it installs, what
// it depends on, and whether the desktop's own validators accept its menu
// entry and AppStream data.

namespace {

const QString k_id = QStringLiteral(LUMAROO_APP_ID);

struct Run {
    bool ok = false;
    QString output;
};

// Runs a program to its end (at most `seconds`), output and errors together.
Run run(const QString &program, const QStringList &arguments, int seconds = 120)
{
    const QString path = program.contains(u'/') ? program : QStandardPaths::findExecutable(program);
    if (path.isEmpty())
        return {false, program + QStringLiteral(" not found: ./test.sh installs it")};
    QProcess process;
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

QTEST_GUILESS_MAIN(TestLinuxPackage)
#include "test_linux_package.moc"
