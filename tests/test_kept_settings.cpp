/*
 * Runs a DashboardApp against a settings file and an autostart folder inside a fresh temporary
 * folder, then checks what comes back at start, what each choice writes at once, and how the
 * window follows its screen in full screen. The program must also keep running when nothing can be
 * written. initMain sets up the offscreen platform with two screens before any test runs. In each
 * test, init picks new paths, start() wires the offline backends to them and shows the window, and
 * shown() reads the live state back in the store's terms. Rows are compared as describe() text of
 * SavedSettings.
 */
#include "app/dashboard_app.h"
#include "widgets/appearance.h"
#include "common/saved_settings.h"
#include "platform/freedesktop/autostart_xdg.h"
#include "platform/settings_store.h"
#include "settings/settings_dialog.h"
#include "support/combo_choice.h"
#include "support/offline_backends.h"
#include "support/settings_text.h"
#include "support/test_main.h"

#include <QCheckBox>
#include <QFile>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <memory>

// The settings a window keeps from one run to the next, through a store in a
// temporary folder, on two screens side by side.

namespace {

// Two screens, as a desk with a monitor and a television has them; the first
// is the primary one.
constexpr char k_screens[] = R"({"screens": [
    {"name": "left", "x": 0, "y": 0, "width": 1280, "height": 720},
    {"name": "right", "x": 1280, "y": 0, "width": 1920, "height": 1080}]})";

// A function-local static, so that the static initMain can fill it; it lives for the whole run,
// which keeps the screen configuration file on disk, since a QTemporaryDir removes its folder when
// destroyed.
std::unique_ptr<QTemporaryDir> &platform_dir()
{
    static std::unique_ptr<QTemporaryDir> dir;
    return dir;
}

QByteArray read_all(const QString &path)
{
    QFile file(path);
    // A missing or unreadable file reads as empty, which is how restored_at_start expects "no
    // file" to read.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool write_file(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // False when the path cannot be opened for writing, for example when its parent is a file or
    // the path is a folder, or when fewer bytes are written than given.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

}  // namespace

// Lets SavedSettings be a data column; rows are compared through their describe() text.
Q_DECLARE_METATYPE(SavedSettings)

class TestKeptSettings : public QObject {
    Q_OBJECT
public:
    static void initMain()
    {
        platform_dir() = std::make_unique<QTemporaryDir>();
        const QString config = platform_dir()->filePath(QStringLiteral("screens.json"));
        write_file(config, k_screens);
        // The offscreen platform reads the screens from this file when the GUI application is
        // created, so the variable must be set first; initTestCase then checks for two screens
        // with left as the primary one.
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config.toLocal8Bit());
    }

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void restored_at_start_data();
    void restored_at_start();
    void choice_kept_for_next_start_data();
    void choice_kept_for_next_start();
    void screen_followed_in_full_screen_data();
    void screen_followed_in_full_screen();
    void unwritable_store_keeps_the_program_running();
    void refused_login_entry();
    void login_entry_renewed_at_start();

private:
    void start();
    SettingsDialog *open_settings();
    // What the window shows now, in the store's terms. The screen is that of
    // a full-screen window only.
    SavedSettings shown();

    // Replaced in every init, so each test starts with no settings file and no autostart folder.
    std::unique_ptr<QTemporaryDir> dir_;
    // init does not create the Lumaroo folder itself, so tests that write the file first run
    // mkpath on its folder.
    QString file_;
    QString autostart_folder_;
    std::unique_ptr<DashboardApp> app_;
};

void TestKeptSettings::initTestCase()
{
    QCOMPARE(QGuiApplication::screens().size(), 2);
    QCOMPARE(QGuiApplication::primaryScreen()->name(), QStringLiteral("left"));
}

void TestKeptSettings::init()
{
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    file_ = dir_->filePath(QStringLiteral("Lumaroo/Lumaroo.conf"));
    autostart_folder_ = dir_->filePath(QStringLiteral("autostart"));
}

void TestKeptSettings::cleanup()
{
    app_.reset();
    // Appearance is a single instance that outlives the window, so a light mode chosen in one test
    // is set back to Dark, the default that every row expects, before the next test.
    Appearance::instance().set_mode(AppearanceMode::Dark);
}

void TestKeptSettings::start()
{
    // Any earlier window is destroyed first, so the new one reads the store afresh, as a new run
    // of the program would.
    app_.reset();
    Backends backends = offline_backends();
    backends.settings_store = std::make_shared<SettingsStore>(file_);
    backends.autostart =
        std::make_shared<XdgAutostart>(autostart_folder_, QStringLiteral("/usr/bin/lumaroo"));
    app_ = std::make_unique<DashboardApp>(backends);
    app_->show();
    QVERIFY(QTest::qWaitForWindowExposed(app_.get()));
}

SettingsDialog *TestKeptSettings::open_settings()
{
    QTest::mouseClick(app_->settings_btn, Qt::LeftButton);
    const auto dialogs = app_->findChildren<SettingsDialog *>(Qt::FindDirectChildrenOnly);
    // Returns null if no dialog appears or it is never exposed, and every caller checks for that;
    // if several direct children exist, the last one found is used.
    if (dialogs.isEmpty() || !QTest::qWaitForWindowExposed(dialogs.last()))
        return nullptr;
    return dialogs.last();
}

SavedSettings TestKeptSettings::shown()
{
    SavedSettings s;
    s.appearance = Appearance::instance().mode();
    s.eq_enabled = app_->config->eq_enabled();
    s.my_area = app_->config->area().my_area;
    s.min_intensity = app_->config->area().min_intensity;
    // Full screen counts only when the program's flag and the window state agree, and only then is
    // the screen name read, so a windowed run reports an empty screen, as the windowed rows
    // expect.
    s.fullscreen = app_->is_fullscreen && app_->windowHandle()->windowStates().testFlag(Qt::WindowFullScreen);
    if (s.fullscreen)
        s.screen = app_->windowHandle()->screen()->name();
    SettingsDialog *dialog = open_settings();
    // Without a dialog the login choice reads as false instead of dereferencing null.
    s.start_at_login =
        dialog && dialog->findChild<QCheckBox *>(QStringLiteral("start_at_login_switch"))->isChecked();
    if (dialog)
        dialog->close();
    return s;
}

void TestKeptSettings::restored_at_start_data()
{
    QTest::addColumn<QByteArray>("content");  // empty: no file
    QTest::addColumn<SavedSettings>("expected");
    const SavedSettings defaults;
    QTest::newRow("first start") << QByteArray() << defaults;
    QTest::newRow("corrupt file") << QByteArray("\x89PNG\r\n\x1a\nmy_area=\xe5\xa4\nmin_intensity=9\n[")
                                  << defaults;
    // Fields are given in the order appearance, alerts on, area, minimum intensity, full screen,
    // screen, start at login; keys missing from the file keep their defaults of Dark, on,
    // default_my_area() and 3.
    QTest::newRow("chosen earlier")
        << QByteArrayLiteral("appearance=light\neq_enabled=false\nmy_area=大阪府\nmin_intensity=1\n"
                             "start_at_login=true\n")
        << SavedSettings{AppearanceMode::Light, false, QStringLiteral("大阪府"), 1, false, QString(), true};
    QTest::newRow("full screen on the television")
        << QByteArrayLiteral("fullscreen=true\nscreen=right\n")
        << SavedSettings{AppearanceMode::Dark,    true, default_my_area(), 3, true,
                         QStringLiteral("right"), false};
    // A saved screen that is not connected, or no screen at all (next row), leaves the full-screen
    // window on the primary screen, left, and shown() reports that screen.
    QTest::newRow("full screen on a screen not there")
        << QByteArrayLiteral("fullscreen=true\nscreen=HDMI-9\n")
        << SavedSettings{AppearanceMode::Dark,   true, default_my_area(), 3, true,
                         QStringLiteral("left"), false};
    QTest::newRow("full screen on no screen named")
        << QByteArrayLiteral("fullscreen=true\n")
        << SavedSettings{AppearanceMode::Dark,   true, default_my_area(), 3, true,
                         QStringLiteral("left"), false};
}

void TestKeptSettings::restored_at_start()
{
    QFETCH(QByteArray, content);
    QFETCH(SavedSettings, expected);
    if (!content.isEmpty()) {
        QVERIFY(QDir().mkpath(QFileInfo(file_).path()));
        QVERIFY(write_file(file_, content));
    }
    start();
    QCOMPARE(describe(shown()), describe(expected));
    // The button's glyph follows the restored state, with one glyph for full screen and another
    // for windowed.
    QCOMPARE(app_->fullscreen_btn->text(), expected.fullscreen ? QStringLiteral("❐") : QStringLiteral("⛶"));
    if (expected.fullscreen)
        QCOMPARE(app_->geometry(), app_->windowHandle()->screen()->geometry());
    // Starting changes nothing, so it writes nothing: not even a corrupt
    // file is replaced before the user chooses something.
    QCOMPARE(QFile::exists(file_), !content.isEmpty());
    QCOMPARE(read_all(file_), content);
}

void TestKeptSettings::choice_kept_for_next_start_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<SavedSettings>("expected");
    const QString area = default_my_area();
    QTest::newRow("alerts off") << "alerts off"
                                << SavedSettings{
                                       AppearanceMode::Dark, false, area, 3, false, QString(), false};
    QTest::newRow("prefecture")
        << "prefecture"
        << SavedSettings{AppearanceMode::Dark, true, QStringLiteral("大阪府"), 3, false, QString(), false};
    QTest::newRow("minimum intensity")
        << "level" << SavedSettings{AppearanceMode::Dark, true, area, 1, false, QString(), false};
    QTest::newRow("light appearance")
        << "light" << SavedSettings{AppearanceMode::Light, true, area, 3, false, QString(), false};
    QTest::newRow("full screen") << "full screen"
                                 << SavedSettings{AppearanceMode::Dark,   true, area, 3, true,
                                                  QStringLiteral("left"), false};
    QTest::newRow("full screen and back")
        << "full screen and back"
        << SavedSettings{AppearanceMode::Dark, true, area, 3, false, QStringLiteral("left"), false};
    QTest::newRow("start at login") << "login"
                                    << SavedSettings{
                                           AppearanceMode::Dark, true, area, 3, false, QString(), true};
}

void TestKeptSettings::choice_kept_for_next_start()
{
    QFETCH(QString, action);
    QFETCH(SavedSettings, expected);
    start();
    // Rows whose action starts with "full screen" use the window's button, and a second click for
    // "back" returns the window to windowed.
    if (action.startsWith(QLatin1String("full screen"))) {
        QTest::mouseClick(app_->fullscreen_btn, Qt::LeftButton);
        if (action.endsWith(QLatin1String("back")))
            QTest::mouseClick(app_->fullscreen_btn, Qt::LeftButton);
    } else {
        SettingsDialog *d = open_settings();
        QVERIFY(d);
        if (action == QLatin1String("alerts off"))
            QTest::mouseClick(d->findChild<QCheckBox *>(QStringLiteral("eq_enabled_switch")), Qt::LeftButton);
        else if (action == QLatin1String("prefecture"))
            choose(d->findChild<QComboBox *>(QStringLiteral("area_menu")), QStringLiteral("大阪府"));
        else if (action == QLatin1String("level"))
            choose(d->findChild<QComboBox *>(QStringLiteral("min_intensity_menu")), QStringLiteral("1"));
        else if (action == QLatin1String("light"))
            QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("appearance_light_btn")),
                              Qt::LeftButton);
        else
            QTest::mouseClick(d->findChild<QCheckBox *>(QStringLiteral("start_at_login_switch")),
                              Qt::LeftButton);
        // Stops here if a step above failed, so the file checks below do not add more failures on
        // top of it.
        if (QTest::currentTestFailed())
            return;
    }
    // In the file at once, with the dialog still open.
    QCOMPARE(describe(SettingsStore(file_).load()), describe(expected));
    // The autostart entry's file exists exactly when start at login is expected to be on.
    QCOMPARE(QFile::exists(autostart_folder_ + QStringLiteral("/" LUMAROO_APP_ID ".desktop")),
             expected.start_at_login);

    // The program ends and starts again, with the appearance it starts with.
    app_.reset();
    // Without this, a light appearance from the earlier run would still be set, and a restored
    // light mode could not be told from a leftover one.
    Appearance::instance().set_mode(AppearanceMode::Dark);
    start();
    SavedSettings seen = expected;
    // A windowed run reports no screen, even though "full screen and back" keeps left in the file,
    // so the expected value is trimmed to match shown().
    if (!seen.fullscreen)
        seen.screen.clear();
    QCOMPARE(describe(shown()), describe(seen));
}

void TestKeptSettings::screen_followed_in_full_screen_data()
{
    QTest::addColumn<QString>("saved_screen");
    QTest::addColumn<QString>("moved_to");
    QTest::addColumn<QString>("kept_screen");
    QTest::newRow("moved by the user") << "right"
                                       << "left"
                                       << "left";
    // Its screen was not there at start (a television still off), so the
    // window went elsewhere; moving on from there does not forget it.
    QTest::newRow("saved screen missing") << "HDMI-9"
                                          << "right"
                                          << "HDMI-9";
}

void TestKeptSettings::screen_followed_in_full_screen()
{
    QFETCH(QString, saved_screen);
    QFETCH(QString, moved_to);
    QFETCH(QString, kept_screen);
    QVERIFY(QDir().mkpath(QFileInfo(file_).path()));
    QVERIFY(write_file(file_, "fullscreen=true\nscreen=" + saved_screen.toUtf8() + "\n"));
    start();
    QScreen *target = nullptr;
    for (QScreen *s : QGuiApplication::screens())
        if (s->name() == moved_to)
            target = s;
    QVERIFY(target);
    // Moving the window to the other screen is the change the program must notice and save.
    app_->windowHandle()->setScreen(target);
    QTRY_COMPARE(app_->windowHandle()->screen(), target);
    // Polled, because the save may come some time after the window reports its new screen.
    QTRY_COMPARE(SettingsStore(file_).load().screen, kept_screen);
    // Following the screen never clears the saved full-screen choice.
    QVERIFY(SettingsStore(file_).load().fullscreen);
}

void TestKeptSettings::unwritable_store_keeps_the_program_running()
{
    // The settings' folder is a file: nothing can be written under it.
    const QString folder = QFileInfo(file_).path();
    QVERIFY(write_file(folder, "not a folder"));
    start();
    SettingsDialog *d = open_settings();
    QVERIFY(d);
    choose(d->findChild<QComboBox *>(QStringLiteral("area_menu")), QStringLiteral("北海道"));
    QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("appearance_light_btn")), Qt::LeftButton);
    // Three changes, area, appearance and full screen, each try to save, and each must fail
    // without ending the program.
    QTest::mouseClick(app_->fullscreen_btn, Qt::LeftButton);
    // In force for this run, only not kept.
    QCOMPARE(app_->config->area().my_area, QStringLiteral("北海道"));
    QCOMPARE(Appearance::instance().mode(), AppearanceMode::Light);
    QVERIFY(app_->is_fullscreen);
    QVERIFY(!QFile::exists(file_));
}

void TestKeptSettings::refused_login_entry()
{
    // The autostart folder is a file: the entry cannot be written.
    QVERIFY(write_file(autostart_folder_, "not a folder"));
    start();
    SettingsDialog *d = open_settings();
    QVERIFY(d);
    auto *login = d->findChild<QCheckBox *>(QStringLiteral("start_at_login_switch"));
    // The switch is still offered even though the folder cannot hold an entry; only the result of
    // the click shows the refusal.
    QVERIFY(login->isEnabled());
    QTest::mouseClick(login, Qt::LeftButton);
    // A failed write of the entry leaves the switch off and the stored choice false.
    QVERIFY(!login->isChecked());
    QVERIFY(!SettingsStore(file_).load().start_at_login);
}

void TestKeptSettings::login_entry_renewed_at_start()
{
    // The entry went missing since the last run (a cleaned home folder, a
    // program moved elsewhere): the choice that is on brings it back.
    QVERIFY(QDir().mkpath(QFileInfo(file_).path()));
    QVERIFY(write_file(file_, "start_at_login=true\n"));
    start();
    const QString entry = autostart_folder_ + QStringLiteral("/" LUMAROO_APP_ID ".desktop");
    QVERIFY(QFile::exists(entry));
    // The renewed entry runs the executable path that start() gave to XdgAutostart.
    QVERIFY(read_all(entry).contains("\nExec=/usr/bin/lumaroo\n"));
}

LUMAROO_TEST_MAIN(TestKeptSettings)
#include "test_kept_settings.moc"
