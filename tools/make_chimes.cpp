// Renders the four alarm chimes (quake/chimes.h) and writes them as
// popup.wav, full.wav, early_warning.wav and tsunami.wav into the folder given
// as the only argument. Run by the build; needs no display and no sound device.

#include "quake/chimes.h"

#include <QFile>
#include <QString>

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_chimes <output folder>\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    for (AlertKind kind : {AlertKind::Popup, AlertKind::Full, AlertKind::EarlyWarning, AlertKind::Tsunami}) {
        const QString path = folder + QLatin1Char('/') + chime_plan(kind).file_name;
        QFile file(path);
        const QByteArray bytes = wav_file(render_chime(kind), k_chime_sample_rate);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
            std::fprintf(stderr, "make_chimes: cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
