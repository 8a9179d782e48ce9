// What the alert maps cost: reading and projecting the prefecture boundaries
// (once, on a worker, at start), and drawing one map: the report of the 2024
// 能登 quake (44 prefectures coloured, all Japan) over a whole 3840 x 2160
// image and at the size the full-screen window gives it there, and one frame
// of an early warning's S-wave front (the kept map and the front over it).
//
//   bench_quake_map [--benchmark_filter=load|draw|front]

#include "widgets/quake_map_widget.h"
#include "quake/alert_views.h"
#include "quake/early_warning.h"
#include "quake/prefecture_map.h"
#include "quake/quake_facts.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPainter>

#include <cstdio>
#include <cstdlib>

namespace {

QJsonObject record(const QString &path)
{
    QFile file(QStringLiteral(LUMAROO_TEST_DATA "/") + path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(path));
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll());
    return doc.isArray() ? doc.array().at(0).toObject() : doc.object();
}

const PrefectureMap &japan()
{
    static const std::shared_ptr<const PrefectureMap> map = load_built_in_prefecture_map();
    return *map;
}

QuakeMapView noto()
{
    const QuakeFacts facts = read_quake_facts(
        record(QStringLiteral("quake/h01-detailscale-noto-2024-70-with-46-tsunami-warning.json")));
    return report_view(true, QStringLiteral("石川県能登地方"), Intensity::from_tenfold(70), {}, facts,
                       QStringLiteral("石川県"))
        .map;
}

// The legend at the full-screen window's size on 3840 x 2160: 20 design pixels, times 3.
QFont legend_font()
{
    QFont font;
    font.setPixelSize(60);
    font.setBold(true);
    return font;
}

MapMetrics metrics_times_three()
{
    MapMetrics m;
    m.border *= 3;
    m.home *= 3;
    m.mark *= 3;
    m.front *= 3;
    m.corner *= 3;
    return m;
}

void load(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(load_built_in_prefecture_map());
}

void draw(benchmark::State &state, QSize size)
{
    const QuakeMapView view = noto();
    const MapLook look = MapLook::of(AppearanceMode::Dark);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter painter(&image);
        paint_map_base(painter, QRectF(image.rect()), &japan(), view, look, metrics_times_three(),
                       legend_font());
        paint_map_marks(painter, QRectF(image.rect()), &japan(), view, look, metrics_times_three(),
                        legend_font(), std::nullopt);
    }
}

void front(benchmark::State &state)
{
    QFile file(QStringLiteral(LUMAROO_TEST_DATA "/quake-push/556-tokyo-serial1.json"));
    file.open(QIODevice::ReadOnly);
    const EarlyWarning warning =
        *read_early_warning(QJsonDocument::fromJson(file.readAll()).object(), QStringLiteral("東京都"));
    const QuakeMapView view = early_warning_view(QStringLiteral("東京都"), warning, false).map;
    const MapLook look = MapLook::of(AppearanceMode::Dark);
    // The early warning's map on 3840 x 2160, as its window lays it out.
    const QSize size(2300, 1500);
    QImage kept(size, QImage::Format_ARGB32_Premultiplied);
    kept.fill(Qt::transparent);
    {
        QPainter painter(&kept);
        paint_map_base(painter, QRectF(kept.rect()), &japan(), view, look, metrics_times_three(),
                       legend_font());
    }
    QImage screen(size, QImage::Format_ARGB32_Premultiplied);
    double km = 20;
    for (auto _ : state) {
        QPainter painter(&screen);
        painter.drawImage(0, 0, kept);
        paint_map_marks(painter, QRectF(screen.rect()), &japan(), view, look, metrics_times_three(),
                        legend_font(), km);
        km = km > 110 ? 20 : km + 0.4;
    }
}

}  // namespace

BENCHMARK(load)->Name("load")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(draw, whole_3840x2160, QSize(3840, 2160))
    ->Name("draw 3840x2160")
    ->Unit(benchmark::kMillisecond);
// The full-screen report's map on 3840 x 2160.
BENCHMARK_CAPTURE(draw, full_screen_map, QSize(2300, 2010))
    ->Name("draw full-screen map at 3840x2160")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(front)->Name("front frame at 3840x2160")->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::fflush(nullptr);
    std::_Exit(0);
}
