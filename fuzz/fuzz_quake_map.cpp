// What the alert windows' maps are made of, from whatever the earthquake
// service sends: a report's points and hypocentre, an early warning's areas,
// hypocentre and origin time, a tsunami forecast's regions. Read for any
// prefecture, merged, framed and drawn (small), they come back without a
// crash, a hang or unbounded memory: at most the 47 prefectures coloured, a
// frame of finite size, and only what is valid drawn.

#include "widgets/quake_map_widget.h"
#include "common/settings_record.h"
#include "quake/alert_views.h"
#include "quake/early_warning.h"
#include "quake/prefecture_map.h"
#include "quake/quake_facts.h"
#include "quake/tsunami_forecast.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPainter>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

namespace {

void check(bool ok)
{
    if (!ok)
        __builtin_trap();
}

// Read once, as the program does at start.
const PrefectureMap &japan()
{
    static const std::shared_ptr<const PrefectureMap> map = load_built_in_prefecture_map();
    return *map;
}

void draw(const QuakeMapView &view, const PrefectureMap &map, qint64 seconds)
{
    check(view.shades.size() <= 47 && view.legend.size() <= 10);
    for (const double aspect : {1.0, 16.0 / 9})
        if (!view.empty()) {
            const QRectF frame = frame_map(view, map, aspect);
            check(std::isfinite(frame.width()) && std::isfinite(frame.height()) && frame.width() > 0 &&
                  frame.height() > 0 && frame.width() < 1000 && frame.height() < 1000);
        }
    std::optional<double> front;
    if (view.s_wave) {
        const SWaveState state = s_wave_state(view, map, view.s_wave->origin.addSecs(seconds));
        if (state.phase == SWaveState::Phase::Spreading) {
            check(std::isfinite(state.radius_km) && state.radius_km >= 0 && state.radius_km <= 3000);
            front = state.radius_km;
        }
    }
    QImage image(160, 120, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    QFont font;
    font.setPixelSize(12);
    const MapLook look = MapLook::of(AppearanceMode::Dark);
    paint_map_base(painter, QRectF(image.rect()), &map, view, look, MapMetrics{}, font);
    paint_map_marks(painter, QRectF(image.rect()), &map, view, look, MapMetrics{}, font, front);
}

}  // namespace

// Fontconfig keeps its configuration for the life of the process and never
// frees it at exit.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // Fonts for the legend need a GUI application; no window is ever shown.
    // It lives as long as the process, as the fonts it caches do.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "fuzz_quake_map";
    static char *argv[] = {name, nullptr};
    static QGuiApplication *app = new QGuiApplication(argc, argv);
    (void)app;
    check(japan().prefectures().size() == 47);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const std::size_t h = std::hash<std::string_view>{}(std::string_view(bytes.constData(), size));
    const QString area = prefecture_names().at(int(h % 47));
    const qint64 seconds = qint64(h % 400) - 100;
    const PrefectureMap &map = japan();

    const QJsonDocument doc = QJsonDocument::fromJson(bytes);
    // A poll body is an array of one report; a frame, one object.
    const QJsonObject message = doc.isArray() ? doc.array().at(0).toObject() : doc.object();

    QuakeFacts facts = read_quake_facts(message);
    facts.merge(read_quake_facts(message));
    facts.merge(drill_facts(area, Intensity::from_tenfold(double(h % 80))));
    draw(report_view(true, QString(), Intensity(), {}, facts, area).map, map, seconds);

    if (const std::optional<EarlyWarning> warning = read_early_warning(message, area)) {
        check(warning->predicted.size() <= 47);
        draw(early_warning_view(area, *warning, false).map, map, seconds);
    }
    if (const std::optional<TsunamiForecast> forecast = read_tsunami_forecast(message, area)) {
        check(forecast->coasts.size() <= 47);
        draw(tsunami_view(area, *forecast).map, map, seconds);
    }
    return 0;
}
