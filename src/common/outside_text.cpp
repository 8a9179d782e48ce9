/*
 * Cuts outside text to a length without splitting a surrogate pair.
 */
#include "common/outside_text.h"

qsizetype cut_length(QStringView text, qsizetype length)
{
    if (text.size() <= length)
        return text.size();
    // For example, length 3 ending on a high surrogate keeps 2.
    if (length > 0 && text[length - 1].isHighSurrogate())
        --length;
    return std::max<qsizetype>(length, 0);
}

QString cut_text(const QString &text, qsizetype length)
{
    return text.left(cut_length(text, length));
}
