#include <QImageReader>
#include <QtTest>

#include <algorithm>

// The icon the build draws: every size Windows asks an .ico for, readable as
// such, and not blank.
class TestAppIcon : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void ico_holds_every_size()
    {
        QImageReader reader(QStringLiteral(LUMAROO_ICON_DIR "/app_icon.ico"), "ico");
        QVERIFY2(reader.canRead(), qPrintable(reader.errorString()));
        QCOMPARE(reader.imageCount(), 7);
        QList<int> sizes;
        for (int i = 0; i < reader.imageCount(); ++i) {
            QVERIFY(reader.jumpToImage(i));
            const QImage image = reader.read();
            QVERIFY2(!image.isNull(), qPrintable(reader.errorString()));
            QCOMPARE(image.width(), image.height());
            QVERIFY(image.hasAlphaChannel());
            // Corners transparent (rounded square), centre opaque (clock face).
            const int s = image.width();
            QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
            QCOMPARE(qAlpha(image.pixel(s / 2, s / 2)), 255);
            sizes.append(s);
        }
        std::sort(sizes.begin(), sizes.end());
        QCOMPARE(sizes, (QList<int>{16, 24, 32, 48, 64, 128, 256}));
    }

    void png_is_the_256_pixel_icon()
    {
        const QImage image(QStringLiteral(LUMAROO_ICON_DIR "/app_icon.png"));
        QCOMPARE(image.size(), QSize(256, 256));
    }
};

QTEST_GUILESS_MAIN(TestAppIcon)
#include "test_app_icon.moc"
