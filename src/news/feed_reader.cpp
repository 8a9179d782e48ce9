#include "news/feed_reader.h"

#include <QXmlStreamReader>

namespace {

using Error = FeedReadResult::Error;

// Everything before the root element (XML declaration, comments, processing
// instructions, a DTD) has to fit in this many bytes. Qt reports a DTD only once
// it has parsed all of it, and parameter entities inside it can multiply memory;
// a bounded prolog bounds that work. Real feeds need a few hundred bytes here.
constexpr qsizetype k_max_prolog_bytes = 8 * 1024;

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

// The reader is on an <item>; reads it whole.
Error read_item(QXmlStreamReader &xml, std::vector<FeedItem> &items)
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
    items.push_back(std::move(item));
    return Error::None;
}

// Reads tokens up to the root element while only the first bytes of the
// document are available. Returns false, with `error` set, to refuse.
bool read_prolog(QXmlStreamReader &xml, const QByteArray &bytes, Error &error)
{
    xml.addData(bytes.first(std::min(bytes.size(), k_max_prolog_bytes)));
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
            if (bytes.size() > k_max_prolog_bytes)
                xml.addData(bytes.sliced(k_max_prolog_bytes));
            return true;
        case QXmlStreamReader::Invalid:
            if (xml.error() == QXmlStreamReader::PrematureEndOfDocumentError &&
                bytes.size() > k_max_prolog_bytes)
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

FeedReadResult read_rss_items(const QByteArray &bytes)
{
    QXmlStreamReader xml;
    Error error = Error::None;
    if (!read_prolog(xml, bytes, error))
        return {error, {}};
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
            const Error item_error = read_item(xml, items);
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
