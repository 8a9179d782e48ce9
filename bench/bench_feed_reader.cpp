// What reading a feed costs for each kind of input, normal and hostile: CPU
// time per document and the rise of resident memory while it is read. Goals:
// a feed refused for its markup costs well under a second of CPU, and no feed
// up to the fetch cap (8 MiB) takes the reader's peak past 100 MB.

#include "news/feed_reader.h"
#include "news/headlines.h"
#include "platform/memory_tuning.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QFile>
#include <QStringConverter>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>

namespace {

// About 7.5 MB, as the nested feed that was seen to take 453 MB.
constexpr qsizetype k_target_bytes = 7'500'000;

QByteArray fixture(const char *name)
{
    QFile file(QStringLiteral(LUMAROO_TEST_DATA "/rss/") + QLatin1String(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray feed(const QByteArray &inside_channel)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rss version=\"2.0\"><channel>"
           "<item><title>t</title><description>d</description></item>" +
           inside_channel + "</channel></rss>\n";
}

// `unit` repeated to about `bytes`.
QByteArray filled_with(const QByteArray &unit, qsizetype bytes = k_target_bytes)
{
    return unit.repeated(std::max<qsizetype>(1, bytes / unit.size()));
}

// Items like NHK's, with Japanese titles and summaries of a hundred characters.
QByteArray many_items(qsizetype bytes = k_target_bytes)
{
    const QByteArray item = "<item><title>" + QByteArray("気象庁 線状降水帯 予測情報 ") +
                            "</title><link>https://news.web.nhk/newsweb/na/na-k10014900000000</link>"
                            "<description>" +
                            QByteArray("気象庁は、大雨の危険度が急激に高まる予測情報について。").repeated(3) +
                            "</description></item>\n";
    return feed(filled_with(item, bytes));
}

QByteArray attributes(int count, const QByteArray &prefix = "a")
{
    QByteArray out;
    for (int i = 0; i < count; ++i)
        out += " " + prefix + QByteArray::number(i) + "=\"\"";
    return out;
}

// 600k attributes on <channel>, 5.9 MB.
QByteArray channel_attributes()
{
    return "<rss version=\"2.0\"><channel" + attributes(600'000) +
           "><item><title>t</title><description>d</description></item></channel></rss>";
}

// Elements with as many attributes as are let through, filling the document.
QByteArray attributes_at_the_bound()
{
    return feed(filled_with("<x" + attributes(k_max_feed_attributes) + "/>"));
}

// Namespaces in scope at the bound and elements whose every name needs a look-up
// through all of them: the most work per byte that is let through.
QByteArray namespaces_at_the_bound()
{
    const int per_level = k_max_feed_namespaces / 2;
    QByteArray declarations[2];
    for (int level = 0; level < 2; ++level)
        for (int i = 0; i < per_level; ++i)
            declarations[level] += " xmlns:p" + QByteArray::number(level * per_level + i) +
                                   "=\"urn:" + QByteArray::number(level * per_level + i) + "\"";
    QByteArray element = "<p0:x";
    for (int i = 0; i < k_max_feed_attributes; ++i)
        element += " p" + QByteArray::number(i) + ":a=\"\"";
    element += "/>";
    return feed("<n" + declarations[0] + "><n" + declarations[1] + ">" + filled_with(element) + "</n></n>");
}

// 2.5 million open elements: 7.5 MB.
QByteArray deeply_nested()
{
    return feed(QByteArray("<a>").repeated(k_target_bytes / 3));
}

// The many items, then one element too deep at the very end: the markup check
// reads the whole document before it can refuse.
QByteArray deep_after_many_items()
{
    return feed(filled_with("<item><title>t</title><description>" + QByteArray("気象庁の予測").repeated(20) +
                            "</description></item>\n") +
                QByteArray("<a>").repeated(k_max_feed_depth));
}

// Subtrees as deep as is let through, one after another.
QByteArray nested_at_the_bound()
{
    const int depth = k_max_feed_depth - 2;  // under rss and channel
    return feed(filled_with(QByteArray("<a>").repeated(depth) + QByteArray("</a>").repeated(depth)));
}

// The many items again, in UTF-16: the text is decoded before it is checked.
QByteArray many_items_utf16()
{
    QByteArray utf8 = many_items(k_target_bytes / 2);
    utf8.replace("encoding=\"utf-8\"", "encoding=\"UTF-16\"");
    QStringEncoder encoder(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
    return encoder.encode(QString::fromUtf8(utf8));
}

// A field of /proc/self/status ("VmRSS", "VmHWM"), in kilobytes; -1 when unknown.
long status_kb(const char *field)
{
    long value = -1;
    if (FILE *status = std::fopen("/proc/self/status", "r")) {
        char line[256];
        const std::size_t length = std::strlen(field);
        while (std::fgets(line, sizeof line, status)) {
            if (std::strncmp(line, field, length) == 0 && line[length] == ':') {
                value = std::strtol(line + length + 1, nullptr, 10);
                break;
            }
        }
        std::fclose(status);
    }
    return value;
}

// How far resident memory rises while `work` runs, in MB: the kernel's
// high-water mark is set back to the current size first (Linux 4.0 and later),
// so earlier benchmarks do not hide the rise. -1 when it cannot be measured.
double peak_rise_mb(const std::function<void()> &work)
{
    if (FILE *clear = std::fopen("/proc/self/clear_refs", "w")) {
        const bool reset = std::fputs("5", clear) >= 0;
        if (std::fclose(clear) != 0 || !reset)
            return -1;
    } else {
        return -1;
    }
    const long before = status_kb("VmRSS");
    work();
    const long peak = status_kb("VmHWM");
    return before < 0 || peak < 0 ? -1 : double(peak - before) / 1024.0;
}

void read_feed(benchmark::State &state, const std::function<QByteArray()> &make,
               FeedReadResult::Error expected)
{
    const QByteArray document = make();
    for (auto _ : state) {
        FeedReadResult result = read_rss_items(document);
        if (result.error != expected) {
            state.SkipWithError("unexpected result");
            return;
        }
        benchmark::DoNotOptimize(result);
    }
    state.SetBytesProcessed(state.iterations() * document.size());
    state.counters["input_MB"] = double(document.size()) / 1e6;
    state.counters["peak_rise_MB"] =
        peak_rise_mb([&document] { benchmark::DoNotOptimize(read_rss_items(document)); });
}

// The whole step the news worker runs: feed to headlines.
void headlines_step(benchmark::State &state)
{
    const QByteArray document = many_items();
    for (auto _ : state)
        benchmark::DoNotOptimize(headlines_from_feed(document));
    state.SetBytesProcessed(state.iterations() * document.size());
    state.counters["peak_rise_MB"] =
        peak_rise_mb([&document] { benchmark::DoNotOptimize(headlines_from_feed(document)); });
}

using Error = FeedReadResult::Error;

}  // namespace

BENCHMARK_CAPTURE(
    read_feed, nhk_feed, [] { return fixture("nhk-cat0.xml"); }, Error::None)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(
    read_feed, many_items_7_5MB, [] { return many_items(); }, Error::None)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(read_feed, many_items_utf16, many_items_utf16, Error::None)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(read_feed, channel_with_600k_attributes, channel_attributes, Error::TooManyAttributes)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(read_feed, attributes_at_the_bound, attributes_at_the_bound, Error::None)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(read_feed, namespaces_at_the_bound, namespaces_at_the_bound, Error::None)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(read_feed, nested_7_5MB, deeply_nested, Error::TooDeep)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(read_feed, too_deep_at_the_end, deep_after_many_items, Error::TooDeep)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(read_feed, nested_at_the_bound, nested_at_the_bound, Error::None)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(headlines_step)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // As the program does first thing: freed buffers of many megabytes go back
    // to the system, so the memory figures are the reader's own and not what an
    // earlier benchmark left in the heap.
    limit_allocator_retention();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
