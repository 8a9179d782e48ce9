// Draws Lumaroo's application icon and writes it as app_icon.png (256 px),
// app_icon.ico (16 to 256 px) and one app_icon_<size>.png per size of the ICO,
// for the hicolor icon theme on Linux, into the folder given as the only
// argument. Run by the build; no QGuiApplication, so it needs no display.

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QString>
#include <QtMath>

#include <array>
#include <cstdio>

namespace {

// The display's own colours: the dark panel, the art placeholder's blue, the
// clock's white digits and the dark-appearance button blue.
const QColor k_panel(0x1a, 0x1a, 0x1a);
const QColor k_accent(0x33, 0x66, 0xff);
const QColor k_hands(0xff, 0xff, 0xff);
const QColor k_button(0x1f, 0x53, 0x8d);

constexpr std::array<int, 7> k_sizes = {16, 24, 32, 48, 64, 128, 256};

// A clock face at ten past ten on a rounded square. Drawn at each size rather
// than scaled down, so that the small icons stay sharp.
QImage draw_icon(int size)
{
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    const qreal s = size;
    const qreal margin = s < 32 ? 0.0 : s / 32.0;
    const QRectF square(margin, margin, s - 2 * margin, s - 2 * margin);
    p.setPen(Qt::NoPen);
    p.setBrush(k_panel);
    p.drawRoundedRect(square, s * 0.22, s * 0.22);

    const QPointF centre(s / 2, s / 2);
    const qreal radius = s * 0.34;
    p.setBrush(k_button);
    p.drawEllipse(centre, radius, radius);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(k_accent, qMax(1.0, s * 0.075)));
    p.drawEllipse(centre, radius, radius);

    if (size >= 32) {
        p.setPen(QPen(k_hands, qMax(1.0, s * 0.03), Qt::SolidLine, Qt::RoundCap));
        for (int hour = 0; hour < 12; hour += 3) {
            const qreal a = qDegreesToRadians(hour * 30.0);
            const QPointF dir(qSin(a), -qCos(a));
            p.drawLine(centre + dir * radius * 0.72, centre + dir * radius * 0.86);
        }
    }

    auto hand = [&](qreal degrees, qreal length, qreal width) {
        const qreal a = qDegreesToRadians(degrees);
        p.setPen(QPen(k_hands, qMax(1.0, s * width), Qt::SolidLine, Qt::RoundCap));
        p.drawLine(centre, centre + QPointF(qSin(a), -qCos(a)) * radius * length);
    };
    hand(305.0, 0.52, 0.075);  // hour hand just past ten
    hand(60.0, 0.74, 0.055);   // minute hand on two

    p.setPen(Qt::NoPen);
    p.setBrush(k_accent);
    p.drawEllipse(centre, s * 0.05, s * 0.05);
    p.end();
    return image;
}

void put16(QByteArray &out, quint16 v)
{
    out.append(char(v & 0xff));
    out.append(char(v >> 8));
}

void put32(QByteArray &out, quint32 v)
{
    put16(out, quint16(v & 0xffff));
    put16(out, quint16(v >> 16));
}

QByteArray png_bytes(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// An icon image as Windows has stored it since Windows 3: a BITMAPINFOHEADER
// whose height counts both masks, the 32-bit BGRA colour rows bottom-up, then
// the 1-bit AND mask (set = transparent), each row padded to 4 bytes.
QByteArray dib_bytes(const QImage &image)
{
    const int w = image.width();
    const int h = image.height();
    const int mask_stride = ((w + 31) / 32) * 4;
    QByteArray out;
    put32(out, 40);
    put32(out, quint32(w));
    put32(out, quint32(2 * h));
    put16(out, 1);   // planes
    put16(out, 32);  // bits per pixel
    put32(out, 0);   // BI_RGB
    put32(out, quint32(w * h * 4 + mask_stride * h));
    put32(out, 0);
    put32(out, 0);
    put32(out, 0);
    put32(out, 0);
    for (int y = h - 1; y >= 0; --y) {
        const auto *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            out.append(char(qBlue(row[x])));
            out.append(char(qGreen(row[x])));
            out.append(char(qRed(row[x])));
            out.append(char(qAlpha(row[x])));
        }
    }
    for (int y = h - 1; y >= 0; --y) {
        const auto *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        QByteArray mask(mask_stride, '\0');
        for (int x = 0; x < w; ++x) {
            if (qAlpha(row[x]) == 0)
                mask[x / 8] = char(mask[x / 8] | (0x80 >> (x % 8)));
        }
        out.append(mask);
    }
    return out;
}

// The ICO container: ICONDIR (reserved 0, type 1, count), one 16-byte
// ICONDIRENTRY per image (a width or height of 256 is written as 0), then the
// images. 256 px goes in as PNG, as Windows has read it since Vista; the
// small sizes as DIBs, which every reader of the format understands.
QByteArray ico_bytes(const std::array<QImage, k_sizes.size()> &images)
{
    std::array<QByteArray, k_sizes.size()> payloads;
    for (std::size_t i = 0; i < images.size(); ++i)
        payloads[i] = images[i].width() >= 256 ? png_bytes(images[i]) : dib_bytes(images[i]);

    QByteArray out;
    put16(out, 0);
    put16(out, 1);
    put16(out, quint16(images.size()));
    quint32 offset = quint32(6 + 16 * images.size());
    for (std::size_t i = 0; i < images.size(); ++i) {
        const int size = images[i].width();
        out.append(char(size >= 256 ? 0 : size));
        out.append(char(size >= 256 ? 0 : size));
        out.append(char(0));  // no palette
        out.append(char(0));
        put16(out, 1);
        put16(out, 32);
        put32(out, quint32(payloads[i].size()));
        put32(out, offset);
        offset += quint32(payloads[i].size());
    }
    for (const QByteArray &payload : payloads)
        out.append(payload);
    return out;
}

bool write_file(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_icon OUTPUT_FOLDER\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    std::array<QImage, k_sizes.size()> images;
    for (std::size_t i = 0; i < k_sizes.size(); ++i)
        images[i] = draw_icon(k_sizes[i]);

    bool written = write_file(folder + QStringLiteral("/app_icon.png"), png_bytes(images.back())) &&
                   write_file(folder + QStringLiteral("/app_icon.ico"), ico_bytes(images));
    for (const QImage &image : images)
        written = written && write_file(folder + QStringLiteral("/app_icon_%1.png").arg(image.width()),
                                        png_bytes(image));
    if (!written) {
        std::fprintf(stderr, "make_icon: cannot write into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
