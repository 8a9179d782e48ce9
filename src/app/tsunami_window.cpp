#include "app/tsunami_window.h"

#include "widgets/appearance.h"
#include "widgets/fitted_label.h"
#include "widgets/fonts.h"
#include "widgets/quake_map_widget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const ColourPair k_white = ColourPair::fixed(QStringLiteral("white"));
const ColourPair k_panel{QStringLiteral("white"), QStringLiteral("#1a1a1a")};
const ColourPair k_text{QStringLiteral("black"), QStringLiteral("white")};

}  // namespace

using namespace alert_parts;

TsunamiWindow::TsunamiWindow(const TsunamiView &view, QWidget *main_window)
    : AlertWindow(AlertKind::Tsunami, Cover::Centred, main_window)
{
    setObjectName(QStringLiteral("tsunami"));
    setWindowTitle(QStringLiteral("津波情報"));
    auto *rim = new QVBoxLayout(this);
    design().margins(rim, 10, 10, 10, 10);
    panel_ = new QWidget(this);
    panel_->setObjectName(QStringLiteral("tsunami_panel"));
    Appearance::instance().bind(panel_, {.fill = k_panel});
    rim->addWidget(panel_);

    auto *column = new QVBoxLayout(panel_);
    design().margins(column, 30, 16, 30, 16);
    design().spacing(column, 6);
    heading_label_ = fixed_label(panel_, QStringLiteral("tsunami_heading_label"), {});
    design().font(heading_label_, FontFace::Hiragino, 56, true);
    design().padding(heading_label_, 20, 4, 20, 4);
    column->addWidget(heading_label_);
    prefecture_label_ = fixed_label(panel_, QStringLiteral("tsunami_prefecture_label"), {.text = k_text});
    design().font(prefecture_label_, FontFace::Hiragino, 28, true);
    column->addWidget(prefecture_label_);
    design().add_spacing(column, 6);
    // The coasts on a map on the left, the prefecture's regions on the right.
    auto *row = new QHBoxLayout;
    design().spacing(row, 24);
    column->addLayout(row, 1);
    map_widget_ = map_view(panel_, QStringLiteral("tsunami_map"), design(), 400, 400, 16);
    row->addWidget(map_widget_, 1);
    auto *areas = new QVBoxLayout;
    design().spacing(areas, 6);
    row->addLayout(areas);
    areas->addStretch(1);
    for (int i = 0; i < k_area_lines; ++i) {
        FittedLabel *label =
            outside_label(panel_, QStringLiteral("tsunami_area_label_%1").arg(i + 1), k_text, 1);
        design().font(label, FontFace::Hiragino, 24, true);
        design().wrap_length(label, 640);
        label->hide();
        areas->addWidget(label, 0, Qt::AlignHCenter);
        area_labels_ << label;
    }
    more_label_ = fixed_label(panel_, QStringLiteral("tsunami_more_label"), {.text = k_text});
    design().font(more_label_, FontFace::Hiragino, 20);
    more_label_->hide();
    areas->addWidget(more_label_);
    areas->addStretch(1);
    status_label_ = fixed_label(panel_, QStringLiteral("tsunami_status_label"), {.text = k_text});
    design().font(status_label_, FontFace::Hiragino, 44, true);
    status_label_->hide();
    column->addWidget(status_label_);
    design().add_spacing(column, 6);

    QPushButton *button = close_button(panel_, QStringLiteral("tsunami_close_btn"));
    design().font(button, FontFace::Hiragino, 18, true);
    design().minimum_size(button, 160, 44);
    design().colours(button, {.fill = ColourPair{QStringLiteral("#3a7ebf"), QStringLiteral("#1f538d")},
                              .text = k_white,
                              .corner_radius = 6,
                              .flat = true});
    column->addWidget(button, 0, Qt::AlignHCenter);
    set_least_size(1100, 560);
    show_forecast(view);
}

void TsunamiWindow::present()
{
    fit();
    show();
    raise();
    activateWindow();
}

void TsunamiWindow::show_forecast(const TsunamiView &view)
{
    grade_ = view.grade;
    lifted_ = !view.status_text.isEmpty();
    const WidgetColours grade_colours{.fill = ColourPair::fixed(view.colours.fill),
                                      .text = ColourPair::fixed(view.colours.text)};
    Appearance::instance().bind(this, {.fill = grade_colours.fill});
    Appearance::instance().bind(heading_label_, grade_colours);
    heading_label_->setText(view.heading_text);
    prefecture_label_->setText(view.prefecture_text);
    const qsizetype count = view.area_lines.size();
    // With more regions than lines, the last line sums up the rest.
    const qsizetype listed = count > k_area_lines ? k_area_lines - 1 : count;
    for (qsizetype i = 0; i < area_labels_.size(); ++i) {
        FittedLabel *label = area_labels_[i];
        if (i < listed)
            label->show_text(view.area_lines[i]);
        label->setVisible(i < listed);
    }
    more_label_->setVisible(listed < count);
    more_label_->setText(QStringLiteral("ほか %1 区域").arg(count - listed));
    status_label_->setText(view.status_text);
    status_label_->setVisible(lifted_);
    show_map(view.map);
    fit();
}
