#pragma once

#include <QString>
#include <QStringView>

// Text from outside (a report's place, a feed's headline, a player's title)
// is cut to a bound wherever it is kept or laid out, each place with a cap of
// its own, so that no service can make the program hold or lay out without
// bound.

// Kept for display: far more than a few lines of the widest label can show.
inline constexpr qsizetype k_max_outside_text = 2048;

// How many characters of `text` a cut to `length` keeps: `length` at most,
// one less where the cut would fall between the halves of a surrogate pair.
qsizetype cut_length(QStringView text, qsizetype length);

// `text` cut to `length` characters that way.
QString cut_text(const QString &text, qsizetype length = k_max_outside_text);
