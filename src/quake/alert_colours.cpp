#include "quake/alert_colours.h"

#include "common/contrast.h"

#include <array>
#include <utility>

std::optional<AlertColours> intensity_colours(const QString &code)
{
    static const std::array<std::pair<QStringView, QColor>, 10> fills = {{
        {u"10", QColor(0xf2, 0xf2, 0xff)},
        {u"20", QColor(0x00, 0xaa, 0xff)},
        {u"30", QColor(0x00, 0x41, 0xff)},
        {u"40", QColor(0xfa, 0xe6, 0x96)},
        {u"45", QColor(0xfa, 0xe6, 0x96)},
        {u"50", QColor(0xff, 0xe6, 0x00)},
        {u"55", QColor(0xff, 0x99, 0x00)},
        {u"60", QColor(0xff, 0x28, 0x00)},
        {u"65", QColor(0xa5, 0x00, 0x21)},
        {u"70", QColor(0xb4, 0x00, 0x68)},
    }};
    for (const auto &[known, fill] : fills)
        if (code == known)
            return AlertColours{fill, readable_on(fill)};
    return std::nullopt;
}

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
    return {QColor(0x80, 0x80, 0x80), Qt::white};
}
