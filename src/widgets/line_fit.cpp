#include "widgets/line_fit.h"

#include "common/outside_text.h"

#include <QFontMetrics>
#include <QStringList>
#include <QTextLayout>
#include <QTextOption>

namespace {

// No more than this can ever be visible in a few lines of a panel at most
// 1280 pixels wide; laying out more would only cost time on the UI thread.
constexpr qsizetype k_max_laid_out_chars = 4096;

}  // namespace

QString fit_to_lines(const QString &text, const QFont &font, int width, int max_lines)
{
    if (max_lines < 1 || width < 1)
        return QString();
    const QString laid_out = cut_text(text, k_max_laid_out_chars);
    QTextLayout layout(laid_out, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);

    QStringList lines;
    qsizetype rest = -1;  // start of the text that did not fit into max_lines
    layout.beginLayout();
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        if (lines.size() == max_lines) {
            rest = line.textStart();
            break;
        }
        lines.append(laid_out.mid(line.textStart(), line.textLength()));
    }
    layout.endLayout();

    const bool cut = rest < 0 && laid_out.size() < text.size();
    if (cut)
        rest = laid_out.size();
    if (rest < 0 && lines.size() <= 1)
        return text;
    if (rest >= 0) {
        // The last line shows as much as fits with the ellipsis after it.
        QString tail = lines.takeLast() + laid_out.sliced(rest);
        if (cut)
            tail += u'…';
        lines.append(QFontMetrics(font).elidedText(tail, Qt::ElideRight, width));
    }
    for (QString &line : lines) {
        while (!line.isEmpty() && line.back().isSpace())
            line.chop(1);
    }
    return lines.join(u'\n');
}
