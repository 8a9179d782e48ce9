#include "news/feed_reader.h"

#include "common/outside_text.h"

#include <QStringConverter>
#include <QXmlStreamReader>

#include <array>

namespace {

using Error = FeedReadResult::Error;

// Everything before the root element (XML declaration, comments, processing
// instructions, a DTD) has to fit in this many bytes. Qt reports a DTD only once
// it has parsed all of it, and parameter entities inside it can multiply memory;
// a bounded prolog bounds that work. Real feeds need a few hundred bytes here.
constexpr qsizetype k_max_prolog_bytes = 8 * 1024;

// A linear pass over the markup of a whole document, on the characters the XML
// reader will read: bytes of UTF-8 (markup is ASCII, and ASCII bytes never occur
// inside a longer UTF-8 sequence) or UTF-16 code units. It looks only at what
// decides the reader's cost: how deep elements nest, how many attributes each
// carries, how many namespace declarations are in scope, and whether a DTD adds
// attributes or entities. Wherever the document is not well-formed the pass
// stops and finds nothing: the reader fails at that point too, before it reads
// anything further.
template <typename Char> class MarkupCheck {
public:
    MarkupCheck(const Char *text, qsizetype size) : p_(text), n_(size) {}

    Error run()
    {
        qsizetype i = 0;
        while ((i = find(u'<', i)) >= 0) {
            if (starts(i, "<!--"))
                i = after(i + 4, "-->");
            else if (starts(i, "<![CDATA["))
                i = after(i + 9, "]]>");
            else if (starts(i, "<?"))
                i = after(i + 2, "?>");
            else if (starts(i, "<!"))
                i = after_doctype(i + 2);
            else if (starts(i, "</"))
                i = after_end_tag(i + 2);
            else
                i = after_start_tag(i + 1);
            if (i < 0)
                return error_;
        }
        return Error::None;
    }

private:
    static bool is_space(Char c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }

    bool starts(qsizetype at, const char *literal) const
    {
        for (qsizetype k = 0; literal[k]; ++k) {
            if (at + k >= n_ || p_[at + k] != Char(literal[k]))
                return false;
        }
        return true;
    }
    qsizetype find(char16_t c, qsizetype from) const
    {
        for (qsizetype k = from; k < n_; ++k) {
            if (p_[k] == Char(c))
                return k;
        }
        return -1;
    }
    // The position after the next `literal` from `from`; -1 when there is none.
    qsizetype after(qsizetype from, const char *literal) const
    {
        for (qsizetype k = from; (k = find(char16_t(literal[0]), k)) >= 0; ++k) {
            if (starts(k, literal))
                return k + qsizetype(std::char_traits<char>::length(literal));
        }
        return -1;
    }
    qsizetype after_quoted(qsizetype at) const
    {
        const qsizetype end = find(char16_t(p_[at]), at + 1);
        return end < 0 ? -1 : end + 1;
    }
    qsizetype skip_space(qsizetype at) const
    {
        while (at < n_ && is_space(p_[at]))
            ++at;
        return at;
    }
    // Up to white space or a character that ends a name in a tag.
    qsizetype skip_name(qsizetype at) const
    {
        while (at < n_ && !is_space(p_[at]) && p_[at] != u'/' && p_[at] != u'>' && p_[at] != u'=' &&
               p_[at] != u'<' && p_[at] != u'"' && p_[at] != u'\'')
            ++at;
        return at;
    }

    // After "<!" outside any element: a DOCTYPE, whose quoted identifiers may
    // hold '>' and whose internal subset sits in [ ].
    qsizetype after_doctype(qsizetype at)
    {
        while (at >= 0 && at < n_) {
            const Char c = p_[at];
            if (c == u'"' || c == u'\'')
                at = after_quoted(at);
            else if (c == u'[')
                at = after_internal_subset(at + 1);
            else if (c == u'>')
                return at + 1;
            else
                ++at;
        }
        return -1;
    }

    // Declarations until "]". Entities could expand to anything, and attribute
    // defaults are added to every element of their type: either turns a small
    // document into a large one, so neither is read.
    qsizetype after_internal_subset(qsizetype at)
    {
        while (at >= 0 && at < n_) {
            if (p_[at] == u']')
                return at + 1;
            if (starts(at, "<!--")) {
                at = after(at + 4, "-->");
            } else if (starts(at, "<?")) {
                at = after(at + 2, "?>");
            } else if (starts(at, "<!ENTITY") || starts(at, "<!ATTLIST")) {
                error_ = Error::UnsafeProlog;
                return -1;
            } else if (starts(at, "<!")) {
                at += 2;
                while (at >= 0 && at < n_ && p_[at] != u'>')
                    at = p_[at] == u'"' || p_[at] == u'\'' ? after_quoted(at) : at + 1;
            } else {
                ++at;
            }
        }
        return -1;
    }

    qsizetype after_end_tag(qsizetype at)
    {
        const qsizetype end = find(u'>', at);
        if (end < 0 || depth_ == 0)
            return -1;
        namespaces_ -= namespaces_at_[std::size_t(depth_)];
        --depth_;
        return end + 1;
    }

    qsizetype after_start_tag(qsizetype at)
    {
        const qsizetype name_end = skip_name(at);
        if (name_end == at)
            return -1;
        at = name_end;
        int attributes = 0;
        int namespaces = 0;
        bool opens = true;
        while (true) {
            at = skip_space(at);
            if (at >= n_)
                return -1;
            if (p_[at] == u'>') {
                ++at;
                break;
            }
            if (p_[at] == u'/') {
                if (!starts(at, "/>"))
                    return -1;
                at += 2;
                opens = false;
                break;
            }
            const qsizetype attribute = at;
            at = skip_name(at);
            if (at == attribute)
                return -1;
            if (starts(attribute, "xmlns") && (attribute + 5 == at || p_[attribute + 5] == u':'))
                ++namespaces;
            at = skip_space(at);
            if (at >= n_ || p_[at] != u'=')
                return -1;
            at = skip_space(at + 1);
            if (at >= n_ || (p_[at] != u'"' && p_[at] != u'\''))
                return -1;
            at = after_quoted(at);
            if (at < 0)
                return -1;
            if (++attributes > k_max_feed_attributes) {
                error_ = Error::TooManyAttributes;
                return -1;
            }
        }
        if (depth_ + 1 > k_max_feed_depth) {
            error_ = Error::TooDeep;
            return -1;
        }
        if (namespaces_ + namespaces > k_max_feed_namespaces) {
            error_ = Error::TooManyAttributes;
            return -1;
        }
        if (opens) {
            ++depth_;
            namespaces_at_[std::size_t(depth_)] = namespaces;
            namespaces_ += namespaces;
        }
        return at;
    }

    const Char *p_;
    qsizetype n_;
    Error error_ = Error::None;
    int depth_ = 0;
    int namespaces_ = 0;  // declared by the open elements
    std::array<int, k_max_feed_depth + 1> namespaces_at_{};
};

// The document as the XML reader would read it: bytes left as they are when
// they are UTF-8, otherwise characters decoded here once, so that the markup
// check and the reader see the same characters whatever the encoding.
struct Document {
    QByteArray utf8;
    QString text;
    bool decoded = false;
};

std::optional<Document> decoded(const QByteArray &bytes, QStringDecoder decoder, Error &error)
{
    if (!decoder.isValid()) {
        error = Error::NotWellFormed;
        return std::nullopt;
    }
    Document document{{}, decoder.decode(bytes), true};
    if (decoder.hasError()) {
        error = Error::NotWellFormed;
        return std::nullopt;
    }
    return document;
}

// The encoding comes from a byte-order mark, or for UTF-16 and UTF-32 without
// one from how the first '<' is written, else from the XML declaration, else it
// is UTF-8.
std::optional<Document> document_of(const QByteArray &bytes, Error &error)
{
    const std::optional<QStringConverter::Encoding> unicode = QStringConverter::encodingForData(bytes, u'<');
    if (unicode && *unicode != QStringConverter::Utf8)
        return decoded(bytes, QStringDecoder(*unicode), error);
    QXmlStreamReader declaration(bytes.first(std::min(bytes.size(), k_max_prolog_bytes)));
    if (declaration.readNext() == QXmlStreamReader::Invalid &&
        declaration.error() != QXmlStreamReader::PrematureEndOfDocumentError) {
        error = Error::NotWellFormed;  // an encoding Qt does not know, among others
        return std::nullopt;
    }
    const QByteArray name = declaration.documentEncoding().toLatin1();
    if (name.isEmpty() || QStringConverter::encodingForName(name.constData()) == QStringConverter::Utf8)
        return Document{bytes, {}, false};
    // UTF-8's byte-order mark before another encoding's name: which is meant
    // cannot be told.
    if (unicode) {
        error = Error::NotWellFormed;
        return std::nullopt;
    }
    return decoded(bytes, QStringDecoder(name.constData()), error);
}

bool is_plain(const QXmlStreamReader &xml, QLatin1StringView name)
{
    return xml.name() == name && xml.namespaceUri().isEmpty();
}

// The reader is on a StartElement; reads up to and including its EndElement and
// gives all the text inside, child elements' text included.
QString element_text(QXmlStreamReader &xml)
{
    QString text;
    int depth = 1;
    while (depth > 0 && !xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement:
            ++depth;
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        case QXmlStreamReader::Characters:  // CDATA sections arrive here too
            text += xml.text();
            break;
        case QXmlStreamReader::EntityReference:
            // Only reported for entities that no declaration resolves; the text
            // cannot be shown faithfully.
            xml.raiseError(QStringLiteral("unresolved entity"));
            break;
        default:
            break;
        }
    }
    return text;
}

// The reader is on an <item>; reads it whole, and keeps it when `keep`.
Error read_item(QXmlStreamReader &xml, std::vector<FeedItem> &items, bool keep)
{
    bool has_title = false;
    bool has_description = false;
    FeedItem item;
    while (xml.readNextStartElement()) {
        if (is_plain(xml, QLatin1StringView("title")) && !has_title) {
            item.title = element_text(xml);
            has_title = true;
        } else if (is_plain(xml, QLatin1StringView("description")) && !has_description) {
            item.description = element_text(xml);
            has_description = true;
        } else {
            xml.skipCurrentElement();
        }
    }
    if (xml.hasError())
        return Error::NotWellFormed;
    if (!has_title || !has_description)
        return Error::MissingField;
    if (keep)
        items.push_back(std::move(item));
    return Error::None;
}

// Where the prolog's share of the document ends: k_max_prolog_bytes bytes, or
// as many characters, never between the halves of a surrogate pair.
qsizetype prolog_end(const QByteArray &bytes)
{
    return std::min(bytes.size(), k_max_prolog_bytes);
}
qsizetype prolog_end(const QString &text)
{
    return cut_length(text, k_max_prolog_bytes);
}

// Reads tokens up to the root element while only the first bytes of the
// document are available. Returns false, with `error` set, to refuse. Decoded
// text reaches the reader as a QString, which makes it ignore the encoding the
// XML declaration names: the text has been decoded already.
template <typename Data> bool read_prolog(QXmlStreamReader &xml, const Data &bytes, Error &error)
{
    const qsizetype first_part = prolog_end(bytes);
    xml.addData(bytes.first(first_part));
    while (true) {
        switch (xml.readNext()) {
        case QXmlStreamReader::DTD:
            // A DTD without entities (RSS 0.91's public identifier) is harmless:
            // Qt never fetches an external subset.
            if (!xml.entityDeclarations().isEmpty()) {
                error = Error::UnsafeProlog;
                return false;
            }
            break;
        case QXmlStreamReader::StartElement:
            if (bytes.size() > first_part)
                xml.addData(bytes.sliced(first_part));
            return true;
        case QXmlStreamReader::Invalid:
            if (xml.error() == QXmlStreamReader::PrematureEndOfDocumentError && bytes.size() > first_part)
                error = Error::UnsafeProlog;
            else
                error = Error::NotWellFormed;
            return false;
        default:
            break;
        }
    }
}

}  // namespace

FeedReadResult read_rss_items(const QByteArray &bytes, std::size_t max_items)
{
    Error error = Error::None;
    std::optional<Document> document = document_of(bytes, error);
    if (!document)
        return {error, {}};
    error = document->decoded ? MarkupCheck(document->text.utf16(), document->text.size()).run()
                              : MarkupCheck(document->utf8.constData(), document->utf8.size()).run();
    if (error != Error::None)
        return {error, {}};

    QXmlStreamReader xml;
    if (!(document->decoded ? read_prolog(xml, document->text, error)
                            : read_prolog(xml, document->utf8, error)))
        return {error, {}};
    // The reader has all of it now, decoded text as a copy of its own.
    document.reset();
    // The whole document has been handed over now, so a premature end from
    // here on means a truncated document.
    std::vector<FeedItem> items;
    bool has_channel = false;
    if (!is_plain(xml, QLatin1StringView("rss")))
        return {Error::NotRss, {}};
    while (xml.readNextStartElement()) {
        if (!is_plain(xml, QLatin1StringView("channel"))) {
            xml.skipCurrentElement();
            continue;
        }
        has_channel = true;
        while (xml.readNextStartElement()) {
            if (!is_plain(xml, QLatin1StringView("item"))) {
                xml.skipCurrentElement();
                continue;
            }
            const Error item_error = read_item(xml, items, items.size() < max_items);
            if (item_error != Error::None)
                return {item_error, {}};
        }
    }
    // Whatever follows the root element must be well-formed too.
    while (!xml.atEnd())
        xml.readNext();
    if (xml.hasError())
        return {Error::NotWellFormed, {}};
    if (!has_channel)
        return {Error::NotRss, {}};
    if (items.empty())
        return {Error::NoItems, {}};
    return {Error::None, std::move(items)};
}
