/*
 * Builds the full-screen early warning window: a black column with a red heading band, a status
 * line, a row with the map on the left and the place, intensity and countdown labels on the right,
 * and a close button. The constructor lays the widgets out and then calls show_warning, which
 * stores the view, fills the labels and chooses between the cancelled look and the countdown. tick
 * then keeps the map's time and, unless cancelled, the countdown text current, reading the view
 * show_warning stored.
 */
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

EarlyWarningWindow::EarlyWarningWindow(const EarlyWarningView &view, QWidget *main_window,
                                       const QDateTime &now)
    : AlertWindow(Cover::Screen, main_window)
{
    setObjectName(QStringLiteral("early_warning"));
    setWindowTitle(QStringLiteral("緊急地震速報"));
    Appearance::instance().bind(this, {.fill = k_black});

    auto *column = new QVBoxLayout(this);
    design().margins(column, 0, 0, 0, 24);
    design().spacing(column, 12);

    QLabel *heading = add_fixed_label(column, this, QStringLiteral("early_warning_heading_label"),
                                      {.fill = k_band, .text = k_white}, 80, QStringLiteral("緊急地震速報"));
    design().padding(heading, 0, 8, 0, 8);
    status_label_ =
        add_fixed_label(column, this, QStringLiteral("early_warning_status_label"), {.text = k_white}, 30);

    // The map on the left, where the shaking comes from; the texts on the right.
    QVBoxLayout *texts = add_map_row(column, this, QStringLiteral("early_warning_map"), 400, 20, 32, 12,
                                     QMargins(32, 0, 32, 0));
    // Beside the map a long prefecture and range ("鹿児島県 予想震度 6弱程度以上")
    // takes a second line rather than a smaller type.
    place_label_ =
        add_outside_label(texts, this, QStringLiteral("early_warning_place_label"), k_white, 44, 740, 2);
    intensity_label_ =
        add_outside_label(texts, this, QStringLiteral("early_warning_intensity_label"), k_yellow, 56, 740, 2);
    countdown_label_ =
        add_fixed_label(texts, this, QStringLiteral("early_warning_countdown_label"), {.text = k_white}, 80);
    texts->addStretch(1);
    add_close_button(column, this, QStringLiteral("early_warning_close_btn"), 28, QSize(200, 60),
                     {.fill = k_white, .text = k_black, .corner_radius = 10, .flat = true});
    // Only after the labels and map exist; this call also first sets view_, which tick reads.
    show_warning(view, now);
}

void EarlyWarningWindow::show_warning(const EarlyWarningView &view, const QDateTime &now)
{
    // Stored first so that tick below computes the countdown from this view's warning and
    // cancelled flag.
    view_ = view;
    show_map(view.map);
    map_widget_->set_now(now);
    place_label_->show_text(view.place_text);
    intensity_label_->show_text(view.intensity_text);
    status_label_->setText(view.status_text);
    // Cancelled: the status takes the countdown's place in yellow at 80, and the countdown is
    // emptied and hidden so no arrival time lingers.
    if (view.cancelled) {
        // In the countdown's size: nothing is on its way any more.
        Appearance::instance().bind(status_label_, {.text = k_yellow});
        design().font(status_label_, FontFace::Hiragino, 80, true);
        countdown_label_->clear();
        countdown_label_->hide();
    } else {
        // Restores the normal status look, undoing a cancelled look a previous call may have set.
        Appearance::instance().bind(status_label_, {.text = k_white});
        design().font(status_label_, FontFace::Hiragino, 30, true);
        countdown_label_->show();
        // Fills the countdown at once rather than leaving it blank until the next tick.
        tick(now);
    }
    fit();
}

void EarlyWarningWindow::tick(const QDateTime &now)
{
    map_widget_->set_now(now);
    // The map still follows the time, but a hidden countdown is left alone.
    if (view_.cancelled)
        return;
    const QString text = arrival_text(view_.warning, now);
    // Skipping an unchanged text spares the label an update on every tick.
    if (countdown_label_->text() != text)
        countdown_label_->setText(text);
}
