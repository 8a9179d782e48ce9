#pragma once

#include <QString>
#include <QStringList>

#include <mutex>

// Where the user lives and from which intensity on an earthquake concerns them:
// the two settings the earthquake worker reads together.
struct AlertArea {
    QString my_area;
    int min_intensity = 3;  // 1 to 4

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
    bool eq_enabled_ = true;
    QString my_area_ = QStringLiteral("東京都");
    int min_intensity_ = 3;
};

// The 47 prefectures in the order of their JIS X 0401 codes 01 to 47.
const QStringList &prefecture_names();
