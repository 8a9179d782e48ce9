#pragma once

#include "quake/quake_message.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QUrl>

#include <vector>

// How many items a /v2/history request asks for: its `limit`, which the
// service takes from 1 to 100, or the service's default of 10 when it names
// none.
int history_limit(const QUrl &url);

// A /v2/history answer, a JSON array of messages newest first, read as it
// arrives and no further than the `limit` items asked for: the service never
// serves more, so whatever follows them is neither read nor kept. Items are
// read one at a time and only the messages taken from them are kept, so that
// memory holds at most `limit` messages and the item in progress, however
// long the answer.
class HistoryReader {
public:
    // An item longer than this is passed over unread (and counted): it is no
    // message the service sends, which are at most as long as a socket's.
    static constexpr qsizetype k_max_item = k_max_push_frame;

    explicit HistoryReader(int limit);

    // Takes the next piece of the answer. False once nothing more is wanted:
    // `limit` items read, the array closed, or the answer not a JSON array.
    bool feed(QByteArrayView piece);

    // The messages taken, oldest first, so that later ones update what earlier
    // ones showed; items of other codes or shapes are skipped. None unless the
    // array read well up to its end or its `limit`-th item: an answer cut
    // short, or not JSON, gives nothing rather than a part.
    std::vector<QuakeMessage> take();

private:
    enum class Where { Start, FirstItem, NextItem, InItem, AfterItem, Done, Broken };

    void begin_item(char first);
    void keep(QByteArrayView bytes);
    void end_item();

    const int limit_;
    Where where_ = Where::Start;
    int count_ = 0;
    std::vector<QuakeMessage> messages_;

    // The item in progress.
    QByteArray item_;
    bool passed_over_ = false;  // over k_max_item: no longer kept
    bool in_string_ = false;
    bool escaped_ = false;
    qint64 depth_ = 0;
};

// A whole /v2/history body read as above.
std::vector<QuakeMessage> read_history(QByteArrayView body, int limit);
