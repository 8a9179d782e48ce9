/*
 * Converts between SavedSettings and the key-value map that a settings store reads and writes.
 * Reading goes key by key through small parsers. Each accepts only the forms a store may hand back
 * and falls back to that setting's default otherwise, so one bad value never spoils the others.
 * Writing produces plain words, numbers and flags under the same keys.
 */
#include "common/saved_settings.h"

#include <optional>

namespace {

// The same keys serve both reading and writing; renaming one leaves an already stored value
// unread.
const QString k_appearance = QStringLiteral("appearance");
const QString k_eq_enabled = QStringLiteral("eq_enabled");
const QString k_my_area = QStringLiteral("my_area");
const QString k_min_intensity = QStringLiteral("min_intensity");
const QString k_fullscreen = QStringLiteral("fullscreen");
const QString k_screen = QStringLiteral("screen");
const QString k_start_at_login = QStringLiteral("start_at_login");

// Screen names are short ("HDMI-1", "\\.\DISPLAY2"); a longer text is no name.
constexpr qsizetype k_longest_screen_name = 256;

bool is_text(const QVariant &value)
{
    return value.typeId() == QMetaType::QString;
}

// A whole number, as the registry's DWORD gives one or as written in text.
std::optional<qlonglong> whole_number(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
        return value.toLongLong();
    case QMetaType::QString: {
        bool ok = false;
        // Text is trimmed first, so " 3 " parses as 3; anything that is not a whole number gives
        // none.
        const qlonglong n = value.toString().trimmed().toLongLong(&ok);
        return ok ? std::optional(n) : std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

// "true" or "false" as QSettings writes them, in any case; 1 or 0 as a
// registry DWORD holds a flag.
bool flag(const QVariant &value, bool fallback)
{
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    // Text must be a word: "1" as text gives the fallback, and only a numeric 1 counts as true.
    if (is_text(value)) {
        const QString word = value.toString().trimmed();
        if (word.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return true;
        if (word.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            return false;
        return fallback;
    }
    const std::optional<qlonglong> n = whole_number(value);
    // Only 0 and 1 count as flags; 2 gives the fallback rather than true.
    return n && (*n == 0 || *n == 1) ? *n == 1 : fallback;
}

AppearanceMode appearance(const QVariant &value)
{
    const QString word = is_text(value) ? value.toString().trimmed() : QString();
    // Anything but "light" in any case, including a missing or non-text value, gives Dark.
    return word.compare(QLatin1String("light"), Qt::CaseInsensitive) == 0 ? AppearanceMode::Light
                                                                          : AppearanceMode::Dark;
}

QString prefecture(const QVariant &value)
{
    const QString name = is_text(value) ? value.toString().trimmed() : QString();
    // A name that is not in the prefecture list after trimming gives the default area.
    return prefecture_names().contains(name) ? name : default_my_area();
}

int level(const QVariant &value)
{
    const std::optional<qlonglong> n = whole_number(value);
    // Out-of-range values are not clamped: one above the highest gives the default, not the
    // highest.
    return n && *n >= k_lowest_min_intensity && *n <= k_highest_min_intensity ? int(*n)
                                                                              : k_default_min_intensity;
}

QString screen_name(const QVariant &value)
{
    const QString name = is_text(value) ? value.toString() : QString();
    // An overlong name becomes empty, which means no screen is known.
    return name.size() <= k_longest_screen_name ? name : QString();
}

}  // namespace

SavedSettings saved_settings_from(const QVariantMap &values)
{
    // Defaults come from a freshly built SavedSettings, so the flags fall back to what the struct
    // declares.
    const SavedSettings defaults;
    SavedSettings s;
    s.appearance = appearance(values.value(k_appearance));
    s.eq_enabled = flag(values.value(k_eq_enabled), defaults.eq_enabled);
    s.my_area = prefecture(values.value(k_my_area));
    s.min_intensity = level(values.value(k_min_intensity));
    s.fullscreen = flag(values.value(k_fullscreen), defaults.fullscreen);
    s.screen = screen_name(values.value(k_screen));
    s.start_at_login = flag(values.value(k_start_at_login), defaults.start_at_login);
    return s;
}

QVariantMap saved_settings_values(const SavedSettings &settings)
{
    // Appearance is written as the word appearance() reads back; the other values go out as their
    // own types.
    return {
        {k_appearance,
         settings.appearance == AppearanceMode::Light ? QStringLiteral("light") : QStringLiteral("dark")},
        {k_eq_enabled, settings.eq_enabled},
        {k_my_area, settings.my_area},
        {k_min_intensity, settings.min_intensity},
        {k_fullscreen, settings.fullscreen},
        {k_screen, settings.screen},
        {k_start_at_login, settings.start_at_login},
    };
}
