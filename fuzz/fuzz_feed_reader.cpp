// News feed documents: refused or read whole, never a crash, a hang, or memory
// out of proportion to the input.

#include "news/feed_reader.h"
#include "news/headlines.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray xml = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const FeedReadResult items = read_rss_items(xml);
    if (items.ok() == items.items.empty())
        __builtin_trap();  // a read feed has items, a refused one has none
    const auto headlines = headlines_from_feed(xml);
    if (headlines.has_value() != items.ok())
        __builtin_trap();
    return 0;
}
