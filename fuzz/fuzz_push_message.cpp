// Frames of the earthquake service's WebSocket and bodies of its catch-up:
// whatever arrives, reading them for any prefecture comes back without a
// crash, a hang or unbounded memory, what is taken is of a usable shape, and
// a catch-up never takes more than the items it asked for.

#include "common/settings_record.h"
#include "quake/early_warning.h"
#include "quake/history_reader.h"
#include "quake/quake_message.h"
#include "quake/report_evaluation.h"
#include "quake/tsunami_forecast.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

namespace {

void read_for(const QuakeMessage &m, const QString &area)
{
    if (!m.issue_time.isValid() || m.id.isEmpty())
        __builtin_trap();
    const std::optional<QString> key = message_key(m);
    (void)key;
    switch (m.code) {
    case k_code_quake_report:
        // Taken only when the evaluation can read it.
        if (!summarize_report(m.body, area))
            __builtin_trap();
        break;
    case k_code_early_warning:
        if (const std::optional<EarlyWarning> w = read_early_warning(m.body, area))
            (void)predicted_intensity_text(w->scale_from, w->scale_to);
        break;
    case k_code_tsunami:
        if (const std::optional<TsunamiForecast> f = read_tsunami_forecast(m.body, area))
            for (const TsunamiAreaForecast &a : f->areas)
                (void)tsunami_area_text(a);
        break;
    default:
        __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const std::size_t h = std::hash<std::string_view>{}(std::string_view(bytes.constData(), size));
    const QString area = prefecture_names().at(int(h % 47));

    if (const std::optional<QuakeMessage> m = read_frame(bytes))
        read_for(*m, area);
    // A catch-up of 1 to 100 items, arriving in two pieces cut anywhere.
    const int limit = 1 + int((h >> 8) % 100);
    HistoryReader reader(limit);
    const qsizetype cut = size == 0 ? 0 : qsizetype((h >> 16) % size);
    if (reader.feed(QByteArrayView(bytes).first(cut)))
        reader.feed(QByteArrayView(bytes).sliced(cut));
    const std::vector<QuakeMessage> taken = reader.take();
    if (taken.size() > std::size_t(limit))
        __builtin_trap();
    for (const QuakeMessage &m : taken)
        read_for(m, area);
    return 0;
}
