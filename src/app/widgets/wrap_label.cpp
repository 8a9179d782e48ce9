/*
 * Gives the label a fixed size computed from its text, word-wrapped at the wrap length.
 */
#include "app/widgets/wrap_label.h"

#include <QFontMetrics>

WrapLabel::WrapLabel(int wrap_length, QWidget *parent) : QLabel(parent), wrap_length_(wrap_length)
{
    setWordWrap(true);
    setAlignment(Qt::AlignCenter);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize WrapLabel::sizeHint() const
{
    const QMargins m = contentsMargins();
    // The very tall bound lets the text wrap to any number of lines; the width is capped at the
    // wrap length, and empty text still takes one line's height.
    const QRect text = fontMetrics().boundingRect(QRect(0, 0, wrap_length_, 1 << 20),
                                                  Qt::TextWordWrap | Qt::AlignHCenter, this->text());
    const int h = std::max(text.height(), fontMetrics().height());
    return {std::min(text.width(), wrap_length_) + m.left() + m.right() + 2 * margin(),
            h + m.top() + m.bottom() + 2 * margin()};
}

QSize WrapLabel::minimumSizeHint() const
{
    return sizeHint();
}
