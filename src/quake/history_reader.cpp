/*
 * Reads a /v2/history answer piece by piece with a byte-level state machine that tracks only list
 * punctuation, nesting depth and strings. Each item's bytes are collected through keep, possibly
 * across several pieces held in item_, and end_item hands them to Qt's JSON parser and turns
 * objects into catch-up messages. take releases the messages only once the array has reached Done,
 * reversing them to oldest first. read_history follows the same path with the whole body as one
 * piece.
 */
#include "quake/history_reader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QUrlQuery>

#include <algorithm>

namespace {

// What the service itself allows and assumes (`limit` from 1 to 100, 10 by default).
constexpr int k_service_max_limit = 100;
constexpr int k_service_default_limit = 10;

bool is_space(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

}  // namespace

// A limit that is not an integer falls back to the default rather than to 1; others are clamped,
// so limit=0 gives 1 and limit=500 gives 100.
int history_limit(const QUrl &url)
{
    const QUrlQuery query(url);
    if (!query.hasQueryItem(QStringLiteral("limit")))
        return k_service_default_limit;
    bool ok = false;
    const int limit = query.queryItemValue(QStringLiteral("limit")).toInt(&ok);
    return ok ? std::clamp(limit, 1, k_service_max_limit) : k_service_default_limit;
}

HistoryReader::HistoryReader(int limit) : limit_(limit)
{
    // A non-positive limit starts in Done: feed returns false at once and take gives an empty
    // list.
    if (limit_ <= 0)
        where_ = Where::Done;
}

bool HistoryReader::feed(QByteArrayView piece)
{
    // Where the item in progress starts in this piece: kept in spans, not byte by byte.
    qsizetype item_from = where_ == Where::InItem ? 0 : -1;
    // The loop stops as soon as the array is done or broken, so bytes after the limit-th item are
    // never examined.
    for (qsizetype i = 0; i < piece.size() && where_ != Where::Done && where_ != Where::Broken; ++i) {
        const char c = piece[i];
        switch (where_) {
        case Where::Start:
            if (c == '[')
                where_ = Where::FirstItem;
            else if (!is_space(c))
                where_ = Where::Broken;
            break;
        // A comma where an item should start is an empty slot ("[,1]" or "[1,,2]"), which breaks
        // the answer.
        case Where::FirstItem:
        case Where::NextItem:
            if (is_space(c))
                break;
            if (c == ']') {
                // "[]" is an empty list; "[1,]" is not JSON.
                where_ = where_ == Where::FirstItem ? Where::Done : Where::Broken;
                break;
            }
            if (c == ',') {
                where_ = Where::Broken;
                break;
            }
            begin_item(c);
            item_from = i;
            // A container or a text goes on; a number, true, false or null
            // may end with the next byte.
            break;
        case Where::AfterItem:
            if (c == ',')
                where_ = Where::NextItem;
            else if (c == ']')
                where_ = Where::Done;
            else if (!is_space(c))
                where_ = Where::Broken;
            break;
        case Where::InItem:
            // In a string, a backslash makes the next byte inert, so an escaped quote does not
            // close it; the string check comes first, so brackets inside strings never change
            // depth_.
            if (in_string_) {
                if (escaped_) {
                    escaped_ = false;
                } else if (c == '\\') {
                    escaped_ = true;
                } else if (c == '"') {
                    in_string_ = false;
                    if (depth_ == 0) {
                        keep(piece.sliced(item_from, i + 1 - item_from));
                        item_from = -1;
                        end_item();
                    }
                }
            } else if (depth_ == 0) {
                // A number, true, false or null ends where the list goes on.
                if (is_space(c) || c == ',' || c == ']') {
                    // The terminator is left out of the slice, and a scalar still open at a
                    // piece's end carries on into the next piece.
                    keep(piece.sliced(item_from, i - item_from));
                    item_from = -1;
                    end_item();
                    --i;  // read again as what follows the item
                }
            } else if (c == '"') {
                in_string_ = true;
            } else if (c == '{' || c == '[') {
                ++depth_;
            } else if ((c == '}' || c == ']') && --depth_ == 0) {
                keep(piece.sliced(item_from, i + 1 - item_from));
                item_from = -1;
                end_item();
            }
            break;
        case Where::Done:
        case Where::Broken:
            break;
        }
    }
    // An item still open at the piece's end keeps its bytes so far; the next feed resumes it with
    // item_from at 0.
    if (where_ == Where::InItem && item_from >= 0)
        keep(piece.sliced(item_from));
    return where_ != Where::Done && where_ != Where::Broken;
}

void HistoryReader::begin_item(char first)
{
    where_ = Where::InItem;
    item_.clear();
    passed_over_ = false;
    in_string_ = first == '"';
    escaped_ = false;
    depth_ = first == '{' || first == '[' ? 1 : 0;
}

void HistoryReader::keep(QByteArrayView bytes)
{
    // Once an item is over k_max_item its bytes are dropped, but scanning still follows it, so it
    // ends and counts like any other.
    if (passed_over_)
        return;
    if (item_.size() + bytes.size() > k_max_item) {
        passed_over_ = true;
        item_ = QByteArray();
        return;
    }
    item_.append(bytes);
}

void HistoryReader::end_item()
{
    ++count_;
    // Counting comes before the passed-over check, so an oversized item still uses up one of the
    // limit.
    where_ = count_ >= limit_ ? Where::Done : Where::AfterItem;
    if (passed_over_)
        return;
    // Read as the one element of an array, so that any JSON value is checked alike.
    item_.prepend('[');
    item_.append(']');
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(item_, &error);
    item_ = QByteArray();
    // One item that is not JSON makes the whole answer Broken, so take returns nothing.
    if (error.error != QJsonParseError::NoError) {
        where_ = Where::Broken;
        return;
    }
    const QJsonValue value = doc.array().first();
    // Valid JSON that is not an object, such as a number, is skipped without breaking the answer.
    if (!value.isObject())
        return;
    if (std::optional<QuakeMessage> m = read_message(value.toObject())) {
        m->road = Road::CatchUp;
        messages_.push_back(std::move(*m));
    }
}

std::vector<QuakeMessage> HistoryReader::take()
{
    std::vector<QuakeMessage> out;
    // Anything short of Done (cut short, broken or still reading) gives an empty list and leaves
    // messages_ in place.
    if (where_ != Where::Done)
        return out;
    out.swap(messages_);
    // Served newest first.
    std::reverse(out.begin(), out.end());
    return out;
}

std::vector<QuakeMessage> read_history(QByteArrayView body, int limit)
{
    // A body that ends before the array closes or reaches the limit stays short of Done, so
    // nothing comes back.
    HistoryReader reader(limit);
    reader.feed(body);
    return reader.take();
}
