#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <vector>

// One RSS `item`: its `title` and `description` as the feed gives them, with XML
// character references and CDATA resolved but any HTML inside left untouched.
struct FeedItem {
    QString title;
    QString description;
};

// Bounds on a feed's markup. The XML reader's work on one element grows with
// the square of its attributes (each is compared with those before it) and its
// memory with the nesting depth, so a few megabytes can cost minutes or
// hundreds of megabytes; a linear pass over the whole document checks these
// before the reader sees any of it.
//
// rss, channel, item and an item's fields nest four deep; extension elements
// (media:group holding media:content, nested itunes:category) add two or three.
inline constexpr int k_max_feed_depth = 32;
// Real feed elements carry a handful of attributes; <rss> with its namespace
// declarations the most, about a dozen. At this bound the reader's check for
// repeated attributes costs a few comparisons per input byte.
inline constexpr int k_max_feed_attributes = 32;
// Namespace declarations in scope at once: every prefixed name, and every
// element's default namespace, is looked up through all of them. Feeds
// declare their dozen or so once, on <rss>.
inline constexpr int k_max_feed_namespaces = 64;
// Items kept, the first in document order: NHK's feed carries under ten, busy
// feeds a hundred or so. The ticker shows 75 in the ten minutes between
// fetches, at one every eight seconds. Items past the bound are still read and
// checked, so the list is taken whole or not at all as before.
inline constexpr std::size_t k_max_feed_items = 200;

struct FeedReadResult {
    enum class Error {
        None,
        NotWellFormed,      // XML error, truncated document, unresolvable entity, unknown encoding
        UnsafeProlog,       // a DTD declaring entities or attribute defaults; a long prolog (over 8 KiB)
        TooDeep,            // elements nested deeper than k_max_feed_depth
        TooManyAttributes,  // over k_max_feed_attributes on one element, or k_max_feed_namespaces in scope
        NotRss,             // root is not <rss> holding a <channel> (Atom, HTML, ...)
        NoItems,            // a well-formed feed without a single item
        MissingField,       // some item lacks its title or its description
    };
    Error error = Error::NotWellFormed;
    std::vector<FeedItem> items;  // document order, at most the bound given; empty unless ok()

    bool ok() const { return error == Error::None; }
};

// Reads an RSS 2.0 document whole and keeps its first `max_items` items. The
// encoding comes from a byte-order mark or the XML declaration (UTF-8 without
// either). The items are taken all or none: a document that fails anywhere,
// even after the last item, gives no items. External entities are never
// loaded, and a DTD that declares entities or attribute defaults is refused
// before any of them could be expanded or added. Markup past the bounds above
// is refused before the XML reader runs. Callers bound the input size; time
// and memory stay a small multiple of it.
FeedReadResult read_rss_items(const QByteArray &xml, std::size_t max_items = k_max_feed_items);
