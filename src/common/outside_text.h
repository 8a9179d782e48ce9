#pragma once

#include <QString>

// At most this many characters of any text from outside (a report's place, a
// feed's headline, a player's title) are kept: far more than a few lines of
// the widest label can show, and a bound on what is held however much the
// service sends.
inline constexpr qsizetype k_max_outside_text = 2048;

// `text` cut to `length` characters, never between the halves of a surrogate pair.
QString cut_text(const QString &text, qsizetype length = k_max_outside_text);
