#pragma once

#include <QFont>
#include <QString>

// Breaks one paragraph of plain text into lines of at most `width` pixels in
// `font` and keeps at most `max_lines` of them, the last one elided with "…"
// when text is left over. The lines are joined with '\n', so a label as wide as
// its longest line shows exactly these lines. Text that fits in one line comes
// back unchanged. Words longer than a line are broken anywhere rather than
// overflowing.
QString fit_to_lines(const QString &text, const QFont &font, int width, int max_lines);
