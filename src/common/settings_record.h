#pragma once

#include <QString>
#include <QStringList>

#include <mutex>

// The built-in settings, in force until the user chooses others. The minimum
// intensity is one of 1 to 4.
inline constexpr bool k_default_eq_enabled = true;
inline QString default_my_area()
{
    return QStringLiteral("東京都");
}
inline constexpr int k_default_min_intensity = 3;
inline constexpr int k_lowest_min_intensity = 1;
inline constexpr int k_highest_min_intensity = 4;

// Where the user lives and from which intensity on an earthquake concerns them:
// the two settings the earthquake worker reads together.
struct AlertArea {
    QString my_area;
    int min_intensity = k_default_min_intensity;  // 1 to 4

    bool operator==(const AlertArea &) const = default;
};

// The settings the earthquake worker reads while the settings dialog may write
// them. One mutex guards every write (one key at a time) and each of the worker's
// two readings: eq_enabled alone, then my_area and min_intensity together.
class SettingsRecord {
public:
    bool eq_enabled() const;
    AlertArea area() const;

    void set_eq_enabled(bool enabled);
    void set_my_area(const QString &area);
    void set_min_intensity(int level);

private:
    mutable std::mutex mutex_;
    bool eq_enabled_ = k_default_eq_enabled;
    QString my_area_ = default_my_area();
    int min_intensity_ = k_default_min_intensity;
};

// The 47 prefectures in the order of their JIS X 0401 codes 01 to 47.
const QStringList &prefecture_names();
