#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

// One RSS `item`: its `title` and `description` as the feed gives them, with XML
// character references and CDATA resolved but any HTML inside left untouched.
struct FeedItem {
    QString title;
    QString description;
};

struct FeedReadResult {
    enum class Error {
        None,
        NotWellFormed,  // XML error, truncated document, unresolvable entity
        UnsafeProlog,   // a DTD declaring entities, or over 8 KiB before the root element
        NotRss,         // root is not <rss> holding a <channel> (Atom, HTML, ...)
        NoItems,        // a well-formed feed without a single item
        MissingField,   // some item lacks its title or its description
    };
    Error error = Error::NotWellFormed;
    std::vector<FeedItem> items;  // document order; empty unless ok()

    bool ok() const { return error == Error::None; }
};

// Reads an RSS 2.0 document whole. The encoding comes from a byte-order mark or
// the XML declaration (UTF-8 without either). The items are taken all or none:
// a document that fails anywhere, even after the last item, gives no items.
// External entities are never loaded, and a DTD that declares entities is
// refused before any of them could be expanded. Callers bound the input size;
// memory use stays a small multiple of it.
FeedReadResult read_rss_items(const QByteArray &xml);
