#include "app/early_warning_window.h"

#include "app/widgets/appearance.h"
#include "app/widgets/fitted_label.h"
#include "app/widgets/fonts.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The same in light and dark appearance: an alarm, not decoration.
const ColourPair k_black = ColourPair::fixed(QStringLiteral("black"));
const ColourPair k_band = ColourPair::fixed(QStringLiteral("#cc0000"));
const ColourPair k_white = ColourPair::fixed(QStringLiteral("white"));
const ColourPair k_yellow = ColourPair::fixed(QStringLiteral("#ffd400"));

}  // namespace

using namespace alert_parts;

EarlyWarningWindow::EarlyWarningWindow(const QString &prefecture, QWidget *main_window)
    : AlertWindow(AlarmKind::EarlyWarning, main_window,
                  Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      prefecture_(prefecture)
{
    setObjectName(QStringLiteral("early_warning"));
    setWindowTitle(QStringLiteral("緊急地震速報"));
    setCursor(Qt::PointingHandCursor);
    set_closes_on_click(true);
    Appearance::instance().bind(this, {.fill = k_black});

    const QRect area = screen_of(main_window)->geometry();
    setGeometry(area);
    // Sizes follow the screen (laid out for 1280 x 720), so a wall display
    // gets letters in proportion and a small screen still holds everything.
    const double scale = std::max(std::min(area.width() / 1280.0, area.height() / 720.0), 0.3);
    const auto px = [scale](int size) { return std::max(1, static_cast<int>(size * scale)); };
    const int text_width = area.width() - 2 * px(40);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, px(24));
    column->setSpacing(px(12));

    QLabel *heading =
        fixed_label(this, QStringLiteral("early_warning_heading_label"),
                    ui_font(FontFace::Hiragino, px(96), true), {.fill = k_band, .text = k_white});
    heading->setText(QStringLiteral("緊急地震速報"));
    heading->setContentsMargins(0, px(12), 0, px(12));
    column->addWidget(heading);

    status_label_ = fixed_label(this, QStringLiteral("early_warning_status_label"),
                                ui_font(FontFace::Hiragino, px(30), true), {.text = k_white});
    column->addWidget(status_label_);
    column->addStretch(1);
    place_label_ = outside_label(this, QStringLiteral("early_warning_place_label"),
                                 ui_font(FontFace::Hiragino, px(48), true), k_white, text_width, 1);
    column->addWidget(place_label_, 0, Qt::AlignHCenter);
    intensity_label_ = outside_label(this, QStringLiteral("early_warning_intensity_label"),
                                     ui_font(FontFace::Hiragino, px(64), true), k_yellow, text_width, 1);
    column->addWidget(intensity_label_, 0, Qt::AlignHCenter);
    countdown_label_ = fixed_label(this, QStringLiteral("early_warning_countdown_label"),
                                   ui_font(FontFace::Hiragino, px(96), true), {.text = k_white});
    column->addWidget(countdown_label_);
    column->addStretch(1);

    QPushButton *button = close_button(
        this, QStringLiteral("early_warning_close_btn"), ui_font(FontFace::Hiragino, px(28), true),
        {.fill = k_white, .text = k_black, .corner_radius = px(10), .flat = true});
    button->setMinimumSize(px(200), px(60));
    column->addWidget(button, 0, Qt::AlignHCenter);
}

void EarlyWarningWindow::present()
{
    showFullScreen();
    raise();
    // Keyboard focus here, so that Escape closes this window and never reaches
    // the main window's own Escape binding.
    activateWindow();
}

void EarlyWarningWindow::show_warning(const EarlyWarning &warning, const QDateTime &now)
{
    warning_ = warning;
    status_label_->setText(warning.serial > 0 ? QStringLiteral("第%1報").arg(warning.serial) : QString());
    place_label_->show_text(QStringLiteral("震源: ") + warning.place.value_or(QStringLiteral("不明")));
    intensity_label_->show_text(prefecture_ + QStringLiteral(" 予想震度 ") +
                                predicted_intensity_text(warning.scale_from, warning.scale_to));
    tick(now);
}

void EarlyWarningWindow::show_cancelled(const QDateTime &now)
{
    if (cancelled_at_)
        return;
    cancelled_at_ = now;
    status_label_->setText(QStringLiteral("取り消されました"));
    Appearance::instance().bind(status_label_, {.text = k_yellow});
    // In the countdown's size, and in its place: nothing is on its way any more.
    status_label_->setFont(countdown_label_->font());
    countdown_label_->clear();
    countdown_label_->hide();
}

void EarlyWarningWindow::tick(const QDateTime &now)
{
    if (cancelled_at_) {
        if (cancelled_at_->secsTo(now) >= k_cancelled_close_s)
            close();
        return;
    }
    const QString text = arrival_text(warning_, now);
    if (countdown_label_->text() != text)
        countdown_label_->setText(text);
}
