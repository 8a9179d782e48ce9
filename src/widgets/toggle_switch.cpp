/*
 * Paints a check box as a sliding switch. sizeHint reserves room for the 40×20 track, a gap and
 * the text. paintEvent draws the track, the knob, a focus ring and the text, taking colours from
 * the palette and the appearance mode. hitButton makes the whole widget clickable.
 */
#include "widgets/toggle_switch.h"

#include "widgets/appearance.h"

#include <QPainter>

namespace {

constexpr int k_track_width = 40;
constexpr int k_track_height = 20;
constexpr int k_text_gap = 10;

}  // namespace

ToggleSwitch::ToggleSwitch(const QString &text, QWidget *parent) : QCheckBox(text, parent)
{
    setCursor(Qt::PointingHandCursor);
}

QSize ToggleSwitch::sizeHint() const
{
    const QFontMetrics metrics(font());
    const int text_width = text().isEmpty() ? 0 : k_text_gap + metrics.horizontalAdvance(text());
    // The extra 2 pixels of width cover the track's 1-pixel left inset and the focus ring's extra
    // pixel on the right. The extra 4 of height leave room for the ring above and below the track.
    return {k_track_width + text_width + 2, std::max(k_track_height, metrics.height()) + 4};
}

bool ToggleSwitch::hitButton(const QPoint &pos) const
{
    // Any point in the widget counts as a hit, so a click on the text toggles it as well as a
    // click on the track.
    return rect().contains(pos);
}

void ToggleSwitch::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPalette &pal = palette();
    const QRectF track(1, (height() - k_track_height) / 2.0, k_track_width, k_track_height);
    // Only the unchecked track's colour depends on the appearance mode; the checked track uses the
    // palette's highlight.
    const QColor off = Appearance::instance().mode() == AppearanceMode::Light ? QColor(0x93, 0x9b, 0xa2)
                                                                              : QColor(0x4a, 0x4d, 0x50);
    p.setPen(Qt::NoPen);
    p.setBrush(isChecked() ? pal.color(QPalette::Highlight) : off);
    p.drawRoundedRect(track, k_track_height / 2.0, k_track_height / 2.0);

    // The knob is 14 pixels across, 3 pixels inside each edge of the 20-pixel track. When checked
    // it sits 3 pixels from the right end, when unchecked 3 pixels from the left.
    const qreal knob = k_track_height - 6;
    const qreal knob_x = isChecked() ? track.right() - 3 - knob : track.left() + 3;
    p.setBrush(QColor(0xf2, 0xf2, 0xf2));
    p.drawEllipse(QRectF(knob_x, track.top() + 3, knob, knob));

    if (hasFocus()) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(pal.color(QPalette::Highlight), 1, Qt::DotLine));
        p.drawRoundedRect(track.adjusted(-1, -1, 1, 1), k_track_height / 2.0 + 1, k_track_height / 2.0 + 1);
    }
    p.setPen(pal.color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    const QRect text_area(static_cast<int>(track.right()) + k_text_gap, 0, width(), height());
    p.drawText(text_area, Qt::AlignVCenter | Qt::AlignLeft, text());
}
