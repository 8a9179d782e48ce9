/*
 * The three alert settings sit behind one mutex, so the dialog's writes and the worker's reads on
 * other threads each see whole values. The file also supplies the fixed list of prefecture names.
 */
#include "common/settings_record.h"

#include <algorithm>

bool SettingsRecord::eq_enabled() const
{
    std::lock_guard lock(mutex_);
    return eq_enabled_;
}

AlertArea SettingsRecord::area() const
{
    std::lock_guard lock(mutex_);
    // Both fields are copied under the same lock, so no setter can slip in between reading
    // my_area_ and reading min_intensity_.
    return {my_area_, min_intensity_};
}

void SettingsRecord::set_eq_enabled(bool enabled)
{
    std::lock_guard lock(mutex_);
    eq_enabled_ = enabled;
}

void SettingsRecord::set_my_area(const QString &area)
{
    std::lock_guard lock(mutex_);
    my_area_ = area;
}

void SettingsRecord::set_min_intensity(int level)
{
    std::lock_guard lock(mutex_);
    // An out-of-range level is pulled to the nearest bound: 0 becomes 1 and 7 becomes 4.
    min_intensity_ = std::clamp(level, k_lowest_min_intensity, k_highest_min_intensity);
}

const QStringList &prefecture_names()
{
    // The list is built once, on the first call, since a function-local static is initialised only
    // once even when several threads call at the same time. Every caller gets a reference to that
    // same list.
    static const QStringList names = {
        QStringLiteral("北海道"),   QStringLiteral("青森県"),   QStringLiteral("岩手県"),
        QStringLiteral("宮城県"),   QStringLiteral("秋田県"),   QStringLiteral("山形県"),
        QStringLiteral("福島県"),   QStringLiteral("茨城県"),   QStringLiteral("栃木県"),
        QStringLiteral("群馬県"),   QStringLiteral("埼玉県"),   QStringLiteral("千葉県"),
        QStringLiteral("東京都"),   QStringLiteral("神奈川県"), QStringLiteral("新潟県"),
        QStringLiteral("富山県"),   QStringLiteral("石川県"),   QStringLiteral("福井県"),
        QStringLiteral("山梨県"),   QStringLiteral("長野県"),   QStringLiteral("岐阜県"),
        QStringLiteral("静岡県"),   QStringLiteral("愛知県"),   QStringLiteral("三重県"),
        QStringLiteral("滋賀県"),   QStringLiteral("京都府"),   QStringLiteral("大阪府"),
        QStringLiteral("兵庫県"),   QStringLiteral("奈良県"),   QStringLiteral("和歌山県"),
        QStringLiteral("鳥取県"),   QStringLiteral("島根県"),   QStringLiteral("岡山県"),
        QStringLiteral("広島県"),   QStringLiteral("山口県"),   QStringLiteral("徳島県"),
        QStringLiteral("香川県"),   QStringLiteral("愛媛県"),   QStringLiteral("高知県"),
        QStringLiteral("福岡県"),   QStringLiteral("佐賀県"),   QStringLiteral("長崎県"),
        QStringLiteral("熊本県"),   QStringLiteral("大分県"),   QStringLiteral("宮崎県"),
        QStringLiteral("鹿児島県"), QStringLiteral("沖縄県"),
    };
    return names;
}
