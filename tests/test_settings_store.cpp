/*
 * Checks that the settings store reads a hand-editable text file back into SavedSettings, falls
 * back to the default for each value that is missing, malformed or out of range, and keeps apart
 * the places it cannot write. init() gives every test row a fresh temporary folder, and each store
 * is built on a file path inside it. The default store's own location is checked under an
 * XDG_CONFIG_HOME that initMain points at a temporary folder before the application object exists.
 * Values read from the registry are checked through saved_settings_from without touching a
 * registry. Results are compared through describe(), so a mismatch prints both sides as text.
 */
#include "common/saved_settings.h"
#include "platform/settings_store.h"
#include "support/settings_text.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

// Builds a SavedSettings in field order; the last three fields default to windowed, no named
// screen and no start at login, so short rows state only the fields they test.
SavedSettings settings(AppearanceMode appearance, bool eq_enabled, const QString &my_area, int min_intensity,
                       bool fullscreen = false, const QString &screen = {}, bool start_at_login = false)
{
    return {appearance, eq_enabled, my_area, min_intensity, fullscreen, screen, start_at_login};
}

// Whether file permissions keep this process out: not for root, and not on
// Windows, where they only mark a file read-only.
bool permissions_bind()
{
#ifdef Q_OS_UNIX
    // An effective user id of 0 is root, whose opens are not refused by permission bits, so
    // permission tests would wrongly pass or fail there.
    return geteuid() != 0;
#else
    return false;
#endif
}

bool write_file(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // True only when the file opened and every byte went out, so a short write stops the row at
    // QVERIFY instead of loading a half-written fixture.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The user's own settings are looked for under this folder, never under the
// developer's: set before the application object exists, as QSettings reads
// the variable once.
std::unique_ptr<QTemporaryDir> &config_home()
{
    // A function-local static keeps the folder alive for the whole run and removes it only at
    // exit, after every test has used it.
    static std::unique_ptr<QTemporaryDir> dir;
    return dir;
}

}  // namespace

Q_DECLARE_METATYPE(SavedSettings)

class TestSettingsStore : public QObject {
    Q_OBJECT
public:
    static void initMain()
    {
        config_home() = std::make_unique<QTemporaryDir>();
        qputenv("XDG_CONFIG_HOME", config_home()->path().toLocal8Bit());
    }

private Q_SLOTS:
    void init();
    void load_data();
    void load();
    void registry_values_data();
    void registry_values();
    void saved_settings_read_back_data();
    void saved_settings_read_back();
    void unwritable_place_data();
    void unwritable_place();
    void user_settings_under_xdg_config_home();

private:
    std::unique_ptr<QTemporaryDir> dir_;
    QString file_;
};

void TestSettingsStore::init()
{
    // init() runs before every data row, so each row gets an empty folder; replacing the pointer
    // removes the previous row's folder and files.
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    // The file does not exist yet; rows that write nothing leave it absent.
    file_ = dir_->filePath(QStringLiteral("Lumaroo.conf"));
}

void TestSettingsStore::load_data()
{
    QTest::addColumn<QString>("state");  // "file", "missing" or "unreadable"
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<SavedSettings>("expected");
    const SavedSettings defaults;
    const QByteArray all_set = QByteArrayLiteral("[General]\n"
                                                 "appearance=light\n"
                                                 "eq_enabled=false\n"
                                                 "my_area=大阪府\n"
                                                 "min_intensity=1\n"
                                                 "fullscreen=true\n"
                                                 "screen=HDMI-1\n"
                                                 "start_at_login=true\n");
    const SavedSettings all_set_values = settings(AppearanceMode::Light, false, QStringLiteral("大阪府"), 1,
                                                  true, QStringLiteral("HDMI-1"), true);

    // No file and an empty file both give the defaults.
    QTest::newRow("no file") << "missing" << QByteArray() << defaults;
    QTest::newRow("empty file") << "file" << QByteArray() << defaults;
    QTest::newRow("every value set") << "file" << all_set << all_set_values;
    // Keys outside any group, spaces around the equals sign and the value, and other letter cases
    // are still read; fields not named keep their defaults.
    QTest::newRow("spelled by hand") << "file"
                                     << QByteArrayLiteral("appearance = Light \n"
                                                          "eq_enabled=FALSE\n"
                                                          "my_area= 沖縄県\n"
                                                          "min_intensity= 4\n")
                                     << settings(AppearanceMode::Light, false, QStringLiteral("沖縄県"), 4);
    // Cut short by a power failure: what came before the cut is kept.
    QTest::newRow("cut inside a prefecture name")
        << "file" << QByteArrayLiteral("appearance=light\neq_enabled=false\nmy_area=\xe5\xa4") << [] {
               // The name is cut short, so only my_area is dropped; the complete lines before it
               // are kept.
               SavedSettings s;
               s.appearance = AppearanceMode::Light;
               s.eq_enabled = false;
               return s;
           }();
    // The partial key is ignored and the complete line before it sets level 2. Together with the
    // "flags as DWORDs" row this shows the defaults: dark appearance, equaliser on,
    // default_my_area() and level 3.
    QTest::newRow("cut inside a key") << "file" << QByteArrayLiteral("min_intensity=2\nfullscr")
                                      << settings(AppearanceMode::Dark, true, default_my_area(), 2);
    // An unfinished group header does not undo the complete line before it.
    QTest::newRow("cut inside a group")
        << "file" << QByteArrayLiteral("[General]\nmy_area=北海道\n[Gen") << [] {
               SavedSettings s;
               s.my_area = QStringLiteral("北海道");
               return s;
           }();
    // Each value is judged alone and any one that fails keeps its default: "yes", 2 and 1.5 are
    // not taken as flags, and "blue" is not an appearance.
    QTest::newRow("text where numbers and flags go") << "file"
                                                     << QByteArrayLiteral("min_intensity=three\n"
                                                                          "eq_enabled=yes\n"
                                                                          "fullscreen=2\n"
                                                                          "start_at_login=1.5\n"
                                                                          "appearance=blue\n")
                                                     << defaults;
    // my_area is taken only as one exact prefecture name; a shortened name, a romanised one or a
    // list of two is refused.
    QTest::newRow("prefecture without its suffix") << "file" << QByteArrayLiteral("my_area=大阪") << defaults;
    QTest::newRow("prefecture in romaji") << "file" << QByteArrayLiteral("my_area=Tokyo") << defaults;
    QTest::newRow("two prefectures") << "file" << QByteArrayLiteral("my_area=東京都,大阪府") << defaults;
    // Levels 1, 2 and 4 are read elsewhere, while 9, 0 and -1 here fall back to the default.
    QTest::newRow("level 9") << "file" << QByteArrayLiteral("min_intensity=9") << defaults;
    QTest::newRow("level 0") << "file" << QByteArrayLiteral("min_intensity=0") << defaults;
    QTest::newRow("level -1") << "file" << QByteArrayLiteral("min_intensity=-1") << defaults;
    // 4294967298 is 2^32 + 2; cut to 32 bits it would read as 2, so the row shows the number is
    // refused whole.
    QTest::newRow("level past 32 bits")
        << "file" << QByteArrayLiteral("min_intensity=4294967298") << defaults;
    QTest::newRow("level 2.5") << "file" << QByteArrayLiteral("min_intensity=2.5") << defaults;
    // Qt's @-prefixed serialised forms are not turned into values; each field that holds one keeps
    // its default.
    QTest::newRow("values Qt would deserialise")
        << "file"
        << QByteArrayLiteral("min_intensity=@Variant(\\0\\0\\0\\x7f\\0\\0\\0\\x6QImage)\n"
                             "my_area=@ByteArray(\\xe6\\x9d\\xb1)\n"
                             "eq_enabled=@Rect(0 0 1 1)\n"
                             "screen=@Variant(\\0\\0\\0\\n\\xff\\xff\\xff\\xff)\n")
        << defaults;
    // A name this long is refused rather than stored, so screen stays empty.
    QTest::newRow("a screen name of 10 000 letters")
        << "file" << QByteArray("screen=") + QByteArray(10'000, 'x') << defaults;
    // The keys are only read outside any group or under [General]; the same keys under another
    // group are ignored.
    QTest::newRow("our keys in a group of their own")
        << "file" << QByteArrayLiteral("[alerts]\nmin_intensity=1") << defaults;
    static const char binary[] = "\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x10=\xff\xfe[\x01\x02]\n=\n";
    // sizeof counts the closing zero, and QByteArray(pointer, size) keeps every embedded zero byte
    // instead of stopping at the first one.
    QTest::newRow("binary") << "file" << QByteArray(binary, sizeof(binary)) << defaults;
    // The same full content as "every value set", but the file is made unreadable, so load() must
    // give the defaults.
    QTest::newRow("unreadable") << "unreadable" << all_set << defaults;
}

void TestSettingsStore::load()
{
    QFETCH(QString, state);
    QFETCH(QByteArray, content);
    QFETCH(SavedSettings, expected);
    // The "missing" state writes nothing, which leaves the file absent.
    if (state != QLatin1String("missing"))
        QVERIFY(write_file(file_, content));
    if (state == QLatin1String("unreadable")) {
        if (!permissions_bind())
            QSKIP("file permissions do not keep this process out");
        // An empty permission set clears every read bit, the owner's included.
        QVERIFY(QFile::setPermissions(file_, {}));
    }
    QCOMPARE(describe(SettingsStore(file_).load()), describe(expected));
}

void TestSettingsStore::registry_values_data()
{
    // The registry gives REG_DWORD values as numbers and REG_SZ as text; a
    // value edited in regedit may be either, or binary.
    QTest::addColumn<QVariantMap>("values");
    QTest::addColumn<SavedSettings>("expected");
    const SavedSettings defaults;
    QTest::newRow("level as a DWORD")
        << QVariantMap{{"min_intensity", 4}} << settings(AppearanceMode::Dark, true, default_my_area(), 4);
    QTest::newRow("level 9 as a DWORD") << QVariantMap{{"min_intensity", 9U}} << defaults;
    QTest::newRow("flags as DWORDs")
        << QVariantMap{{"eq_enabled", 0}, {"fullscreen", 1}, {"start_at_login", 1}}
        << settings(AppearanceMode::Dark, false, default_my_area(), 3, true, QString(), true);
    QTest::newRow("flag of 2") << QVariantMap{{"eq_enabled", 2}} << defaults;
    QTest::newRow("binary prefecture") << QVariantMap{{"my_area", QByteArray("東京都")}} << defaults;
    QTest::newRow("number as a prefecture") << QVariantMap{{"my_area", 13}} << defaults;
    QTest::newRow("number as a screen") << QVariantMap{{"screen", 2}} << defaults;
}

void TestSettingsStore::registry_values()
{
    QFETCH(QVariantMap, values);
    QFETCH(SavedSettings, expected);
    // saved_settings_from takes the map directly, so these rows test the conversion alone.
    QCOMPARE(describe(saved_settings_from(values)), describe(expected));
}

void TestSettingsStore::saved_settings_read_back_data()
{
    QTest::addColumn<SavedSettings>("saved");
    QTest::newRow("defaults") << SavedSettings();
    // The screen name is full of backslashes, so this row shows they survive a save and load
    // unchanged.
    QTest::newRow("every value changed") << settings(AppearanceMode::Light, false, QStringLiteral("鹿児島県"),
                                                     1, true, QStringLiteral("\\\\.\\DISPLAY2"), true);
    // Full screen with no named screen: the empty name must round-trip as empty.
    QTest::newRow("first prefecture, level 4, full screen on an unnamed screen")
        << settings(AppearanceMode::Dark, true, QStringLiteral("北海道"), 4, true);
}

void TestSettingsStore::saved_settings_read_back()
{
    QFETCH(SavedSettings, saved);
    // The load uses a second store, so it can only see what reached the file.
    QVERIFY(SettingsStore(file_).save(saved));
    QCOMPARE(describe(SettingsStore(file_).load()), describe(saved));
    // Readable and editable by hand: words, numbers and names as written.
    QFile file(file_);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    // The value must appear as written, for example "my_area=鹿児島県", not escaped or wrapped;
    // QVERIFY2 prints the file text on failure.
    QVERIFY2(text.contains(QStringLiteral("my_area=%1\n").arg(saved.my_area).toUtf8()), text.constData());
    QVERIFY2(text.contains(QStringLiteral("min_intensity=%1\n").arg(saved.min_intensity).toUtf8()),
             text.constData());
}

void TestSettingsStore::unwritable_place_data()
{
    QTest::addColumn<QString>("place");
    QTest::newRow("folder that is a file") << QStringLiteral("file");
    QTest::newRow("read-only folder") << QStringLiteral("read-only");
}

void TestSettingsStore::unwritable_place()
{
    QFETCH(QString, place);
    const QString folder = dir_->filePath(QStringLiteral("config"));
    if (place == QLatin1String("file")) {
        // A plain file stands where the folder should be, so nothing can be created inside it.
        QVERIFY(write_file(folder, "not a folder"));
    } else {
        if (!permissions_bind())
            QSKIP("file permissions do not keep this process out");
        QVERIFY(QDir().mkpath(folder));
        // The owner may list and enter the folder but not write to it.
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
    }
    const SettingsStore store(folder + QStringLiteral("/Lumaroo.conf"));
    const SavedSettings changed = settings(AppearanceMode::Light, false, QStringLiteral("京都府"), 2);
    // save() reports the failure by returning false, and the load that follows gives the defaults
    // because nothing reached the disk.
    QVERIFY(!store.save(changed));
    QCOMPARE(describe(store.load()), describe(SavedSettings()));
    // Write permission comes back so that the folder can be removed when the next init() or the
    // exit replaces it.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

void TestSettingsStore::user_settings_under_xdg_config_home()
{
#ifndef Q_OS_LINUX
    QSKIP("the XDG config folder is where Linux keeps them");
#else
    // The default store is expected under the temporary XDG_CONFIG_HOME set in initMain, in a
    // folder and file named after the application.
    const QString expected = config_home()->filePath(QStringLiteral("Lumaroo/Lumaroo.conf"));
    const SettingsStore store;
    // Checked before anything is written: a wrong place would be the
    // developer's own settings.
    QCOMPARE(store.location(), expected);
    const SavedSettings changed = settings(AppearanceMode::Light, true, QStringLiteral("福岡県"), 2);
    QVERIFY(store.save(changed));
    QVERIFY(QFile::exists(expected));
    // A second default-built store reads back what the first one saved at that place.
    QCOMPARE(describe(SettingsStore().load()), describe(changed));
#endif
}

QTEST_GUILESS_MAIN(TestSettingsStore)
#include "test_settings_store.moc"
