#include "platform/settings_store.h"

#include <QSettings>

namespace {

// The organisation and application names make the place: a folder and a file
// under the XDG config folder, two keys under HKEY_CURRENT_USER\Software.
const QString k_organisation = QStringLiteral("Lumaroo");
const QString k_application = QStringLiteral("Lumaroo");

}  // namespace

SettingsStore::SettingsStore() = default;

SettingsStore::SettingsStore(QString ini_file) : ini_file_(std::move(ini_file)) {}

std::unique_ptr<QSettings> SettingsStore::open() const
{
    if (ini_file_.isEmpty())
        return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, k_organisation,
                                           k_application);
    return std::make_unique<QSettings>(ini_file_, QSettings::IniFormat);
}

SavedSettings SettingsStore::load() const
{
    // A file QSettings cannot parse to the end still gives the keys before the
    // fault; each of them is checked like any other.
    const std::unique_ptr<QSettings> settings = open();
    QVariantMap values;
    for (const QString &key : settings->allKeys()) {
        if (!key.isEmpty())  // a line "=value" in a damaged file
            values.insert(key, settings->value(key));
    }
    return saved_settings_from(values);
}

bool SettingsStore::save(const SavedSettings &settings) const
{
    const std::unique_ptr<QSettings> store = open();
    const QVariantMap values = saved_settings_values(settings);
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        store->setValue(it.key(), it.value());
    store->sync();
    return store->status() != QSettings::AccessError;
}

QString SettingsStore::location() const
{
    return open()->fileName();
}
