/*
 * Draws one centred line by copying a cached pixmap per character to x positions summed from
 * rounded-up advances. edges_of() is the one source of those positions for sizing, painting and
 * setText(). When a new text leaves every edge where it was, only the cells of the characters that
 * differ are repainted. The cache is emptied on a font, palette or style change, and whenever it
 * would pass k_max_glyphs.
 */
#include "widgets/glyph_cache_label.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QRegion>

#include <cmath>

namespace {

// The clock needs eleven characters; anything beyond this many distinct ones
// starts the cache afresh rather than letting it grow.
constexpr qsizetype k_max_glyphs = 64;

}  // namespace

GlyphCacheLabel::GlyphCacheLabel(QWidget *parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

int GlyphCacheLabel::advance(QChar c) const
{
    // Rounded up so edges are whole pixels and each glyph pixmap is exactly as wide as its cell:
    // 137.3 becomes 138.
    return int(std::ceil(QFontMetricsF(font()).horizontalAdvance(c)));
}

std::vector<int> GlyphCacheLabel::edges_of(const QString &text) const
{
    int width = 0;
    for (QChar c : text)
        width += advance(c);
    const QRect area = contentsRect();
    std::vector<int> edges;
    edges.reserve(std::size_t(text.size()) + 1);
    // An odd leftover pixel goes to the right; text wider than the area starts left of it.
    int x = area.x() + (area.width() - width) / 2;
    edges.push_back(x);
    for (QChar c : text) {
        x += advance(c);
        edges.push_back(x);
    }
    return edges;
}

void GlyphCacheLabel::setText(const QString &text)
{
    if (text == text_)
        return;
    const std::vector<int> before = edges_of(text_);
    const std::vector<int> after = edges_of(text);
    // Equal edges mean the same length and the same width at each place, as with "12:34" to
    // "12:35"; otherwise the size and the whole line are redone.
    if (before != after) {
        text_ = text;
        updateGeometry();
        update();
        return;
    }
    // Same places: only the characters that differ need painting again.
    QRegion changed;
    const QRect area = contentsRect();
    for (qsizetype i = 0; i < text.size(); ++i)
        if (text.at(i) != text_.at(i))
            changed += QRect(after[std::size_t(i)], area.y(),
                             after[std::size_t(i) + 1] - after[std::size_t(i)], area.height());
    text_ = text;
    update(changed);
}

QSize GlyphCacheLabel::sizeHint() const
{
    const std::vector<int> edges = edges_of(text_);
    const QMargins m = contentsMargins();
    // Exactly the line's width and the font height plus margins, which minimumSizeHint() also
    // returns.
    return {edges.back() - edges.front() + m.left() + m.right(),
            int(std::ceil(QFontMetricsF(font()).height())) + m.top() + m.bottom()};
}

QSize GlyphCacheLabel::minimumSizeHint() const
{
    return sizeHint();
}

const QPixmap &GlyphCacheLabel::glyph(QChar c)
{
    auto it = glyphs_.find(c);
    if (it != glyphs_.end())
        return *it;
    if (glyphs_.size() >= k_max_glyphs)
        glyphs_.clear();

    const QFontMetricsF metrics(font());
    const qreal ratio = devicePixelRatioF();
    const QSize size(advance(c), int(std::ceil(metrics.height())));
    // Made in device pixels with the ratio set, so the glyph stays sharp on high-density screens.
    QPixmap pixmap(size * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setFont(font());
    // The colour is baked into the pixmap, which is why a palette change must empty the cache.
    painter.setPen(palette().color(foregroundRole()));
    painter.drawText(QPointF(0, metrics.ascent()), QString(c));
    painter.end();
    return *glyphs_.insert(c, pixmap);
}

void GlyphCacheLabel::paintEvent(QPaintEvent *)
{
    const std::vector<int> edges = edges_of(text_);
    const QRect area = contentsRect();
    // Centred vertically in the contents rect.
    const int y = area.y() + (area.height() - int(std::ceil(QFontMetricsF(font()).height()))) / 2;
    QPainter painter(this);
    for (qsizetype i = 0; i < text_.size(); ++i)
        painter.drawPixmap(QPoint(edges[std::size_t(i)], y), glyph(text_.at(i)));
}

void GlyphCacheLabel::changeEvent(QEvent *event)
{
    // A new colour (appearance switch), font or style makes every glyph stale.
    switch (event->type()) {
    case QEvent::FontChange:
    case QEvent::PaletteChange:
    case QEvent::StyleChange:
        glyphs_.clear();
        updateGeometry();
        update();
        break;
    default:
        break;
    }
    QWidget::changeEvent(event);
}
