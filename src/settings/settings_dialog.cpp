#include "settings/settings_dialog.h"

#include "widgets/appearance.h"
#include "widgets/fonts.h"
#include "widgets/toggle_switch.h"
#include "quake/intensity.h"
#include "settings/about_window.h"
#include "settings/credits.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

// Stacks `widget` centred below what `column` holds, with padding above and below.
void stack(QVBoxLayout *column, QWidget *widget, int above, int below)
{
    column->addSpacing(above);
    column->addWidget(widget, 0, Qt::AlignHCenter);
    column->addSpacing(below);
}

QLabel *heading(QWidget *parent, const char *name, const QString &text)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setFont(ui_font(FontFace::Hiragino, 18, true));
    label->setAlignment(Qt::AlignCenter);
    return label;
}

}  // namespace

SettingsDialog::SettingsDialog(std::shared_ptr<SettingsRecord> config, const QStringList &prefectures,
                               QWidget *main_window, TestAlert test_alert, StartAtLoginChoice start_at_login)
    : QWidget(main_window, Qt::Window | Qt::WindowStaysOnTopHint), config_(std::move(config))
{
    setObjectName(QStringLiteral("settings_dialog"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Settings"));
    resize(450, 550);
    const QFont body = ui_font(FontFace::Hiragino, 14);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    stack(column, heading(this, "display_heading_label", QStringLiteral("表示設定")), 20, 10);

    // The appearance mode is written here but never read back, so neither half
    // of the segmented button is chosen when the dialog opens.
    auto *segments = new QWidget(this);
    segments->setObjectName(QStringLiteral("appearance_btns"));
    auto *row = new QHBoxLayout(segments);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto *group = new QButtonGroup(segments);
    group->setExclusive(true);
    const auto segment = [&](const char *name, const QString &text, AppearanceMode mode) {
        auto *b = new QPushButton(text, segments);
        b->setObjectName(QLatin1String(name));
        b->setCheckable(true);
        b->setFont(body);
        b->setMinimumSize(90, 30);
        b->setCursor(Qt::PointingHandCursor);
        group->addButton(b);
        row->addWidget(b);
        connect(b, &QPushButton::clicked, this, [mode] { Appearance::instance().set_mode(mode); });
    };
    segment("appearance_dark_btn", QStringLiteral("Dark"), AppearanceMode::Dark);
    segment("appearance_light_btn", QStringLiteral("Light"), AppearanceMode::Light);
    stack(column, segments, 5, 5);

    auto *login_switch = new ToggleSwitch(QStringLiteral("ログイン時に起動"), this);
    login_switch->setObjectName(QStringLiteral("start_at_login_switch"));
    login_switch->setFont(body);
    login_switch->setChecked(start_at_login.on && start_at_login.set);
    login_switch->setEnabled(bool(start_at_login.set));
    connect(login_switch, &QCheckBox::toggled, this,
            [login_switch, set = std::move(start_at_login.set)](bool on) {
                if (set && set(on))
                    return;
                // Refused: the switch shows what is in force.
                const QSignalBlocker quiet(login_switch);
                login_switch->setChecked(!on);
            });
    stack(column, login_switch, 5, 5);

    stack(column, heading(this, "quake_heading_label", QStringLiteral("緊急地震速報設定")), 30, 10);

    // Each widget is given its current value before it is connected: showing the
    // settings writes nothing into them.
    const bool enabled = config_->eq_enabled();
    const AlertArea area = config_->area();

    auto *eq_switch = new ToggleSwitch(QStringLiteral("通知を有効にする"), this);
    eq_switch->setObjectName(QStringLiteral("eq_enabled_switch"));
    eq_switch->setFont(body);
    eq_switch->setChecked(enabled);
    connect(eq_switch, &QCheckBox::toggled, this, [this](bool on) {
        config_->set_eq_enabled(on);
        Q_EMIT settings_changed();
    });
    stack(column, eq_switch, 5, 5);

    auto *area_menu = new QComboBox(this);
    area_menu->setObjectName(QStringLiteral("area_menu"));
    area_menu->setFont(body);
    area_menu->setMinimumWidth(160);
    area_menu->setMaxVisibleItems(15);
    area_menu->addItems(prefectures);
    area_menu->setCurrentIndex(area_menu->findText(area.my_area));
    // activated: the user's choice, also when it is the one already shown.
    connect(area_menu, &QComboBox::textActivated, this, [this](const QString &name) {
        config_->set_my_area(name);
        Q_EMIT settings_changed();
    });
    stack(column, area_menu, 15, 15);

    auto *level_menu = new QComboBox(this);
    level_menu->setObjectName(QStringLiteral("min_intensity_menu"));
    level_menu->setFont(body);
    level_menu->setMinimumWidth(160);
    // The intensities 1 to 4, each with its whole level as the item's data.
    for (int level = 1; level <= 4; ++level)
        level_menu->addItem(Intensity::from_whole(level).label(), level);
    level_menu->setCurrentIndex(level_menu->findData(area.min_intensity));
    // activated: the user's choice, also when it is the one already shown.
    connect(level_menu, &QComboBox::activated, this, [this, level_menu](int index) {
        config_->set_min_intensity(level_menu->itemData(index).toInt());
        Q_EMIT settings_changed();
    });
    stack(column, level_menu, 5, 5);

    // Lets the user see and hear an alert before a real earthquake brings one.
    auto *test_btn = new QPushButton(QStringLiteral("テスト通知"), this);
    test_btn->setObjectName(QStringLiteral("test_alert_btn"));
    test_btn->setFont(body);
    test_btn->setMinimumSize(140, 32);
    test_btn->setCursor(Qt::PointingHandCursor);
    connect(test_btn, &QPushButton::clicked, this, [area_menu, level_menu, raise = std::move(test_alert)] {
        if (raise)
            raise(area_menu->currentText(), level_menu->currentData().toInt());
    });
    stack(column, test_btn, 15, 0);

    auto *close_btn = new QPushButton(QStringLiteral("閉じる"), this);
    close_btn->setObjectName(QStringLiteral("close_btn"));
    close_btn->setFont(body);
    close_btn->setMinimumSize(140, 32);
    close_btn->setCursor(Qt::PointingHandCursor);
    connect(close_btn, &QPushButton::clicked, this, &QWidget::close);
    stack(column, close_btn, 40, 40);
    column->addStretch(1);

    // The map data's terms of use want their credit line where the data is
    // used; below it, the version, the licence and the way to the rest.
    auto *credits = new QLabel(this);
    credits->setObjectName(QStringLiteral("credits_label"));
    credits->setFont(ui_font(FontFace::Hiragino, 11));
    credits->setAlignment(Qt::AlignCenter);
    credits->setWordWrap(true);
    credits->setTextFormat(Qt::RichText);
    credits->setContentsMargins(12, 0, 12, 8);
    connect(credits, &QLabel::linkActivated, this, [this] {
        if (!about_)
            about_ = new AboutWindow(this);
        about_->show();
        about_->raise();
        about_->activateWindow();
    });
    column->addWidget(credits);

    restyle();
    connect(&Appearance::instance(), &Appearance::mode_changed, this, &SettingsDialog::restyle);
}

void SettingsDialog::restyle()
{
    // The segmented button in the two-tone look of a theme's segmented control:
    // the chosen half in the accent colour, the other in grey.
    const Appearance &a = Appearance::instance();
    const QString chosen = a.current({QStringLiteral("#3b8ed0"), QStringLiteral("#1f6aa5")});
    const QString other = a.current({QStringLiteral("#979da2"), QStringLiteral("#4a4d50")});
    const QString rules = QStringLiteral(
        "QPushButton { background-color: %1; color: white; border: none; padding: 4px 18px; }"
        "QPushButton:checked { background-color: %2; }"
        "QPushButton:hover:!checked { background-color: %3; }"
        "#appearance_dark_btn { border-top-left-radius: 6px; border-bottom-left-radius: 6px; }"
        "#appearance_light_btn { border-top-right-radius: 6px; border-bottom-right-radius: 6px; }");
    const QString hover = a.current({QStringLiteral("#7f868c"), QStringLiteral("#5c6064")});
    findChild<QWidget *>(QStringLiteral("appearance_btns"))->setStyleSheet(rules.arg(other, chosen, hover));

    // Small print that still reads on either background (contrast 4.5:1 and more).
    const QString quiet = a.current({QStringLiteral("#4d4d4d"), QStringLiteral("#b3b3b3")});
    const QString link = a.current({QStringLiteral("#1f5fa0"), QStringLiteral("#7fb8ea")});
    auto *credits = findChild<QLabel *>(QStringLiteral("credits_label"));
    credits->setStyleSheet(QStringLiteral("#credits_label { color: %1; }").arg(quiet));
    credits->setText(QStringLiteral("%1<br>Lumaroo %2 · %3 · <a href=\"about\" style=\"color: %4;\">"
                                    "このアプリについて</a>")
                         .arg(credit_html(map_credit_ja(), false), QStringLiteral(LUMAROO_VERSION),
                              licence_name().toHtmlEscaped(), link));
}
