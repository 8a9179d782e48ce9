#include "news/headlines.h"

#include "common/outside_text.h"
#include "news/feed_reader.h"

#include <QHash>

#include <array>

namespace {

bool is_ascii_space(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f';
}

bool is_ascii_letter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool is_ascii_digit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

QString fold_white_space(const QString &text)
{
    QString out;
    out.reserve(text.size());
    bool pending_space = false;
    for (QChar c : text) {
        if (is_ascii_space(c)) {
            pending_space = !out.isEmpty();
            continue;
        }
        if (pending_space)
            out += u' ';
        pending_space = false;
        out += c;
    }
    return out;
}

// Elements after which text starts on a new line in a browser; their tags
// become a space so that words on either side do not run together.
bool breaks_text(const QString &tag)
{
    static const std::array<QLatin1StringView, 24> names = {
        QLatin1StringView("address"),    QLatin1StringView("article"), QLatin1StringView("aside"),
        QLatin1StringView("blockquote"), QLatin1StringView("br"),      QLatin1StringView("dd"),
        QLatin1StringView("div"),        QLatin1StringView("dl"),      QLatin1StringView("dt"),
        QLatin1StringView("figcaption"), QLatin1StringView("footer"),  QLatin1StringView("h1"),
        QLatin1StringView("h2"),         QLatin1StringView("h3"),      QLatin1StringView("h4"),
        QLatin1StringView("h5"),         QLatin1StringView("h6"),      QLatin1StringView("header"),
        QLatin1StringView("hr"),         QLatin1StringView("li"),      QLatin1StringView("p"),
        QLatin1StringView("table"),      QLatin1StringView("td"),      QLatin1StringView("tr"),
    };
    for (QLatin1StringView name : names) {
        if (tag == name)
            return true;
    }
    return false;
}

const QHash<QString, char16_t> &named_entities()
{
    // The entities that turn up in feed descriptions; any other name is left as
    // written, which is what a reader would see in a browser for a typo too.
    static const QHash<QString, char16_t> table = {
        {QStringLiteral("amp"), u'&'},         {QStringLiteral("lt"), u'<'},
        {QStringLiteral("gt"), u'>'},          {QStringLiteral("quot"), u'"'},
        {QStringLiteral("apos"), u'\''},       {QStringLiteral("nbsp"), u'\u00a0'},
        {QStringLiteral("copy"), u'\u00a9'},   {QStringLiteral("reg"), u'\u00ae'},
        {QStringLiteral("trade"), u'\u2122'},  {QStringLiteral("hellip"), u'\u2026'},
        {QStringLiteral("mdash"), u'\u2014'},  {QStringLiteral("ndash"), u'\u2013'},
        {QStringLiteral("lsquo"), u'\u2018'},  {QStringLiteral("rsquo"), u'\u2019'},
        {QStringLiteral("ldquo"), u'\u201c'},  {QStringLiteral("rdquo"), u'\u201d'},
        {QStringLiteral("laquo"), u'\u00ab'},  {QStringLiteral("raquo"), u'\u00bb'},
        {QStringLiteral("middot"), u'\u00b7'}, {QStringLiteral("bull"), u'\u2022'},
        {QStringLiteral("times"), u'\u00d7'},  {QStringLiteral("divide"), u'\u00f7'},
        {QStringLiteral("yen"), u'\u00a5'},    {QStringLiteral("deg"), u'\u00b0'},
    };
    return table;
}

// `html[at]` is '&'. Appends what the reference stands for and gives the number
// of characters it used, or 0 if it is not a complete reference.
qsizetype decode_entity(const QString &html, qsizetype at, QString &out)
{
    const qsizetype n = html.size();
    qsizetype i = at + 1;
    if (i < n && html[i] == u'#') {
        ++i;
        const bool hex = i < n && (html[i] == u'x' || html[i] == u'X');
        if (hex)
            ++i;
        const qsizetype digits_start = i;
        char32_t value = 0;
        bool too_big = false;
        for (; i < n; ++i) {
            const QChar c = html[i];
            int digit;
            if (is_ascii_digit(c))
                digit = c.unicode() - u'0';
            else if (hex && c >= u'a' && c <= u'f')
                digit = c.unicode() - u'a' + 10;
            else if (hex && c >= u'A' && c <= u'F')
                digit = c.unicode() - u'A' + 10;
            else
                break;
            value = value * (hex ? 16 : 10) + char32_t(digit);
            too_big = too_big || value > 0x10FFFF;
            if (too_big)
                value = 0x110000;  // stays out of range without overflowing
        }
        if (i == digits_start || i >= n || html[i] != u';')
            return 0;
        // Like a browser: nothing, a surrogate or a value beyond Unicode shows
        // the replacement character.
        if (value == 0 || too_big || (value >= 0xD800 && value <= 0xDFFF))
            value = 0xFFFD;
        out += QString::fromUcs4(&value, 1);
        return i + 1 - at;
    }
    const qsizetype name_start = i;
    while (i < n && i - name_start < 32 && (is_ascii_letter(html[i]) || is_ascii_digit(html[i])))
        ++i;
    if (i == name_start || i >= n || html[i] != u';')
        return 0;
    const auto found = named_entities().constFind(html.mid(name_start, i - name_start));
    if (found == named_entities().constEnd())
        return 0;
    out += QChar(*found);
    return i + 1 - at;
}

QString tag_name(const QString &html, qsizetype from)
{
    qsizetype end = from;
    while (end < html.size() && (is_ascii_letter(html[end]) || is_ascii_digit(html[end])))
        ++end;
    return html.mid(from, end - from).toLower();
}

// `text` cut to k_max_headline_chars, never between the halves of a surrogate
// pair, and its spare capacity given back: the conversions above reserve room
// for their whole input, which a page of markup may shrink to a few words.
QString kept(QString text)
{
    text.truncate(cut_length(text, k_max_headline_chars));
    text.squeeze();
    return text;
}

}  // namespace

QString plain_text_from_html(const QString &html)
{
    QString out;
    out.reserve(html.size());
    const qsizetype n = html.size();
    // Past the last '>' no tag can close: knowing that keeps a long run of
    // stray '<' from searching to the end over and over.
    const qsizetype last_close = html.lastIndexOf(u'>');
    qsizetype i = 0;
    while (i < n) {
        const QChar c = html[i];
        if (c == u'&') {
            const qsizetype used = decode_entity(html, i, out);
            if (used == 0)
                out += c;
            i += std::max<qsizetype>(used, 1);
            continue;
        }
        if (c != u'<' || i + 1 >= n) {
            out += c;
            ++i;
            continue;
        }
        if (QStringView(html).sliced(i).startsWith(u"<!--")) {
            const qsizetype end = html.indexOf(QLatin1StringView("-->"), i + 4);
            i = end < 0 ? n : end + 3;
            continue;
        }
        const QChar next = html[i + 1];
        const bool closing = next == u'/' && i + 2 < n && is_ascii_letter(html[i + 2]);
        // "a < b" or "<5" is text, as in HTML: a tag starts with a letter.
        if (!is_ascii_letter(next) && !closing && next != u'!' && next != u'?') {
            out += c;
            ++i;
            continue;
        }
        const qsizetype end = i < last_close ? html.indexOf(u'>', i + 1) : -1;
        if (end < 0) {
            // Never closed: more likely text with a stray "<" than a tag.
            out += c;
            ++i;
            continue;
        }
        const QString name = tag_name(html, i + (closing ? 2 : 1));
        if (breaks_text(name))
            out += u' ';
        i = end + 1;
        if (!closing && (name == u"script" || name == u"style")) {
            const qsizetype close = html.indexOf(QStringLiteral("</") + name, i, Qt::CaseInsensitive);
            const qsizetype close_end = close < 0 ? -1 : html.indexOf(u'>', close);
            i = close_end < 0 ? n : close_end + 1;
            out += u' ';
        }
    }
    return fold_white_space(out);
}

QString tidy_title(const QString &title)
{
    return fold_white_space(title);
}

std::optional<std::vector<Headline>> headlines_from_feed(const QByteArray &rss)
{
    FeedReadResult feed = read_rss_items(rss, k_max_feed_items);
    if (!feed.ok())
        return std::nullopt;
    std::vector<Headline> headlines;
    headlines.reserve(feed.items.size());
    for (FeedItem &item : feed.items) {
        headlines.push_back({kept(tidy_title(item.title)), kept(plain_text_from_html(item.description))});
        // Each item's raw text goes as soon as it is converted.
        item = FeedItem();
    }
    return headlines;
}

std::optional<RotationStep> rotation_step(int current_index, std::size_t count)
{
    if (count == 0)
        return std::nullopt;
    const auto n = static_cast<long long>(count);
    const long long i = ((static_cast<long long>(current_index) % n) + n) % n;
    return RotationStep{static_cast<std::size_t>(i), static_cast<int>((i + 1) % n)};
}
