#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <optional>
#include <vector>

// One headline of the ticker, as shown: the item's title and its description
// as plain text.
struct Headline {
    QString title;
    QString summary;

    bool operator==(const Headline &) const = default;
};

// Characters kept of a headline's title and of its summary: twice what a label
// shows of any outside text, so the cut never shows, and a feed of a few
// megabytes in one description keeps kilobytes for the ten minutes until the
// next fetch.
inline constexpr qsizetype k_max_headline_chars = 4096;

// The headlines of an RSS document, one per item in document order, the first
// k_max_feed_items of them, or nothing when the document is refused as a whole
// (not a feed, no items, an item without title or description, markup past the
// reader's bounds). Titles go through tidy_title, descriptions through
// plain_text_from_html; both are cut to k_max_headline_chars.
std::optional<std::vector<Headline>> headlines_from_feed(const QByteArray &rss);

// A description may carry HTML: tags are dropped (block-level ones leave a space,
// script and style lose their content too), entities are decoded, runs of white
// space become one space and the ends are trimmed. Only ASCII white space counts,
// as in HTML: a no-break space or a full-width space (U+3000) is kept.
QString plain_text_from_html(const QString &html);

// Titles are plain text: only runs of ASCII white space (line breaks included)
// are folded to one space and the ends trimmed.
QString tidy_title(const QString &title);

// Which headline the rotation shows next, and the index after it. The index is
// reduced modulo the current length before use, so it stays valid when a
// shorter list replaces a longer one. Nothing for an empty list.
struct RotationStep {
    std::size_t shown;
    int next_index;
};
std::optional<RotationStep> rotation_step(int current_index, std::size_t count);
