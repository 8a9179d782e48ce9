#include "app/early_warning_window.h"

#include "widgets/appearance.h"
#include "widgets/fitted_label.h"
#include "widgets/fonts.h"
#include "widgets/quake_map_widget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The same in light and dark appearance: an alarm, not decoration.
const ColourPair k_black = ColourPair::fixed(QStringLiteral("black"));
const ColourPair k_band = ColourPair::fixed(QStringLiteral("#cc0000"));
const ColourPair k_white = ColourPair::fixed(QStringLiteral("white"));
const ColourPair k_yellow = ColourPair::fixed(QStringLiteral("#ffd400"));

}  // namespace

using namespace alert_parts;

EarlyWarningWindow::EarlyWarningWindow(const EarlyWarningView &view, QWidget *main_window,
                                       const QDateTime &now)
    : AlertWindow(AlertKind::EarlyWarning, Cover::Screen, main_window)
{
    setObjectName(QStringLiteral("early_warning"));
    setWindowTitle(QStringLiteral("緊急地震速報"));
    Appearance::instance().bind(this, {.fill = k_black});

    auto *column = new QVBoxLayout(this);
    design().margins(column, 0, 0, 0, 24);
    design().spacing(column, 12);

    QLabel *heading = fixed_label(this, QStringLiteral("early_warning_heading_label"),
                                  {.fill = k_band, .text = k_white}, QStringLiteral("緊急地震速報"));
    design().font(heading, FontFace::Hiragino, 80, true);
    design().padding(heading, 0, 8, 0, 8);
    column->addWidget(heading);

    status_label_ = fixed_label(this, QStringLiteral("early_warning_status_label"), {.text = k_white});
    design().font(status_label_, FontFace::Hiragino, 30, true);
    column->addWidget(status_label_);

    // The map on the left, where the shaking comes from; the texts on the right.
    auto *row = new QHBoxLayout;
    design().margins(row, 32, 0, 32, 0);
    design().spacing(row, 32);
    column->addLayout(row, 1);
    map_widget_ = map_view(this, QStringLiteral("early_warning_map"), design(), 400, 400, 20);
    row->addWidget(map_widget_, 1);
    auto *texts = new QVBoxLayout;
    design().spacing(texts, 12);
    row->addLayout(texts);
    texts->addStretch(1);
    // Beside the map a long prefecture and range ("鹿児島県 予想震度 6弱程度以上")
    // takes a second line rather than a smaller type.
    place_label_ = outside_label(this, QStringLiteral("early_warning_place_label"), k_white, 2);
    design().font(place_label_, FontFace::Hiragino, 44, true);
    design().wrap_length(place_label_, 740);
    texts->addWidget(place_label_, 0, Qt::AlignHCenter);
    intensity_label_ = outside_label(this, QStringLiteral("early_warning_intensity_label"), k_yellow, 2);
    design().font(intensity_label_, FontFace::Hiragino, 56, true);
    design().wrap_length(intensity_label_, 740);
    texts->addWidget(intensity_label_, 0, Qt::AlignHCenter);
    countdown_label_ = fixed_label(this, QStringLiteral("early_warning_countdown_label"), {.text = k_white});
    design().font(countdown_label_, FontFace::Hiragino, 80, true);
    texts->addWidget(countdown_label_);
    texts->addStretch(1);

    QPushButton *button = close_button(this, QStringLiteral("early_warning_close_btn"));
    design().font(button, FontFace::Hiragino, 28, true);
    design().minimum_size(button, 200, 60);
    design().colours(button, {.fill = k_white, .text = k_black, .corner_radius = 10, .flat = true});
    column->addWidget(button, 0, Qt::AlignHCenter);
    show_warning(view, now);
}

void EarlyWarningWindow::present()
{
    fit();
    showFullScreen();
    raise();
    // Keyboard focus here, so that Escape closes this window and never reaches
    // the main window's own Escape binding.
    activateWindow();
}

void EarlyWarningWindow::show_warning(const EarlyWarningView &view, const QDateTime &now)
{
    view_ = view;
    show_map(view.map);
    map_widget_->set_now(now);
    place_label_->show_text(view.place_text);
    intensity_label_->show_text(view.intensity_text);
    status_label_->setText(view.status_text);
    if (view.cancelled) {
        // In the countdown's size: nothing is on its way any more.
        Appearance::instance().bind(status_label_, {.text = k_yellow});
        design().font(status_label_, FontFace::Hiragino, 80, true);
        countdown_label_->clear();
        countdown_label_->hide();
    } else {
        Appearance::instance().bind(status_label_, {.text = k_white});
        design().font(status_label_, FontFace::Hiragino, 30, true);
        countdown_label_->show();
        tick(now);
    }
    fit();
}

void EarlyWarningWindow::tick(const QDateTime &now)
{
    map_widget_->set_now(now);
    if (view_.cancelled)
        return;
    const QString text = arrival_text(view_.warning, now);
    if (countdown_label_->text() != text)
        countdown_label_->setText(text);
}
