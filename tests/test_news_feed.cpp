/*
 * Checks the RSS reading path on raw bytes and strings. read_rss_items turns a document into a
 * FeedReadResult holding an error code and items. plain_text_from_html flattens description
 * markup, tidy_title folds white space in titles, and headlines_from_feed yields an optional list
 * of Headline values that the tests expect to hold tidied titles and plain-text summaries. Each
 * check is data-driven: a _data slot adds rows of input and expected output, and its partner slot
 * fetches one row at a time and compares. The helpers in the anonymous namespace build feeds at
 * and just past the k_max_feed_* and k_max_headline_chars bounds, so rows follow those constants
 * rather than fixed numbers.
 */
#include "news/feed_reader.h"
#include "news/headlines.h"
#include "support/test_data.h"

#include <QFile>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QStringConverter>
#include <QTest>

using Error = FeedReadResult::Error;
// Registers Error with Qt's meta-type system so that addColumn<Error> and QFETCH can store and
// read it in test rows.
Q_DECLARE_METATYPE(FeedReadResult::Error)

namespace {

// Returns the bytes of a fixture under the rss/ test data directory, via test_data.
QByteArray fixture(const char *name)
{
    return test_data(QStringLiteral("rss/") + QLatin1String(name));
}

// Puts `prolog` before the root element and inserts `title` unescaped, so a row can pass entity
// references or markup as the title; the description is always "d".
QByteArray feed_with_one_item(const QByteArray &prolog, const QByteArray &title)
{
    return prolog + "<rss version=\"2.0\"><channel><item><title>" + title +
           "</title><description>d</description></item></channel></rss>\n";
}

// A feed whose <channel> carries `count` attributes: about ten bytes each.
QByteArray channel_with_attributes(int count)
{
    QByteArray attributes;
    // The reserve is only an estimate: an attribute takes 5 bytes plus its index digits, so "
    // a99999=\"\"" is 10 bytes but six-digit indexes take 11.
    attributes.reserve(qsizetype(count) * 10);
    // Names run a0, a1, … so no two attributes repeat, and any error comes from their count alone.
    for (int i = 0; i < count; ++i)
        attributes += " a" + QByteArray::number(i) + "=\"\"";
    return "<rss version=\"2.0\"><channel" + attributes +
           "><item><title>t</title><description>d</description></item></channel></rss>";
}

// A feed whose item holds `depth` nested elements, the innermost `depth` + 3
// deep (under rss, channel and item); `closed` closes them all.
QByteArray nested_feed(int depth, bool closed = true)
{
    // With `closed`, depth 2 gives "<a><a></a></a>". Without it the <a> elements stay open, the
    // document cannot be well-formed, and the title sits inside them, so only a depth check can
    // give the error a row expects.
    return "<rss version=\"2.0\"><channel><item>" + QByteArray("<a>").repeated(depth) +
           (closed ? "</a>" + QByteArray("</a>").repeated(depth - 1) : QByteArray()) +
           "<title>t</title><description>d</description></item></channel></rss>";
}

// A feed whose <rss> and nested elements around the channel declare `per_level`
// namespaces each, on `levels` levels.
QByteArray feed_with_namespaces(int levels, int per_level)
{
    QByteArray open;
    QByteArray close;
    // Each level is one <n> element. Prefix numbers are level * per_level + i, so none repeats:
    // levels 2 and per_level 3 give p0..p2 on the outer element and p3..p5 on the inner, six in
    // scope at the innermost. The item comes before these elements, so they affect only the
    // bounds.
    for (int level = 0; level < levels; ++level) {
        open += "<n";
        for (int i = 0; i < per_level; ++i)
            open += " xmlns:p" + QByteArray::number(level * per_level + i) +
                    "=\"urn:" + QByteArray::number(level * per_level + i) + "\"";
        open += ">";
        close += "</n>";
    }
    return "<rss version=\"2.0\"><channel><item><title>t</title><description>d</description></item>" + open +
           close + "</channel></rss>";
}

// A feed of `count` items titled "0", "1", …
QByteArray feed_with_items(int count)
{
    // Titles are the item indexes, so the first kept title is "0" and the last kept title is
    // k_max_feed_items - 1.
    QByteArray items;
    for (int i = 0; i < count; ++i)
        items += "<item><title>" + QByteArray::number(i) + "</title><description>d</description></item>";
    return "<rss version=\"2.0\"><channel>" + items + "</channel></rss>";
}

QByteArray encoded(const QString &text, const char *encoding)
{
    // WriteBom puts a byte order mark before the text, so the encoding can be seen in the bytes as
    // well as in the declaration.
    QStringEncoder encoder(encoding, QStringEncoder::Flag::WriteBom);
    return encoder.encode(text);
}

}  // namespace

// QtTest runs each data-driven slot once per row added by its _data partner, then runs the slots
// that have no data.
class TestNewsFeed : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void read_rss_data();
    void read_rss();
    void plain_text_data();
    void plain_text();
    void tidy_titles_data();
    void tidy_titles();
    void headlines_are_shown_text();
    void headlines_kept_data();
    void headlines_kept();
};

// The first_title, first_description and last_title columns are read only when count is above
// zero; rows expecting an error fill them with empty strings.
void TestNewsFeed::read_rss_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<Error>("error");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("first_title");
    QTest::addColumn<QString>("first_description");
    QTest::addColumn<QString>("last_title");

    // The fixture holds six items; comparing the first and last titles shows that the items keep
    // document order.
    QTest::newRow("NHK main news, in document order")
        << fixture("nhk-cat0.xml") << Error::None << 6
        << QStringLiteral("気象庁 “線状降水帯”予測情報の運用を見直しへ")
        << QStringLiteral("気象庁は、大雨の危険度が急激に高まる「線状降水帯」の予測情報について、"
                          "来年の出水期から運用を見直す方針を明らかにしました。")
        << QStringLiteral("プロ野球 セ・リーグ 優勝チームが決定 ２年ぶり");
    // The expected strings contain plain '<', '&' and quotes, so every CDATA section and character
    // reference must be resolved by the reader.
    QTest::newRow("CDATA and character references resolved")
        << fixture("cdata-and-references.xml") << Error::None << 2
        << QStringLiteral("円相場 <1ドル=150円> & 株価")
        << QStringLiteral("東京の天気 <晴れ> & \"最高\" '30'度") << QStringLiteral("前半と後半");
    // The title keeps its line breaks and spaces, and the description keeps its raw HTML, so the
    // reader does not tidy or flatten either; tidy_title and plain_text_from_html do that later.
    QTest::newRow("HTML in a description is left to the caller")
        << fixture("html-description.xml") << Error::None << 3 << QStringLiteral("  記者会見\n  午後に  ")
        << QStringLiteral("<p>政府は<b>午後</b>、\n  会見を開きます。<br/>詳しくは&nbsp;"
                          "<a href=\"https://example.org/?a=1&amp;b=2\">こちら</a></p>")
        << QStringLiteral("記号");
    // The Shift_JIS bytes decode correctly only if the reader honours the encoding named in the
    // XML declaration.
    QTest::newRow("encoding from the XML declaration: Shift_JIS")
        << fixture("shift-jis.xml") << Error::None << 1 << QStringLiteral("台風１５号 関東に接近")
        << QStringLiteral("台風１５号は、あす未明にも関東地方に接近する見込みです。")
        << QStringLiteral("台風１５号 関東に接近");
    QTest::newRow("ISO-8859-1 with a DTD that declares no entities")
        << fixture("rss-091-doctype.xml") << Error::None << 1 << QStringLiteral("Café reopens")
        << QStringLiteral("The café on the corner reopens.") << QStringLiteral("Café reopens");
    // A single bad item yields MissingField and no items at all, not a shortened list.
    QTest::newRow("an item without a description refuses the whole list")
        << fixture("missing-description.xml") << Error::MissingField << 0 << QString() << QString()
        << QString();
    QTest::newRow("an item without a title refuses the whole list")
        << fixture("missing-title.xml") << Error::MissingField << 0 << QString() << QString() << QString();
    QTest::newRow("empty channel") << fixture("empty-channel.xml") << Error::NoItems << 0 << QString()
                                   << QString() << QString();
    QTest::newRow("Atom feed") << fixture("atom.xml") << Error::NotRss << 0 << QString() << QString()
                               << QString();
    QTest::newRow("HTML page") << fixture("html-page.html") << Error::NotRss << 0 << QString() << QString()
                               << QString();
    // This is well-formed XML with a root other than rss, so it gives NotRss and not
    // NotWellFormed.
    QTest::newRow("well-formed XHTML page") << QByteArray("<html><body><p>moved</p></body></html>")
                                            << Error::NotRss << 0 << QString() << QString() << QString();
    QTest::newRow("rss without a channel")
        << QByteArray("<rss version=\"2.0\"><item><title>t</title><description>d</description></item></rss>")
        << Error::NotRss << 0 << QString() << QString() << QString();
    QTest::newRow("truncated mid-item")
        << fixture("truncated.xml") << Error::NotWellFormed << 0 << QString() << QString() << QString();
    // A second root start tag after a complete feed makes the whole document ill-formed.
    QTest::newRow("garbage after the root element")
        << fixture("nhk-cat0.xml") + "<rss>" << Error::NotWellFormed << 0 << QString() << QString()
        << QString();
    // An empty body gives NotWellFormed, not NotRss.
    QTest::newRow("empty body") << QByteArray() << Error::NotWellFormed << 0 << QString() << QString()
                                << QString();
    {
        // One hundred items with descriptions of 1,000 bytes each add over 100 KB after the
        // prolog. With the fixture's six items that makes 6 + 100 = 106, whose last title is "t".
        // The row passes only while k_max_feed_items is at least 106.
        QByteArray item =
            "<item><title>t</title><description>" + QByteArray(1000, 'd') + "</description></item>";
        QByteArray long_feed = fixture("nhk-cat0.xml");
        long_feed.replace("</channel>", item.repeated(100) + "</channel>");
        QTest::newRow("a feed longer than the prolog bound")
            << long_feed << Error::None << 106
            << QStringLiteral("気象庁 “線状降水帯”予測情報の運用を見直しへ")
            << QStringLiteral("気象庁は、大雨の危険度が急激に高まる「線状降水帯」の予測情報について、"
                              "来年の出水期から運用を見直す方針を明らかにしました。")
            << QStringLiteral("t");
    }
    // XML comments may not contain "--", so each pair of dashes becomes "- ". The comment stays
    // 9,000 bytes long and pushes the root element past 8 KiB (8,192 bytes).
    QTest::newRow("more than 8 KiB before the root element")
        << feed_with_one_item("<!--" + QByteArray(9000, '-').replace("--", "- ") + "-->", "t")
        << Error::UnsafeProlog << 0 << QString() << QString() << QString();
    // Both this row and the next expect UnsafeProlog, so the prolog is refused before any entity
    // is expanded or fetched.
    QTest::newRow("billion laughs") << fixture("billion-laughs.xml") << Error::UnsafeProlog << 0 << QString()
                                    << QString() << QString();
    QTest::newRow("external entity never loaded")
        << fixture("external-entity.xml") << Error::UnsafeProlog << 0 << QString() << QString() << QString();
    // One entity under Qt's per-entity limit, referenced a million times, would
    // still expand to gigabytes.
    QTest::newRow("one big entity referenced many times")
        << feed_with_one_item("<!DOCTYPE rss [<!ENTITY a \"" + QByteArray(4000, 'x') + "\">]>",
                              QByteArray("&a;").repeated(1'000'000))
        << Error::UnsafeProlog << 0 << QString() << QString() << QString();
    // Parameter entities re-declaring a big entity over and over: Qt would keep
    // every declaration before reporting the DTD at all.
    QTest::newRow("parameter entities beyond the prolog bound")
        << feed_with_one_item("<!DOCTYPE rss [<!ENTITY % p \"<!ENTITY x '" + QByteArray(2000, 'y') + "'>\">" +
                                  QByteArray("%p;").repeated(50'000) + "]>",
                              "t")
        << Error::UnsafeProlog << 0 << QString() << QString() << QString();
    // Without a DTD, "&nbsp;" is an undeclared entity, which makes the document ill-formed rather
    // than unsafe.
    QTest::newRow("undeclared entity") << feed_with_one_item("", "&nbsp;") << Error::NotWellFormed << 0
                                       << QString() << QString() << QString();
    // Attribute defaults declared in the DTD are refused like entity declarations, even though
    // they are small.
    QTest::newRow("attribute defaults in the DTD")
        << feed_with_one_item("<!DOCTYPE rss [<!ATTLIST item a CDATA \"x\" b CDATA \"y\">]>", "t")
        << Error::UnsafeProlog << 0 << QString() << QString() << QString();
    // The comment holds a quote and a '[' and the processing instruction holds a '>'. The row
    // passes only if none of these is taken as the end of the internal subset.
    QTest::newRow("a DTD without entities or attribute defaults")
        << feed_with_one_item("<!DOCTYPE rss [<!-- ' [ --><!ELEMENT rss ANY><?pi > ?>]>", "t") << Error::None
        << 1 << QStringLiteral("t") << QStringLiteral("d") << QStringLiteral("t");

    // Markup that costs the XML reader far more than its size.
    QTest::newRow("attributes on one element at the bound")
        << channel_with_attributes(k_max_feed_attributes) << Error::None << 1 << QStringLiteral("t")
        << QStringLiteral("d") << QStringLiteral("t");
    // The bound is inclusive: k_max_feed_attributes attributes are read, and one more gives
    // TooManyAttributes.
    QTest::newRow("one attribute over the bound")
        << channel_with_attributes(k_max_feed_attributes + 1) << Error::TooManyAttributes << 0 << QString()
        << QString() << QString();
    QTest::newRow("100k attributes on the channel")
        << channel_with_attributes(100'000) << Error::TooManyAttributes << 0 << QString() << QString()
        << QString();
    QTest::newRow("600k attributes on the channel, 5.9 MB")
        << channel_with_attributes(600'000) << Error::TooManyAttributes << 0 << QString() << QString()
        << QString();
    // nested_feed(d) puts its innermost element at depth d + 3, so k_max_feed_depth - 3 lands
    // exactly on the bound and k_max_feed_depth - 2 lands one level past it.
    QTest::newRow("nesting at the bound")
        << nested_feed(k_max_feed_depth - 3) << Error::None << 1 << QStringLiteral("t") << QStringLiteral("d")
        << QStringLiteral("t");
    QTest::newRow("one level deeper than the bound")
        << nested_feed(k_max_feed_depth - 2) << Error::TooDeep << 0 << QString() << QString() << QString();
    // 2,500,000 copies of "<a>" make 7.5 MB, left unclosed.
    QTest::newRow("7.5 MB of nested elements")
        << nested_feed(2'500'000, false) << Error::TooDeep << 0 << QString() << QString() << QString();
    // Two levels of half the bound each put k_max_feed_namespaces prefixes in scope when the bound
    // is even; three levels put one and a half times the bound. The error is the same
    // TooManyAttributes used for attributes.
    QTest::newRow("namespaces in scope at the bound")
        << feed_with_namespaces(2, k_max_feed_namespaces / 2) << Error::None << 1 << QStringLiteral("t")
        << QStringLiteral("d") << QStringLiteral("t");
    QTest::newRow("more namespaces in scope than the bound")
        << feed_with_namespaces(3, k_max_feed_namespaces / 2) << Error::TooManyAttributes << 0 << QString()
        << QString() << QString();
    // The check reads the characters the reader reads, whatever the encoding.
    QTest::newRow("UTF-16 feed")
        << encoded(QString::fromUtf8(fixture("nhk-cat0.xml")).replace("utf-8", "UTF-16"), "UTF-16LE")
        << Error::None << 6 << QStringLiteral("気象庁 “線状降水帯”予測情報の運用を見直しへ")
        << QStringLiteral("気象庁は、大雨の危険度が急激に高まる「線状降水帯」の予測情報について、"
                          "来年の出水期から運用を見直す方針を明らかにしました。")
        << QStringLiteral("プロ野球 セ・リーグ 優勝チームが決定 ２年ぶり");
    // In UTF-16BE each "<a>" takes six bytes, so a million levels still give TooDeep only if depth
    // is counted on decoded characters.
    QTest::newRow("nesting in UTF-16")
        << encoded(QString::fromLatin1(nested_feed(1'000'000, false)), "UTF-16BE") << Error::TooDeep << 0
        << QString() << QString() << QString();
    // The declaration is left in ASCII and the body is encoded as IBM037, so a search for the
    // ASCII '<' byte would find no element in the body.
    QTest::newRow("nesting in an encoding whose '<' is not ASCII's")
        << "<?xml version=\"1.0\" encoding=\"IBM037\"?>" +
               QStringEncoder("IBM037").encode(QString::fromLatin1(nested_feed(100'000, false)))
        << Error::TooDeep << 0 << QString() << QString() << QString();
    // An unknown encoding name gives NotWellFormed, not a guessed decoding.
    QTest::newRow("an encoding Qt does not know")
        << feed_with_one_item("<?xml version=\"1.0\" encoding=\"x-no-such-encoding\"?>", "t")
        << Error::NotWellFormed << 0 << QString() << QString() << QString();

    // Only the first items are kept; the rest are still checked.
    QTest::newRow("1000 items, the first kept")
        << feed_with_items(1000) << Error::None << int(k_max_feed_items) << QStringLiteral("0")
        << QStringLiteral("d") << QString::number(k_max_feed_items - 1);
    QTest::newRow("100,000 items, the first kept")
        << feed_with_items(100'000) << Error::None << int(k_max_feed_items) << QStringLiteral("0")
        << QStringLiteral("d") << QString::number(k_max_feed_items - 1);
    {
        // Removing the description from item 999, well past the kept items, turns the whole result
        // into MissingField. Items after the kept ones are still validated.
        QByteArray late_fault = feed_with_items(1000);
        late_fault.replace("<title>999</title><description>d</description>", "<title>999</title>");
        QTest::newRow("an item past the kept ones without a description")
            << late_fault << Error::MissingField << 0 << QString() << QString() << QString();
    }
}

// front() and back() are called only when count is above zero, because neither may be used on an
// empty vector.
void TestNewsFeed::read_rss()
{
    QFETCH(QByteArray, document);
    QFETCH(Error, error);
    QFETCH(int, count);

    const FeedReadResult result = read_rss_items(document);
    QCOMPARE(result.error, error);
    QCOMPARE(int(result.items.size()), count);
    // QTEST compares against the named column of the current row, so the rows that expect no items
    // leave these columns empty and unread.
    if (count > 0) {
        QTEST(result.items.front().title, "first_title");
        QTEST(result.items.front().description, "first_description");
        QTEST(result.items.back().title, "last_title");
    }
}

void TestNewsFeed::plain_text_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("text");

    QTest::newRow("plain text unchanged")
        << QStringLiteral("経済団体の審査会は答申をまとめました。▽理事会は30日午後に協議します。")
        << QStringLiteral("経済団体の審査会は答申をまとめました。▽理事会は30日午後に協議します。");
    QTest::newRow("inline tags vanish")
        << QStringLiteral("東<b>京</b>都<span class=\"x\">内</span>") << QStringLiteral("東京都内");
    // The tag names are matched regardless of case, so <p> and both forms of <br> turn into word
    // separators, and the separators at each end are trimmed.
    QTest::newRow("block tags separate words")
        << QStringLiteral("<p>one</p><p>two<br>three<BR/>four</p>") << QStringLiteral("one two three four");
    QTest::newRow("named entities") << QStringLiteral("&lt;a&gt; &amp; &quot;b&quot; &apos;c&apos;")
                                    << QStringLiteral("<a> & \"b\" 'c'");
    // &nbsp; decodes to U+00A0 and is not folded as white space.
    QTest::newRow("nbsp is kept, not folded")
        << QStringLiteral("a&nbsp;&nbsp;b") << QStringLiteral("a\u00a0\u00a0b");
    // The decimal form, the lowercase x and the uppercase X forms all decode; U+1F5FE lies outside
    // the BMP and becomes a surrogate pair.
    QTest::newRow("numeric references")
        << QStringLiteral("&#26481;&#x4eac;&#X1F5FE;") << QStringLiteral("東京\U0001F5FE");
    // Zero, a surrogate, a code point past U+10FFFF and a decimal number too large for 32 bits
    // each become U+FFFD.
    QTest::newRow("invalid numeric references") << QStringLiteral("&#0;&#xD800;&#x110000;&#99999999999;")
                                                << QStringLiteral("\ufffd\ufffd\ufffd\ufffd");
    // Unknown names and references without a closing ';' are kept exactly as written.
    QTest::newRow("unknown or unterminated entities stay")
        << QStringLiteral("S&P &unknown; &amp &#12") << QStringLiteral("S&P &unknown; &amp &#12");
    // Text produced by decoding entities is not parsed again as tags.
    QTest::newRow("escaped markup stays text")
        << QStringLiteral("&lt;b&gt;bold&lt;/b&gt;") << QStringLiteral("<b>bold</b>");
    // A '<' that does not start a recognised tag stays as text, even when a '>' follows it as in
    // <速報>.
    QTest::newRow("less-than that opens no tag")
        << QStringLiteral("気温は < 5度、x<3、<速報>") << QStringLiteral("気温は < 5度、x<3、<速報>");
    QTest::newRow("unclosed tag is text") << QStringLiteral("a <b") << QStringLiteral("a <b");
    // A comment leaves no space ("ab"), while a script or style element, together with everything
    // inside it (including the '<p>' in the script), becomes a word separator ("b c", "c d").
    QTest::newRow("comments, script and style vanish")
        << QStringLiteral("a<!-- hidden -->b<script>alert('<p>')</script>c<style>p{}</style>d")
        << QStringLiteral("ab c d");
    // Runs of spaces, tabs, CR and LF fold into one space.
    QTest::newRow("white space folded and trimmed")
        << QStringLiteral("  \n\t政府は\r\n   会見を  開きます。 \n")
        << QStringLiteral("政府は 会見を 開きます。");
    // U+3000 is not folded, unlike ASCII white space.
    QTest::newRow("full-width space kept")
        << QStringLiteral("首相\u3000会見") << QStringLiteral("首相\u3000会見");
    // 500,000 unclosed "<a" make a million characters; none of them forms a tag, so all are
    // returned as text.
    QTest::newRow("a megabyte of tags never closed")
        << QStringLiteral("<a").repeated(500'000) << QStringLiteral("<a").repeated(500'000);
    // When only tags and white space remain, the result is an empty QString.
    QTest::newRow("empty after markup") << QStringLiteral("<img src=\"x.jpg\"> <br/>") << QString();
}

void TestNewsFeed::plain_text()
{
    QFETCH(QString, html);
    QTEST(plain_text_from_html(html), "text");
}

void TestNewsFeed::tidy_titles_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("shown");
    QTest::newRow("as given") << QStringLiteral("米株式市場 S&P500が最高値更新")
                              << QStringLiteral("米株式市場 S&P500が最高値更新");
    QTest::newRow("line breaks and surrounding space")
        << QStringLiteral("\n  記者会見\n  午後に  ") << QStringLiteral("記者会見 午後に");
    // Titles are not treated as HTML: tags and entities stay, and only white space is folded and
    // trimmed.
    QTest::newRow("markup is text in a title")
        << QStringLiteral("<b>速報</b> &amp;") << QStringLiteral("<b>速報</b> &amp;");
}

void TestNewsFeed::tidy_titles()
{
    QFETCH(QString, title);
    QTEST(tidy_title(title), "shown");
}

// The titles are tidied, and each summary is the description turned into plain text; the second
// item expects an empty summary. A fixture that read_rss_items rejects gives an empty optional.
void TestNewsFeed::headlines_are_shown_text()
{
    const auto headlines = headlines_from_feed(fixture("html-description.xml"));
    QVERIFY(headlines);
    const std::vector<Headline> expected = {
        {QStringLiteral("記者会見 午後に"),
         QStringLiteral("政府は午後、 会見を開きます。 詳しくは\u00a0こちら")},
        {QStringLiteral("画像だけ"), QString()},
        {QStringLiteral("記号"), QStringLiteral("気温は < 5 度、© NHK &unknown; S&P")},
    };
    QCOMPARE(*headlines, expected);
    QVERIFY(!headlines_from_feed(fixture("missing-description.xml")));
    QVERIFY(!headlines_from_feed(fixture("empty-channel.xml")));
}

// summary_length is checked against every headline in the row, not only the last.
void TestNewsFeed::headlines_kept_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("last_title");
    QTest::addColumn<qsizetype>("summary_length");  // of every headline

    // Every description is "d", so every summary is one character long.
    QTest::newRow("100,000 items: the first kept") << feed_with_items(100'000) << int(k_max_feed_items)
                                                   << QString::number(k_max_feed_items - 1) << qsizetype(1);
    // A million-character description is cut to exactly k_max_headline_chars.
    QTest::newRow("a description of a million characters")
        << feed_with_one_item("", "t").replace("<description>d", "<description>" + QByteArray(1'000'000, 'x'))
        << 1 << QStringLiteral("t") << k_max_headline_chars;
    // The title is cut to k_max_headline_chars while the summary stays "d".
    QTest::newRow("a title of a million characters")
        << feed_with_one_item("", QByteArray(1'000'000, 'x')) << 1 << QString(k_max_headline_chars, u'x')
        << qsizetype(1);
    // Four bytes in UTF-8, two characters in UTF-16: the cut falls between them.
    QTest::newRow("a cut never splits a character")
        << feed_with_one_item("", "t").replace(
               "<description>d", "<description>x" + QByteArray("\xf0\x9f\x97\xbe").repeated(3000))
        << 1 << QStringLiteral("t") << k_max_headline_chars - 1;
    // Each "&lt;p&gt;" becomes "<p>" in the description, which plain_text_from_html then drops as
    // a tag, so only the final "d" remains.
    QTest::newRow("a megabyte of markup keeps nothing of it")
        << feed_with_one_item("", "t").replace(
               "<description>d", "<description>" + QByteArray("&lt;p&gt;").repeated(100'000) + "d")
        << 1 << QStringLiteral("t") << qsizetype(1);
}

// Every row expects at least one headline, so back() is always valid here.
void TestNewsFeed::headlines_kept()
{
    QFETCH(QByteArray, document);
    QFETCH(int, count);
    QFETCH(QString, last_title);
    QFETCH(qsizetype, summary_length);
    const std::optional<std::vector<Headline>> headlines = headlines_from_feed(document);
    QVERIFY(headlines);
    QCOMPARE(int(headlines->size()), count);
    QCOMPARE(headlines->back().title, last_title);
    for (const Headline &headline : *headlines) {
        QCOMPARE(headline.summary.size(), summary_length);
        // Nothing of the source is held beyond what is kept.
        QCOMPARE(headline.summary.capacity(), headline.summary.size());
        QCOMPARE(headline.title.capacity(), headline.title.size());
    }
}

// Creates the application object, runs every private slot and returns the failure count as the
// exit code.
QTEST_MAIN(TestNewsFeed)
#include "test_news_feed.moc"
