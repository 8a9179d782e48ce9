#pragma once

#include <QHash>
#include <QLabel>
#include <QPixmap>

// A one-line label for very large text that changes often, such as the clock.
// Qt draws glyphs above 64 pixels as outlines, filling paths at every repaint:
// for the 250-pixel clock that was nearly all of the program's idle CPU. This
// label renders each character once into a pixmap and then only copies
// pixmaps. Characters are placed by their advances, which for the clock's
// digits and colon (no kerning between them) is how the text lays them out.
class GlyphCacheLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    const QPixmap &glyph(QChar c);

    QHash<QChar, QPixmap> glyphs_;
};
