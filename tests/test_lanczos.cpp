#include "media/artwork.h"
#include "media/lanczos.h"

#include <QBuffer>
#include <QImageReader>
#include <QtEndian>
#include <QtTest>

#include <array>
#include <cmath>
#include <numbers>
#include <random>

namespace {

// The weighted mean that a 1 x 1 Lanczos-3 result must equal, written out
// directly: along an axis of length n, pixel i weighs L((i + 0.5 - n/2) / n),
// weights normalised to 1; rows first, each pass rounded and clamped.
double lanczos(double t)
{
    const auto sinc = [](double x) {
        return x == 0.0 ? 1.0 : std::sin(std::numbers::pi * x) / (std::numbers::pi * x);
    };
    return std::abs(t) < 3.0 ? sinc(t) * sinc(t / 3.0) : 0.0;
}

std::vector<double> weights(int n)
{
    std::vector<double> w(n);
    double total = 0;
    for (int i = 0; i < n; ++i)
        total += w[i] = lanczos((i + 0.5 - n / 2.0) / n);
    for (double &x : w)
        x /= total;
    return w;
}

int round_clamp(double v)
{
    return std::clamp(int(std::floor(v + 0.5)), 0, 255);
}

QString reference_average(const QImage &image)
{
    const std::vector<double> wx = weights(image.width());
    const std::vector<double> wy = weights(image.height());
    int rgb[3];
    for (int c = 0; c < 3; ++c) {
        double column = 0;
        for (int y = 0; y < image.height(); ++y) {
            double row = 0;
            for (int x = 0; x < image.width(); ++x) {
                const QRgb p = image.pixel(x, y);
                row += wx[x] * (c == 0 ? qRed(p) : c == 1 ? qGreen(p) : qBlue(p));
            }
            column += wy[y] * round_clamp(row);
        }
        rgb[c] = round_clamp(column);
    }
    return QColor(rgb[0], rgb[1], rgb[2]).name();
}

// The resampler written out plainly, in doubles, for any output size. Each axis
// gets a full table of weights: output pixel i of `out`, centred on source
// coordinate (i + 0.5) * in / out, takes from source pixel j (centred on j + 0.5)
// the weight L(distance / stretch), where stretch is in / out when shrinking and
// 1 otherwise; each row of the table is then scaled to sum to 1.
std::vector<std::vector<double>> axis_weights(int in, int out)
{
    const double scale = double(in) / out;
    const double stretch = std::max(scale, 1.0);
    std::vector<std::vector<double>> table(out, std::vector<double>(in));
    for (int i = 0; i < out; ++i) {
        const double centre = (i + 0.5) * scale;
        double total = 0;
        for (int j = 0; j < in; ++j)
            total += table[i][j] = lanczos((j + 0.5 - centre) / stretch);
        for (double &w : table[i])
            w /= total;
    }
    return table;
}

// Rows first, then columns. Without alpha, what a pass hands on is rounded and
// clamped to 0..255, and so is the result. With alpha, colours are weighted by
// alpha / 255, the passes hand on unrounded values clamped to 0..255, and the
// result's colour is its weighted colour divided by its unrounded alpha, then
// rounded; a result with no alpha at all is transparent black. An image with
// alpha whose pixels are all opaque counts as one without.
QImage reference_resample(const QImage &image, QSize size)
{
    using Pixel = std::array<double, 4>;  // red, green, blue, alpha
    const int in_w = image.width(), in_h = image.height();
    bool alpha = false;
    for (int y = 0; y < in_h; ++y)
        for (int x = 0; x < in_w; ++x)
            alpha = alpha || qAlpha(image.pixel(x, y)) < 255;
    const int out_w = size.width(), out_h = size.height();
    std::vector<Pixel> source(std::size_t(in_w) * in_h);
    for (int y = 0; y < in_h; ++y)
        for (int x = 0; x < in_w; ++x) {
            const QRgb p = image.pixel(x, y);
            const double a = alpha ? qAlpha(p) : 255.0;
            source[std::size_t(y) * in_w + x] = {qRed(p) * a / 255, qGreen(p) * a / 255, qBlue(p) * a / 255,
                                                 a};
        }
    const auto handed_on = [alpha](double v) { return alpha ? std::clamp(v, 0.0, 255.0) : round_clamp(v); };

    const std::vector<std::vector<double>> across = axis_weights(in_w, out_w);
    std::vector<Pixel> rows(std::size_t(out_w) * in_h);
    for (int y = 0; y < in_h; ++y)
        for (int i = 0; i < out_w; ++i)
            for (int c = 0; c < 4; ++c) {
                double sum = 0;
                for (int x = 0; x < in_w; ++x)
                    sum += across[i][x] * source[std::size_t(y) * in_w + x][c];
                rows[std::size_t(y) * out_w + i][c] = handed_on(sum);
            }

    const std::vector<std::vector<double>> down = axis_weights(in_h, out_h);
    QImage result(size, image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    for (int j = 0; j < out_h; ++j)
        for (int i = 0; i < out_w; ++i) {
            Pixel p{};
            for (int c = 0; c < 4; ++c) {
                double sum = 0;
                for (int y = 0; y < in_h; ++y)
                    sum += down[j][y] * rows[std::size_t(y) * out_w + i][c];
                p[c] = std::clamp(sum, 0.0, 255.0);
            }
            if (!alpha) {
                result.setPixel(i, j, qRgb(round_clamp(p[0]), round_clamp(p[1]), round_clamp(p[2])));
                continue;
            }
            const auto colour = [&p](int c) { return p[3] > 0 ? round_clamp(p[c] * 255 / p[3]) : 0; };
            result.setPixel(i, j, qRgba(colour(0), colour(1), colour(2), round_clamp(p[3])));
        }
    return result;
}

// Noise over gradients: red grows left to right, green top to bottom, blue is
// noise alone. With alpha, about one pixel in eight is fully transparent, one in
// eight opaque, and the rest take alpha from a diagonal gradient with noise.
// mt19937's output is fixed by the C++ standard, so every platform sees the same
// picture for a seed.
QImage detailed(QSize size, QImage::Format format, unsigned seed)
{
    std::mt19937 random(seed);
    const auto noise = [&random](int spread) { return int(random() % unsigned(2 * spread + 1)) - spread; };
    const int w = size.width(), h = size.height();
    QImage image(size, format);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int r = std::clamp(x * 255 / std::max(w - 1, 1) + noise(60), 0, 255);
            const int g = std::clamp(y * 255 / std::max(h - 1, 1) + noise(60), 0, 255);
            const int b = int(random() % 256);
            const unsigned pick = random() % 8;
            const int a = pick == 0 ? 0
                          : pick == 1
                              ? 255
                              : std::clamp((x + y) * 255 / std::max(w + h - 2, 1) + noise(40), 1, 254);
            image.setPixel(x, y, qRgba(r, g, b, a));
        }
    return image;
}

QString rgba_text(QRgb p)
{
    return QStringLiteral("(%1, %2, %3, alpha %4)").arg(qRed(p)).arg(qGreen(p)).arg(qBlue(p)).arg(qAlpha(p));
}

QImage uniform(QSize size, QColor colour, QImage::Format format = QImage::Format_RGB888)
{
    QImage image(size, format);
    image.fill(colour);
    return image;
}

// A busy picture: a different colour in every pixel.
QImage busy(QSize size, int seed)
{
    QImage image(size, QImage::Format_RGB888);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y,
                           qRgb((x * 97 + y * 31 + seed) % 256, (x * x * 13 + y * 7 + seed * 3) % 256,
                                (y * y * 29 + x * 5 + seed * 11) % 256));
    return image;
}

// PNG's chunk checksum (CRC-32 of the chunk's type and data), so that an edited
// header is still a valid one.
quint32 png_crc(const QByteArray &bytes)
{
    quint32 crc = 0xffffffffu;
    for (char ch : bytes) {
        crc ^= quint8(ch);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return crc ^ 0xffffffffu;
}

bool all_pixels(const QImage &image, QColor colour)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y).rgb() != colour.rgb())
                return false;
    return true;
}

}  // namespace

class TestLanczos : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void uniform_image_data();
    void uniform_image();
    void average_is_the_weighted_mean_data();
    void average_is_the_weighted_mean();
    void alpha_weights_colour_data();
    void alpha_weights_colour();
    void uniform_alpha_keeps_colour_data();
    void uniform_alpha_keeps_colour();
    void clear_image_gives_transparent_black_data();
    void clear_image_gives_transparent_black();
    void matches_the_reference_data();
    void matches_the_reference();
    void opaque_alpha_image_is_resampled_as_rgb_data();
    void opaque_alpha_image_is_resampled_as_rgb();
    void any_format_data();
    void any_format();
    void art_keeps_no_aspect_ratio();
    void decode_refuses_data();
    void decode_refuses();
    void cache_reuses_the_same_bytes();
    void cache_keeps_no_source_bytes();
};

void TestLanczos::uniform_image_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("1x1") << QSize(1, 1);
    QTest::newRow("odd 7x5") << QSize(7, 5);
    QTest::newRow("even 8x6") << QSize(8, 6);
    QTest::newRow("odd, larger than the art 301x257") << QSize(301, 257);
    QTest::newRow("even, larger than the art 640x480") << QSize(640, 480);
    QTest::newRow("the art's own size") << QSize(220, 220);
    QTest::newRow("long strip 1000x3") << QSize(1000, 3);
}

void TestLanczos::uniform_image()
{
    QFETCH(QSize, size);
    const QColor colour(18, 52, 86);
    const std::optional<Artwork> artwork = make_artwork(uniform(size, colour));
    QVERIFY(artwork);
    QCOMPARE(artwork->colour.name(), QStringLiteral("#123456"));
    QCOMPARE(artwork->art.size(), QSize(220, 220));
    QVERIFY(all_pixels(artwork->art, colour));
}

void TestLanczos::average_is_the_weighted_mean_data()
{
    QTest::addColumn<QImage>("image");
    QTest::newRow("2x2") << busy(QSize(2, 2), 1);
    QTest::newRow("3x1") << busy(QSize(3, 1), 2);
    QTest::newRow("5x4") << busy(QSize(5, 4), 3);
    QTest::newRow("8x8") << busy(QSize(8, 8), 4);
    QTest::newRow("13x7") << busy(QSize(13, 7), 5);
    QTest::newRow("64x48") << busy(QSize(64, 48), 6);
    QImage edges = uniform(QSize(9, 9), Qt::black);
    for (int i = 0; i < 9; ++i) {
        edges.setPixel(i, 0, qRgb(255, 255, 255));
        edges.setPixel(0, i, qRgb(255, 255, 255));
    }
    QTest::newRow("bright edges weigh less") << edges;
}

void TestLanczos::average_is_the_weighted_mean()
{
    QFETCH(QImage, image);
    QCOMPARE(average_colour(image).name(), reference_average(image));
}

void TestLanczos::alpha_weights_colour_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("8x8") << QSize(8, 8);
    QTest::newRow("40x10") << QSize(40, 10);
}

void TestLanczos::alpha_weights_colour()
{
    QFETCH(QSize, size);
    // Left half fully transparent red, right half opaque (18, 52, 86).
    QImage image(size, QImage::Format_ARGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, x < size.width() / 2 ? qRgba(255, 0, 0, 0) : qRgba(18, 52, 86, 255));
    QCOMPARE(average_colour(image).name(), QStringLiteral("#123456"));
    const std::optional<Artwork> artwork = make_artwork(image);
    QVERIFY(artwork);
    QCOMPARE(artwork->colour.name(), QStringLiteral("#123456"));
    // The art keeps its alpha; the opaque side has the opaque colour.
    QCOMPARE(artwork->art.pixelColor(219, 110), QColor(18, 52, 86));
    QCOMPARE(artwork->art.pixelColor(0, 110).alpha(), 0);
}

void TestLanczos::uniform_alpha_keeps_colour_data()
{
    QTest::addColumn<QColor>("colour");
    const auto add = [](QColor colour, int alpha) {
        colour.setAlpha(alpha);
        QTest::addRow("%s at alpha %d", qPrintable(colour.name()), alpha) << colour;
    };
    for (int alpha = 1; alpha <= 255; ++alpha)
        add(QColor(18, 52, 86), alpha);
    // Dark colours at low alpha are the hardest: (1, 2, 3) at alpha 1 is less
    // than 1/255 of a step once premultiplied.
    for (QColor colour : {QColor(1, 2, 3), QColor(255, 255, 255), QColor(254, 127, 1)})
        for (int alpha : {1, 2, 10, 128, 254, 255})
            add(colour, alpha);
}

void TestLanczos::uniform_alpha_keeps_colour()
{
    QFETCH(QColor, colour);
    const QRgb expected = colour.rgba();
    // The cover's own size, the art's size, shrinking on both axes, and
    // shrinking on one while stretching the other.
    for (QSize source : {QSize(1, 1), QSize(7, 5), QSize(220, 220), QSize(301, 257), QSize(1000, 3)}) {
        const std::vector<QImage> out =
            resample_lanczos3(uniform(source, colour, QImage::Format_ARGB32), {QSize(1, 1), QSize(220, 220)});
        for (const QImage &result : out) {
            QCOMPARE(result.format(), QImage::Format_ARGB32);
            for (int y = 0; y < result.height(); ++y) {
                const QRgb *line = reinterpret_cast<const QRgb *>(result.constScanLine(y));
                for (int x = 0; x < result.width(); ++x)
                    if (line[x] != expected)
                        QFAIL(qPrintable(QStringLiteral("%1x%2 to %3x%4: (%5, %6) is %7")
                                             .arg(source.width())
                                             .arg(source.height())
                                             .arg(result.width())
                                             .arg(result.height())
                                             .arg(x)
                                             .arg(y)
                                             .arg(rgba_text(line[x]))));
            }
        }
    }
}

void TestLanczos::clear_image_gives_transparent_black_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("1x1") << QSize(1, 1);
    QTest::newRow("9x9") << QSize(9, 9);
    QTest::newRow("the art's own size") << QSize(220, 220);
    QTest::newRow("301x257") << QSize(301, 257);
}

void TestLanczos::clear_image_gives_transparent_black()
{
    QFETCH(QSize, size);
    const std::vector<QImage> out = resample_lanczos3(
        uniform(size, QColor(255, 0, 0, 0), QImage::Format_ARGB32), {QSize(1, 1), QSize(220, 220)});
    for (const QImage &result : out) {
        QImage clear(result.size(), QImage::Format_ARGB32);
        clear.fill(Qt::transparent);
        QCOMPARE(result, clear);
    }
}

void TestLanczos::matches_the_reference_data()
{
    QTest::addColumn<QImage>("image");
    QTest::addColumn<QSize>("size");
    unsigned seed = 1;
    for (QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32}) {
        const char *kind = format == QImage::Format_RGB32 ? "RGB" : "RGBA";
        for (QSize source : {QSize(1, 1), QSize(3, 7), QSize(221, 219), QSize(1000, 3)})
            for (QSize size : {QSize(1, 1), QSize(220, 220)})
                QTest::addRow("%s %dx%d to %dx%d", kind, source.width(), source.height(), size.width(),
                              size.height())
                    << detailed(source, format, seed++) << size;
        // Odd output widths leave pixels over after the groups of four.
        QTest::addRow("%s 221x219 stretched to 331x445", kind)
            << detailed(QSize(221, 219), format, seed++) << QSize(331, 445);
        QTest::addRow("%s 221x219 at its own size", kind)
            << detailed(QSize(221, 219), format, seed++) << QSize(221, 219);
    }
}

void TestLanczos::matches_the_reference()
{
    QFETCH(QImage, image);
    QFETCH(QSize, size);
    const QImage got = resample_lanczos3(image, size);
    const QImage want = reference_resample(image, size);
    QCOMPARE(got.format(), want.format());
    QCOMPARE(got.size(), size);
    // Up to 1 either way per channel: the resampler sums in float with float
    // weights, the reference in double, and a value near .5 may round either
    // way. Colour is compared only where the reference keeps some alpha; a
    // transparent pixel's colour is not seen.
    const auto near = [](int a, int b) { return std::abs(a - b) <= 1; };
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            const QRgb g = got.pixel(x, y), w = want.pixel(x, y);
            const bool same = near(qAlpha(g), qAlpha(w)) &&
                              (qAlpha(w) == 0 || (near(qRed(g), qRed(w)) && near(qGreen(g), qGreen(w)) &&
                                                  near(qBlue(g), qBlue(w))));
            if (!same)
                QFAIL(qPrintable(QStringLiteral("(%1, %2) is %3, the reference %4")
                                     .arg(x)
                                     .arg(y)
                                     .arg(rgba_text(g), rgba_text(w))));
        }
}

void TestLanczos::opaque_alpha_image_is_resampled_as_rgb_data()
{
    QTest::addColumn<QImage>("image");
    QTest::addColumn<QSize>("size");
    QTest::newRow("221x219 to 220x220")
        << detailed(QSize(221, 219), QImage::Format_RGB32, 101) << QSize(220, 220);
    QTest::newRow("1000x3 to 1x1") << detailed(QSize(1000, 3), QImage::Format_RGB32, 102) << QSize(1, 1);
    QTest::newRow("3x7 to 220x220") << detailed(QSize(3, 7), QImage::Format_RGB32, 103) << QSize(220, 220);
}

void TestLanczos::opaque_alpha_image_is_resampled_as_rgb()
{
    QFETCH(QImage, image);
    QFETCH(QSize, size);
    // The same pixels, to the bit, as the picture without an alpha channel.
    const QImage got = resample_lanczos3(image.convertToFormat(QImage::Format_ARGB32), size);
    QCOMPARE(got.format(), QImage::Format_ARGB32);
    QCOMPARE(got.convertToFormat(QImage::Format_RGB32), resample_lanczos3(image, size));
}

void TestLanczos::any_format_data()
{
    QTest::addColumn<QImage>("image");
    QTest::addColumn<QString>("colour");
    QTest::newRow("grey-scale") << uniform(QSize(10, 10), QColor(90, 90, 90), QImage::Format_Grayscale8)
                                << QStringLiteral("#5a5a5a");
    QTest::newRow("16-bit grey-scale")
        << uniform(QSize(10, 10), QColor(90, 90, 90), QImage::Format_Grayscale16)
        << QStringLiteral("#5a5a5a");
    QImage palette(6, 6, QImage::Format_Indexed8);
    palette.setColorTable({qRgb(18, 52, 86), qRgb(1, 2, 3)});
    palette.fill(0);
    QTest::newRow("palette") << palette << QStringLiteral("#123456");
    QImage mono(16, 16, QImage::Format_Mono);
    mono.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    mono.fill(1);
    QTest::newRow("black and white") << mono << QStringLiteral("#000000");
    QTest::newRow("RGB32") << uniform(QSize(9, 9), QColor(18, 52, 86), QImage::Format_RGB32)
                           << QStringLiteral("#123456");
    QTest::newRow("premultiplied") << uniform(QSize(9, 9), QColor(18, 52, 86),
                                              QImage::Format_ARGB32_Premultiplied)
                                   << QStringLiteral("#123456");
    QTest::newRow("64-bit RGBA") << uniform(QSize(9, 9), QColor(18, 52, 86), QImage::Format_RGBA64)
                                 << QStringLiteral("#123456");
}

void TestLanczos::any_format()
{
    QFETCH(QImage, image);
    QFETCH(QString, colour);
    const std::optional<Artwork> artwork = make_artwork(image);
    QVERIFY(artwork);
    QCOMPARE(artwork->colour.name(), colour);
    QCOMPARE(artwork->art.size(), QSize(220, 220));
}

void TestLanczos::art_keeps_no_aspect_ratio()
{
    QImage wide = uniform(QSize(600, 100), Qt::white);
    for (int y = 0; y < 100; ++y)
        for (int x = 300; x < 600; ++x)
            wide.setPixel(x, y, qRgb(0, 0, 0));
    const QImage art = resample_lanczos3(wide, QSize(220, 220));
    QCOMPARE(art.size(), QSize(220, 220));
    QCOMPARE(art.pixelColor(10, 0), QColor(Qt::white));
    QCOMPARE(art.pixelColor(10, 219), QColor(Qt::white));
    QCOMPARE(art.pixelColor(210, 110), QColor(Qt::black));
    QVERIFY(resample_lanczos3(QImage(), QSize(1, 1)).isNull());
    QVERIFY(resample_lanczos3(wide, QSize(0, 5)).isNull());
}

void TestLanczos::decode_refuses_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("not an image") << QByteArray("this is not a picture at all");
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        uniform(QSize(4, 4), Qt::red).save(&buffer, "PNG");
    }
    QTest::newRow("truncated PNG") << png.left(png.size() / 2);
    // PNG headers announcing huge pictures: refused before any decoding.
    const auto announcing = [&png](int width, int height) {
        QByteArray bomb = png;
        const quint32 w = qToBigEndian<quint32>(width), h = qToBigEndian<quint32>(height);
        bomb.replace(16, 4, reinterpret_cast<const char *>(&w), 4);
        bomb.replace(20, 4, reinterpret_cast<const char *>(&h), 4);
        const quint32 crc = qToBigEndian(png_crc(bomb.mid(12, 17)));
        bomb.replace(29, 4, reinterpret_cast<const char *>(&crc), 4);
        QBuffer buffer(&bomb);
        buffer.open(QIODevice::ReadOnly);
        if (QImageReader(&buffer).size() != QSize(width, height))  // a well-formed header
            qFatal("bad PNG header in the test");
        return bomb;
    };
    QTest::newRow("announces 20000x20000") << announcing(20000, 20000);
    // A real picture whose sides are allowed but whose pixels are too many: as
    // 32-bit pixels it would take 70 MiB, and more again while resampling.
    QByteArray many;
    {
        QImage mono(4200, 4200, QImage::Format_Mono);
        mono.fill(1);
        QBuffer buffer(&many);
        buffer.open(QIODevice::WriteOnly);
        mono.save(&buffer, "PNG");
    }
    QTest::newRow("4200x4200: too many pixels") << many;
    QTest::newRow("over 16 MiB") << png + QByteArray(k_max_thumbnail_bytes, '\0');
    // A text chunk declaring a gigabyte in a file of a hundred bytes: libpng
    // would allocate the declared length before noticing the file ends.
    QByteArray long_chunk = png;
    const qsizetype iend = long_chunk.size() - 12;
    long_chunk.insert(iend, QByteArray::fromHex("40000000") + "tEXtdate:create" + QByteArray(8, 'x'));
    QTest::newRow("PNG chunk longer than the file") << long_chunk;
    QByteArray tiff;
    {
        QBuffer buffer(&tiff);
        buffer.open(QIODevice::WriteOnly);
        if (uniform(QSize(4, 4), Qt::red).save(&buffer, "TIFF"))
            QTest::newRow("TIFF: not a cover format") << tiff;
    }
}

void TestLanczos::decode_refuses()
{
    QFETCH(QByteArray, bytes);
    QVERIFY(!decode_thumbnail(bytes));
}

void TestLanczos::cache_reuses_the_same_bytes()
{
    ArtworkCache cache;
    QByteArray red, blue;
    for (auto [bytes, colour] : {std::pair{&red, QColor(Qt::red)}, std::pair{&blue, QColor(Qt::blue)}}) {
        QBuffer buffer(bytes);
        buffer.open(QIODevice::WriteOnly);
        uniform(QSize(30, 30), colour).save(&buffer, "PNG");
    }
    const std::optional<Artwork> first = cache.artwork_for(red);
    QVERIFY(first);
    QCOMPARE(first->colour.name(), QStringLiteral("#ff0000"));
    const std::optional<Artwork> again = cache.artwork_for(QByteArray(red.constData(), red.size()));
    QVERIFY(again);
    // The very same picture, not a recomputed copy.
    QCOMPARE(again->art.cacheKey(), first->art.cacheKey());
    QCOMPARE(cache.decodes(), 1);
    QCOMPARE(cache.artwork_for(blue)->colour.name(), QStringLiteral("#0000ff"));
    QVERIFY(!cache.artwork_for(QByteArray("garbage")));
    QCOMPARE(cache.artwork_for(red)->colour.name(), QStringLiteral("#ff0000"));
    QCOMPARE(cache.decodes(), 4);
}

void TestLanczos::cache_keeps_no_source_bytes()
{
    // A 15 MB cover: an uncompressed BMP of 5 million pixels.
    QImage picture(2300, 2300, QImage::Format_RGB888);
    picture.fill(QColor(18, 52, 86));
    QByteArray large;
    {
        QBuffer buffer(&large);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(picture.save(&buffer, "BMP"));
    }
    QVERIFY(large.size() > 15 * 1024 * 1024 && quint64(large.size()) < k_max_thumbnail_bytes);

    ArtworkCache cache;
    QCOMPARE(cache.artwork_for(large)->colour.name(), QStringLiteral("#123456"));
    // Nothing but this test holds the cover's bytes.
    QVERIFY(large.isDetached());
    // The same bytes in another buffer are known again without a decode...
    QCOMPARE(cache.artwork_for(QByteArray(large.constData(), large.size()))->colour.name(),
             QStringLiteral("#123456"));
    QCOMPARE(cache.decodes(), 1);
    // ...and bytes of the same size that differ in one pixel are not.
    QByteArray changed = large;
    changed[changed.size() - 1] = char(0xff);
    QVERIFY(cache.artwork_for(changed));
    QCOMPARE(cache.decodes(), 2);
    QVERIFY(changed.isDetached());

    // The next track's cover replaces what the large one gave.
    QByteArray small;
    {
        QBuffer buffer(&small);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(uniform(QSize(30, 30), Qt::blue).save(&buffer, "PNG"));
    }
    QCOMPARE(cache.artwork_for(small)->colour.name(), QStringLiteral("#0000ff"));
    QCOMPARE(cache.decodes(), 3);
    QVERIFY(large.isDetached());
}

QTEST_MAIN(TestLanczos)
#include "test_lanczos.moc"
