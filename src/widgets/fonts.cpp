#include "widgets/fonts.h"

#include <QStringList>

namespace {

// Japanese first for Hiragino, Latin first for Arial; the symbol faces close
// both lists. Windows: Yu Gothic UI / Meiryo for Japanese, Segoe UI Symbol and
// Segoe UI Emoji for ⚙ ⛶ ❐ ♫ ⏮ ⏯ ⏭. Debian: Noto Sans CJK JP (fonts-noto-cjk),
// Liberation Sans (fonts-liberation2, metric twin of Arial), DejaVu Sans for
// ⚙ ❐ ♫, Noto Sans Symbols for ⛶, Noto Sans Symbols 2 for ⏮ ⏯ ⏭.
const QStringList &symbol_families()
{
    static const QStringList families = {
        QStringLiteral("Segoe UI Symbol"),     QStringLiteral("Segoe UI Emoji"),
        QStringLiteral("DejaVu Sans"),         QStringLiteral("Noto Sans Symbols"),
        QStringLiteral("Noto Sans Symbols 2"),
    };
    return families;
}

}  // namespace

QFont ui_font(FontFace face, int pixel_size, bool bold)
{
    QStringList families;
    if (face == FontFace::Hiragino) {
        families = {QStringLiteral("Hiragino Sans"), QStringLiteral("Yu Gothic UI"),
                    QStringLiteral("Meiryo"),        QStringLiteral("Noto Sans CJK JP"),
                    QStringLiteral("Arial"),         QStringLiteral("Liberation Sans")};
    } else {
        families = {QStringLiteral("Arial"), QStringLiteral("Liberation Sans"),
                    QStringLiteral("Yu Gothic UI"), QStringLiteral("Meiryo"),
                    QStringLiteral("Noto Sans CJK JP")};
    }
    families += symbol_families();
    QFont font;
    font.setFamilies(families);
    font.setPixelSize(pixel_size);
    font.setBold(bold);
    return font;
}
