#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QString>

#include <cstdlib>

// The bytes of a fixture under tests/data, e.g. "quake/tokyo-station-45.json".
// A missing fixture is a broken checkout: the test run stops at once.
inline QByteArray test_data(const QString &path)
{
    QFile file(QStringLiteral(LUMAROO_TEST_DATA "/") + path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(path));
    return file.readAll();
}

// An image as the bytes of a PNG file, the way a player would hand it over.
inline QByteArray png_bytes(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}
