/*
 * Draws the label's text by copying one cached pixmap per character instead of painting glyph
 * outlines at each repaint. paintEvent centres the row using the same rounded-up advances that
 * glyph() uses as pixmap widths, then asks glyph() for each character in turn. changeEvent empties
 * the cache on font, palette or style changes, so the next paint renders fresh pixmaps.
 */
#include "platform/glyph_cache_label.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace {

// The clock needs eleven characters; anything beyond this many distinct ones
// starts the cache afresh rather than letting it grow.
constexpr qsizetype k_max_glyphs = 64;

}  // namespace

const QPixmap &GlyphCacheLabel::glyph(QChar c)
{
    auto it = glyphs_.find(c);
    if (it != glyphs_.end())
        return *it;
    // Clearing before the insert keeps the cache at no more than 64 entries.
    if (glyphs_.size() >= k_max_glyphs)
        glyphs_.clear();

    const QFontMetricsF metrics(font());
    const qreal ratio = devicePixelRatioF();
    // Advances round up. For example, 137.4 gives 138 logical pixels, or 276 device pixels at
    // ratio 2.
    const QSize size(int(std::ceil(metrics.horizontalAdvance(c))), int(std::ceil(metrics.height())));
    QPixmap pixmap(size * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setFont(font());
    painter.setPen(palette().color(foregroundRole()));
    // The baseline is placed at the ascent, so the glyph's cell starts at the pixmap's top.
    painter.drawText(QPointF(0, metrics.ascent()), QString(c));
    painter.end();
    return *glyphs_.insert(c, pixmap);
}

void GlyphCacheLabel::paintEvent(QPaintEvent *)
{
    const QString shown = text();
    const QFontMetricsF metrics(font());
    qreal width = 0;
    // Rounding each advance up as glyph() does makes this width equal the sum of the drawn pixmap
    // widths.
    for (QChar c : shown)
        width += std::ceil(metrics.horizontalAdvance(c));
    const QRect area = contentsRect();
    qreal x = area.x() + std::round((area.width() - width) / 2);
    const qreal y = area.y() + std::round((area.height() - metrics.height()) / 2);

    QPainter painter(this);
    for (QChar c : shown) {
        const QPixmap &pixmap = glyph(c);
        painter.drawPixmap(QPointF(x, y), pixmap);
        // Stepping by logical width keeps the x position in the same units as the centring above.
        x += pixmap.width() / pixmap.devicePixelRatio();
    }
}

void GlyphCacheLabel::changeEvent(QEvent *event)
{
    // A new colour (appearance switch), font or screen makes every glyph stale.
    switch (event->type()) {
    case QEvent::FontChange:
    case QEvent::PaletteChange:
    case QEvent::StyleChange:
        glyphs_.clear();
        break;
    default:
        break;
    }
    QLabel::changeEvent(event);
}
