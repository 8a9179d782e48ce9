// Earthquake service bodies: whatever arrives, the decision comes back without
// a crash, a hang or unbounded memory.

#include "common/settings_record.h"
#include "quake/report_evaluation.h"

#include <QByteArray>
#include <QJsonValue>

#include <cstddef>
#include <cstdint>
#include <functional>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray body = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    // The settings come from the input too, without taking bytes from the JSON:
    // every prefecture and minimum is reached across the corpus.
    const std::size_t h = std::hash<std::string_view>{}(std::string_view(body.constData(), size));
    const AlertArea area{prefecture_names().at(int(h % 47)), int(1 + (h / 47) % 4)};
    const AlertArea tokyo{QStringLiteral("東京都"), 3};

    for (const AlertArea &settings : {area, tokyo}) {
        const std::optional<NewReport> first = newest_unseen_report(body, QJsonValue(QJsonValue::Undefined));
        if (!first)
            continue;
        // The same report again is never evaluated twice.
        if (newest_unseen_report(body, first->id))
            __builtin_trap();
        if (const std::optional<ReportSummary> summary = summarize_report(first->report, settings.my_area)) {
            if (const std::optional<QuakeAlert> alert = alert_for(*summary, settings.min_intensity)) {
                const QString label = alert->max_i.label();
                (void)label;
            }
        }
    }
    return 0;
}
