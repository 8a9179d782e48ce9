#include "widgets/fitted_label.h"

#include "widgets/line_fit.h"

#include <QEvent>

FittedLabel::FittedLabel(int wrap_length, int max_lines, QWidget *parent)
    : QLabel(parent), wrap_length_(wrap_length), max_lines_(max_lines)
{
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignCenter);
    // The size of its lines, neither squeezed nor stretched by the layout.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void FittedLabel::show_text(const QString &text)
{
    QString source = text.size() > k_max_outside_text ? cut_text(text) + u'…' : text;
    if (source == source_ && this->text() == shown_)
        return;
    source_ = std::move(source);
    refit();
}

void FittedLabel::set_wrap_length(int wrap_length)
{
    if (wrap_length == wrap_length_)
        return;
    wrap_length_ = wrap_length;
    if (text() == shown_)
        refit();
}

void FittedLabel::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    // Only what show_text fitted: a text set directly (a placeholder) stays as it is.
    if (event->type() == QEvent::FontChange && text() == shown_)
        refit();
}

void FittedLabel::refit()
{
    shown_ = fit_to_lines(source_, font(), wrap_length_, max_lines_);
    if (shown_ != text())
        setText(shown_);
}
