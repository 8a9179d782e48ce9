/*
 * Supplies the licence name and text and the two map credit lines, and turns a credit line into
 * rich text for the settings dialog and the About window.
 */
#include "settings/credits.h"

#include <QFile>

QString licence_name()
{
    return QStringLiteral("MIT License");
}

QString licence_text()
{
    // A Qt resource of lumaroo_app (src/settings/CMakeLists.txt).
    QFile file(QStringLiteral(":/LICENSE"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

QString map_credit_ja()
{
    return QStringLiteral("出典：「国土数値情報（行政区域データ）」（国土交通省）"
                          "（https://nlftp.mlit.go.jp/ksj/）を加工して作成");
}

QString map_credit_en()
{
    return QStringLiteral(
        "Source: \"National Land Numerical Information (Administrative Areas, N03, 2021)\", "
        "Ministry of Land, Infrastructure, Transport and Tourism of Japan "
        "(https://nlftp.mlit.go.jp/ksj/), processed (merged to prefectures and simplified) "
        "by the Lumaroo project. Not an official MLIT product.");
}

QString credit_html(const QString &line, bool linked)
{
    const QString url = QStringLiteral("https://nlftp.mlit.go.jp/ksj/");
    QString html = line.toHtmlEscaped();
    const qsizetype bracket = html.indexOf(QStringLiteral("（") + url);
    // Escaping leaves the address's characters as they are, so it is still found. Only the
    // Japanese line, with its full-width bracket, matches, and a match at index 0 would add no
    // break.
    if (bracket > 0)
        html.insert(bracket, QStringLiteral("<br>"));
    if (linked)
        html.replace(url, QStringLiteral("<a href=\"%1\">%1</a>").arg(url));
    return html;
}
