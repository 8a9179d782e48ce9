/*
 * Builds the About window: a rich-text browser above a close button, filled by restyle with the
 * version, the Japanese and English map credit lines and the licence. The constructor lays out the
 * widgets and calls restyle once. restyle runs again on each appearance mode change, finding the
 * browser by its object name and rebuilding its whole content so the link colour follows the mode.
 */
#include "settings/about_window.h"

#include "widgets/appearance.h"
#include "widgets/fonts.h"
#include "settings/credits.h"

#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

AboutWindow::AboutWindow(QWidget *parent) : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("about_window"));
    // Closing deletes the window, so whoever holds it needs a pointer that clears itself, as the
    // settings dialog's QPointer does.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("About Lumaroo"));
    resize(480, 440);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);

    // Rich text, selectable, its links opened in the user's browser.
    auto *text = new QTextBrowser(this);
    text->setObjectName(QStringLiteral("about_text"));
    text->setFont(ui_font(FontFace::Hiragino, 13));
    text->setOpenExternalLinks(true);
    text->setFrameShape(QFrame::NoFrame);
    column->addWidget(text, 1);

    auto *close_btn = new QPushButton(QStringLiteral("閉じる"), this);
    close_btn->setObjectName(QStringLiteral("about_close_btn"));
    close_btn->setFont(ui_font(FontFace::Hiragino, 14));
    close_btn->setMinimumSize(140, 32);
    close_btn->setCursor(Qt::PointingHandCursor);
    connect(close_btn, &QPushButton::clicked, this, &QWidget::close);
    column->addWidget(close_btn, 0, Qt::AlignHCenter);

    restyle();
    connect(&Appearance::instance(), &Appearance::mode_changed, this, &AboutWindow::restyle);
}

void AboutWindow::restyle()
{
    // Links take their colour when the text is read, and the toolkit's blue
    // is unreadable on the dark background: the text is read again.
    auto *text = findChild<QTextBrowser *>(QStringLiteral("about_text"));
    const QString link =
        Appearance::instance().current({QStringLiteral("#1f5fa0"), QStringLiteral("#7fb8ea")});
    // The default style sheet applies only to HTML set after it, which is why setHtml follows.
    text->document()->setDefaultStyleSheet(QStringLiteral("a { color: %1; }").arg(link));
    // The licence's paragraphs, each reflowed to the window's width.
    QString licence;
    // Splitting on blank lines keeps the paragraph breaks while simplified() joins each
    // paragraph's hard-wrapped lines; an unreadable licence gives no paragraphs at all.
    for (const QString &paragraph : licence_text().split(QStringLiteral("\n\n"), Qt::SkipEmptyParts))
        licence += QStringLiteral("<p>%1</p>").arg(paragraph.simplified().toHtmlEscaped());
    text->setHtml(QStringLiteral("<h2>Lumaroo</h2>"
                                 "<p>Version %1<br>"
                                 "大きな時計と和暦の日付、再生中の曲、NHKニュース、地震情報</p>"
                                 "<h3>地図データ / Map data</h3>"
                                 "<p>%2</p><p>%3</p>"
                                 "<h3>ライセンス / Licence</h3>"
                                 "%4")
                      .arg(QStringLiteral(LUMAROO_VERSION), credit_html(map_credit_ja(), true),
                           credit_html(map_credit_en(), true), licence));
}
