/*
 * Maps a tsunami grade to its fill and text colours, each listed grade returning straight from the
 * switch.
 */
#include "quake/alert_colours.h"

AlertColours tsunami_colours(TsunamiGrade grade)
{
    switch (grade) {
    case TsunamiGrade::MajorWarning:
        return {QColor(0xc8, 0x00, 0xff), Qt::white};
    case TsunamiGrade::Warning:
        return {QColor(0xff, 0x28, 0x00), Qt::white};
    case TsunamiGrade::Watch:
    case TsunamiGrade::Unknown:
        return {QColor(0xfa, 0xf5, 0x00), Qt::black};
    case TsunamiGrade::None:
        break;
    }
    // Reached by None and by any value outside the listed grades: grey with white text.
    return {QColor(0x80, 0x80, 0x80), Qt::white};
}
