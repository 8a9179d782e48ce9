/*
 * Builds the tsunami window once and refills it for each forecast. The constructor lays out a
 * rimmed panel with a heading, the prefecture, a map row whose right column holds the area labels
 * and a "more" line, then a status line and a close button; rows that may be empty start hidden.
 * It ends by calling show_forecast, so the first forecast and later ones take the same path.
 */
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
// The panel follows the appearance; only the outer rim and the heading take the grade's colours.
const ColourPair k_panel{QStringLiteral("white"), QStringLiteral("#1a1a1a")};
const ColourPair k_text{QStringLiteral("black"), QStringLiteral("white")};

}  // namespace

TsunamiWindow::TsunamiWindow(const TsunamiView &view, QWidget *main_window)
    : AlertWindow(Cover::Centred, main_window)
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
    heading_label_ = add_fixed_label(column, panel_, QStringLiteral("tsunami_heading_label"), {}, 56);
    design().padding(heading_label_, 20, 4, 20, 4);
    prefecture_label_ =
        add_fixed_label(column, panel_, QStringLiteral("tsunami_prefecture_label"), {.text = k_text}, 28);
    design().add_spacing(column, 6);
    // The coasts on a map on the left, the prefecture's regions on the right.
    QVBoxLayout *areas = add_map_row(column, panel_, QStringLiteral("tsunami_map"), 400, 16, 24, 6);
    // One label per possible line, made once here; show_forecast shows or hides them for each
    // view.
    for (qsizetype i = 0; i < k_tsunami_area_lines; ++i) {
        FittedLabel *label = add_outside_label(
            areas, panel_, QStringLiteral("tsunami_area_label_%1").arg(i + 1), k_text, 24, 640, 1);
        label->hide();
        area_labels_ << label;
    }
    more_label_ =
        add_fixed_label(areas, panel_, QStringLiteral("tsunami_more_label"), {.text = k_text}, 20, {}, false);
    more_label_->hide();
    areas->addStretch(1);
    status_label_ =
        add_fixed_label(column, panel_, QStringLiteral("tsunami_status_label"), {.text = k_text}, 44);
    status_label_->hide();
    design().add_spacing(column, 6);
    add_close_button(column, panel_, QStringLiteral("tsunami_close_btn"), 18, QSize(160, 44),
                     {.fill = ColourPair{QStringLiteral("#3a7ebf"), QStringLiteral("#1f538d")},
                      .text = k_white,
                      .corner_radius = 6,
                      .flat = true});
    set_least_size(1100, 560);
    show_forecast(view);
}

void TsunamiWindow::show_forecast(const TsunamiView &view)
{
    // Grade colours are fixed pairs, so switching between light and dark leaves them as the view
    // gives them.
    const WidgetColours grade_colours{.fill = ColourPair::fixed(view.colours.fill),
                                      .text = ColourPair::fixed(view.colours.text)};
    // The window's fill shows in the margin around the panel, so it paints the rim in the grade
    // colour.
    Appearance::instance().bind(this, {.fill = grade_colours.fill});
    Appearance::instance().bind(heading_label_, grade_colours);
    heading_label_->setText(view.heading_text);
    prefecture_label_->setText(view.prefecture_text);
    for (qsizetype i = 0; i < area_labels_.size(); ++i) {
        FittedLabel *label = area_labels_[i];
        // With three area lines, for example, labels 0 to 2 get text and every later label is
        // hidden, so no text from an earlier forecast stays visible.
        const bool listed = i < view.area_lines.size();
        if (listed)
            label->show_text(view.area_lines[i]);
        label->setVisible(listed);
    }
    more_label_->setText(view.more_text);
    more_label_->setVisible(!view.more_text.isEmpty());
    status_label_->setText(view.status_text);
    // The status line is shown only once the forecast is lifted, whatever its text.
    status_label_->setVisible(view.lifted);
    show_map(view.map);
    // Refitted last, after all visibility changes, so the size matches the rows actually shown.
    fit();
}
