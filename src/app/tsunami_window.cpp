#include "app/tsunami_window.h"

#include "app/widgets/appearance.h"
#include "app/widgets/fitted_label.h"
#include "app/widgets/fonts.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const ColourPair k_white = ColourPair::fixed(QStringLiteral("white"));
const ColourPair k_black = ColourPair::fixed(QStringLiteral("black"));
const ColourPair k_panel{QStringLiteral("white"), QStringLiteral("#1a1a1a")};
const ColourPair k_text{QStringLiteral("black"), QStringLiteral("white")};
// Regions are listed this wide at most on a 1280 x 720 screen.
constexpr int k_text_width = 820;

// JMA's colours for the grades, and a text colour that reads on each.
WidgetColours grade_colours(TsunamiGrade grade)
{
    switch (grade) {
    case TsunamiGrade::MajorWarning:
        return {.fill = ColourPair::fixed(QStringLiteral("#c800ff")), .text = k_white};
    case TsunamiGrade::Warning:
        return {.fill = ColourPair::fixed(QStringLiteral("#ff2800")), .text = k_white};
    case TsunamiGrade::Watch:
        return {.fill = ColourPair::fixed(QStringLiteral("#faf500")), .text = k_black};
    case TsunamiGrade::Unknown:
    case TsunamiGrade::None:
        break;
    }
    return {.fill = ColourPair::fixed(QStringLiteral("#808080")), .text = k_white};
}

}  // namespace

using namespace alert_parts;

TsunamiWindow::TsunamiWindow(const QString &prefecture, QWidget *main_window)
    : AlertWindow(AlarmKind::Tsunami, main_window, Qt::Window | Qt::WindowStaysOnTopHint),
      prefecture_(prefecture)
{
    setObjectName(QStringLiteral("tsunami"));
    setWindowTitle(QStringLiteral("津波情報"));
    Appearance::instance().bind(this, {.fill = grade_colours(TsunamiGrade::Unknown).fill});
    // Laid out for 1280 x 720; a smaller screen gets everything smaller.
    const QRect area = screen_of(main_window)->availableGeometry();
    const double scale = std::clamp(std::min(area.width() / 1280.0, area.height() / 720.0), 0.3, 1.0);
    const auto px = [scale](int size) { return std::max(1, static_cast<int>(size * scale)); };
    auto *rim = new QVBoxLayout(this);
    rim->setContentsMargins(px(10), px(10), px(10), px(10));
    panel_ = new QWidget(this);
    panel_->setObjectName(QStringLiteral("tsunami_panel"));
    Appearance::instance().bind(panel_, {.fill = k_panel});
    rim->addWidget(panel_);

    auto *column = new QVBoxLayout(panel_);
    column->setContentsMargins(px(30), px(16), px(30), px(16));
    column->setSpacing(px(6));
    heading_label_ =
        fixed_label(panel_, QStringLiteral("tsunami_heading_label"),
                    ui_font(FontFace::Hiragino, px(56), true), grade_colours(TsunamiGrade::Unknown));
    heading_label_->setContentsMargins(px(20), px(4), px(20), px(4));
    column->addWidget(heading_label_);
    QLabel *prefecture_label = fixed_label(panel_, QStringLiteral("tsunami_prefecture_label"),
                                           ui_font(FontFace::Hiragino, px(28), true), {.text = k_text});
    prefecture_label->setText(prefecture + QStringLiteral("の沿岸"));
    column->addWidget(prefecture_label);
    column->addSpacing(px(6));
    for (int i = 0; i < k_area_lines; ++i) {
        FittedLabel *label =
            outside_label(panel_, QStringLiteral("tsunami_area_label_%1").arg(i + 1),
                          ui_font(FontFace::Hiragino, px(24), true), k_text, px(k_text_width), 1);
        label->hide();
        column->addWidget(label, 0, Qt::AlignHCenter);
        area_labels_ << label;
    }
    more_label_ = fixed_label(panel_, QStringLiteral("tsunami_more_label"),
                              ui_font(FontFace::Hiragino, px(20)), {.text = k_text});
    more_label_->hide();
    column->addWidget(more_label_);
    status_label_ = fixed_label(panel_, QStringLiteral("tsunami_status_label"),
                                ui_font(FontFace::Hiragino, px(44), true), {.text = k_text});
    status_label_->hide();
    column->addWidget(status_label_);
    column->addSpacing(px(6));

    QPushButton *button =
        close_button(panel_, QStringLiteral("tsunami_close_btn"), ui_font(FontFace::Hiragino, px(18), true),
                     {.fill = ColourPair{QStringLiteral("#3a7ebf"), QStringLiteral("#1f538d")},
                      .text = k_white,
                      .corner_radius = 6,
                      .flat = true});
    button->setMinimumSize(px(160), px(44));
    column->addWidget(button, 0, Qt::AlignHCenter);
    fit_size();
}

void TsunamiWindow::fit_size()
{
    // Centred on the main window's screen and never larger than it, with room
    // for the frame the window manager draws around it.
    const QRect area = screen_of(parentWidget())->availableGeometry();
    const QSize room = (area.size() - QSize(32, 64)).expandedTo(QSize(200, 150));
    resize(sizeHint().expandedTo(QSize(900, 360)).boundedTo(room));
    move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
}

void TsunamiWindow::present()
{
    fit_size();
    show();
    raise();
    activateWindow();
}

void TsunamiWindow::show_forecast(const TsunamiForecast &forecast)
{
    grade_ = forecast.grade;
    lifted_at_.reset();
    const WidgetColours colours = grade_colours(grade_);
    Appearance::instance().bind(this, {.fill = colours.fill});
    Appearance::instance().bind(heading_label_, colours);
    heading_label_->setText(tsunami_grade_text(grade_));
    status_label_->hide();
    const qsizetype shown = std::min<qsizetype>(forecast.areas.size(), k_area_lines);
    // With more regions than lines, the last line sums up the rest.
    const qsizetype listed = forecast.areas.size() > k_area_lines ? shown - 1 : shown;
    for (qsizetype i = 0; i < area_labels_.size(); ++i) {
        FittedLabel *label = area_labels_[i];
        if (i < listed) {
            label->show_text(tsunami_area_text(forecast.areas[i]));
            label->show();
        } else {
            label->hide();
        }
    }
    more_label_->setVisible(listed < forecast.areas.size());
    more_label_->setText(QStringLiteral("ほか %1 区域").arg(forecast.areas.size() - listed));
    fit_size();
}

void TsunamiWindow::show_lifted(const QDateTime &now)
{
    if (lifted_at_)
        return;
    lifted_at_ = now;
    status_label_->setText(QStringLiteral("解除"));
    status_label_->show();
    fit_size();
}

void TsunamiWindow::tick(const QDateTime &now)
{
    if (lifted_at_ && lifted_at_->secsTo(now) >= k_lifted_close_s)
        close();
}
