#include "platform/freedesktop/autostart_xdg.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

QByteArray read_all(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// desktop-file-validate (desktop-file-utils) on `path`: empty when it passes,
// else what it said.
QString validation_errors(const QString &path)
{
    const QString validator = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    if (validator.isEmpty())
        return QStringLiteral("desktop-file-validate not found: install desktop-file-utils");
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(validator, {path});
    if (!process.waitForFinished(60'000))
        return QStringLiteral("desktop-file-validate did not finish");
    const QString said = QString::fromUtf8(process.readAll());
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return said.isEmpty() ? QStringLiteral("failed") : said;
    // It warns about what it does not refuse; a warning counts here too.
    return said.trimmed();
}

}  // namespace

class TestAutostartXdg : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void entry_appears_and_disappears();
    void exec_value_data();
    void exec_value();
    void autostart_folder_is_a_file();

private:
    std::unique_ptr<QTemporaryDir> config_home_;
};

void TestAutostartXdg::init()
{
    // The program's own factory, pointed at a folder of the test's: the
    // developer's autostart folder is never touched.
    config_home_ = std::make_unique<QTemporaryDir>();
    QVERIFY(config_home_->isValid());
    qputenv("XDG_CONFIG_HOME", config_home_->path().toLocal8Bit());
    QCOMPARE(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation), config_home_->path());
}

void TestAutostartXdg::entry_appears_and_disappears()
{
    const std::shared_ptr<Autostart> autostart = make_platform_autostart();
    QVERIFY(autostart);
    const QString entry = config_home_->filePath(QStringLiteral("autostart/" LUMAROO_APP_ID ".desktop"));

    QVERIFY(autostart->set_enabled(true));
    QVERIFY(QFile::exists(entry));
    const QString text = QString::fromUtf8(read_all(entry));
    QVERIFY2(
        text.contains(
            QStringLiteral("\nExec=%1\n").arg(desktop_exec_value(QCoreApplication::applicationFilePath()))),
        qPrintable(text));
    QVERIFY2(text.startsWith(QStringLiteral("[Desktop Entry]\n")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("\nType=Application\n")), qPrintable(text));
    const QString errors = validation_errors(entry);
    QVERIFY2(errors.isEmpty(), qPrintable(errors));

    // Written again at each start while the choice is on: still one entry.
    QVERIFY(autostart->set_enabled(true));
    QCOMPARE(read_all(entry), text.toUtf8());

    QVERIFY(autostart->set_enabled(false));
    QVERIFY(!QFile::exists(entry));
    QVERIFY(autostart->set_enabled(false));
}

void TestAutostartXdg::exec_value_data()
{
    // As freedesktop.org desktop entries have it: quotes around a path with a
    // reserved character, a backslash before " ` $ \ inside them, % doubled,
    // then every backslash doubled once more as the string value's escape.
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("exec");
    QTest::newRow("plain path") << "/usr/bin/lumaroo"
                                << "/usr/bin/lumaroo";
    QTest::newRow("space") << "/home/ユーザー/My Apps/lumaroo"
                           << "\"/home/ユーザー/My Apps/lumaroo\"";
    QTest::newRow("dollar") << "/opt/a$b/lumaroo"
                            << "\"/opt/a\\\\$b/lumaroo\"";
    QTest::newRow("double quote") << "/opt/\"x\"/lumaroo"
                                  << "\"/opt/\\\\\"x\\\\\"/lumaroo\"";
    QTest::newRow("backslash") << "/opt/a\\b/lumaroo"
                               << "\"/opt/a\\\\\\\\b/lumaroo\"";
    QTest::newRow("percent") << "/opt/100%/lumaroo"
                             << "/opt/100%%/lumaroo";
    QTest::newRow("newline") << "/opt/a\nb/lumaroo"
                             << "\"/opt/a\\nb/lumaroo\"";
}

void TestAutostartXdg::exec_value()
{
    QFETCH(QString, program);
    QFETCH(QString, exec);
    QCOMPARE(desktop_exec_value(program), exec);
    // And the entry that carries it is one the desktop's tools accept.
    XdgAutostart autostart(config_home_->filePath(QStringLiteral("autostart")), program);
    QVERIFY(autostart.set_enabled(true));
    const QString errors = validation_errors(autostart.entry_file());
    QVERIFY2(errors.isEmpty(), qPrintable(errors));
}

void TestAutostartXdg::autostart_folder_is_a_file()
{
    const QString folder = config_home_->filePath(QStringLiteral("autostart"));
    QFile blocker(folder);
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    XdgAutostart autostart(folder, QStringLiteral("/usr/bin/lumaroo"));
    QVERIFY(!autostart.set_enabled(true));
    QVERIFY(autostart.set_enabled(false));  // nothing there to remove
}

QTEST_GUILESS_MAIN(TestAutostartXdg)
#include "test_autostart_xdg.moc"
