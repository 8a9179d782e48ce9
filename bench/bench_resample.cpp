#include "media/artwork.h"
#include "media/lanczos.h"

#include <benchmark/benchmark.h>

#include <QImage>

#include <random>

namespace {

// A photo-like RGB image: noise over a gradient, so no pass can take a shortcut.
QImage test_image(int side)
{
    QImage image(side, side, QImage::Format_RGB888);
    std::mt19937 random(side);
    std::uniform_int_distribution<int> noise(-40, 40);
    for (int y = 0; y < side; ++y) {
        uchar *p = image.scanLine(y);
        for (int x = 0; x < side; ++x, p += 3) {
            p[0] = uchar(std::clamp(x * 255 / side + noise(random), 0, 255));
            p[1] = uchar(std::clamp(y * 255 / side + noise(random), 0, 255));
            p[2] = uchar(std::clamp(128 + noise(random), 0, 255));
        }
    }
    return image;
}

// The same picture with alpha that falls from opaque at the top to nearly clear
// at the bottom, as covers with soft transparent edges have.
QImage test_image_alpha(int side)
{
    QImage image = test_image(side).convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < side; ++y) {
        QRgb *p = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < side; ++x)
            p[x] = (p[x] & 0x00ffffffu) | QRgb(255 - y * 254 / side) << 24;
    }
    return image;
}

// What each poll with a new thumbnail costs: the 1 x 1 average and the 220 x 220 art.
void average_and_art(benchmark::State &state)
{
    const QImage image = test_image(int(state.range(0)));
    for (auto _ : state) {
        std::vector<QImage> out = resample_lanczos3(image, {QSize(1, 1), QSize(220, 220)});
        benchmark::DoNotOptimize(out);
    }
}

// The same for a cover with alpha, whose passes keep fractions.
void average_and_art_alpha(benchmark::State &state)
{
    const QImage image = test_image_alpha(int(state.range(0)));
    for (auto _ : state) {
        std::vector<QImage> out = resample_lanczos3(image, {QSize(1, 1), QSize(220, 220)});
        benchmark::DoNotOptimize(out);
    }
}

// The same through the thumbnail step the media worker runs.
void make_artwork_step(benchmark::State &state)
{
    const QImage image = test_image(int(state.range(0)));
    for (auto _ : state) {
        auto artwork = make_artwork(image);
        benchmark::DoNotOptimize(artwork);
    }
}

// A player that hands over the same cover every poll: what the cache costs to
// know it again, for a cover of range(0) KiB.
void same_cover_again(benchmark::State &state)
{
    QByteArray cover(state.range(0) * 1024, Qt::Uninitialized);
    std::mt19937 random(1);
    for (char &byte : cover)
        byte = char(random());
    ArtworkCache cache;
    cache.artwork_for(cover);
    for (auto _ : state)
        benchmark::DoNotOptimize(cache.artwork_for(cover));
    state.SetBytesProcessed(state.iterations() * cover.size());
}

}  // namespace

BENCHMARK(average_and_art)->Arg(1000)->Arg(3000)->Unit(benchmark::kMillisecond);
BENCHMARK(average_and_art_alpha)->Arg(1000)->Arg(3000)->Unit(benchmark::kMillisecond);
BENCHMARK(make_artwork_step)->Arg(1000)->Arg(3000)->Unit(benchmark::kMillisecond);

BENCHMARK(same_cover_again)->Arg(200)->Arg(16 * 1024)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
