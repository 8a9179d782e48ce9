#pragma once

#include <QHash>
#include <QPixmap>
#include <QString>
#include <QWidget>

#include <vector>

// A one-line label for very large text that changes often: the clock. Qt draws
// glyphs above 64 pixels as outlines, filling paths at every repaint; for the
// 250-pixel clock that was nearly all of the program's idle CPU. This label
// renders each character once into a picture and then only copies pictures,
// and a new text repaints only the characters that changed (usually one digit
// a second) instead of the whole line. Characters are placed by their
// advances, which for the clock's digits and colon (no kerning between them)
// is how the text lays them out. The text is centred.
class GlyphCacheLabel : public QWidget {
    Q_OBJECT
public:
    explicit GlyphCacheLabel(QWidget *parent = nullptr);

    QString text() const { return text_; }
    void setText(const QString &text);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // Left edges of each character of `text`, and the right end, in widget
    // coordinates.
    std::vector<int> edges_of(const QString &text) const;
    int advance(QChar c) const;
    const QPixmap &glyph(QChar c);

    QString text_;
    QHash<QChar, QPixmap> glyphs_;
};
