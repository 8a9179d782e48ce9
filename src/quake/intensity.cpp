/*
 * Holds the table of the ten alert intensity levels, each a tenfold code with its label and fill
 * colour, and builds Intensity values from the service's scale codes, from tenfold numbers or from
 * alert code text. Labels and colours both look up that table by exact tenfold value. rank orders
 * values for comparison, with "or more" above every known level and unknown or text at 0.
 * number_text gives the one decimal form that from_code and format_intensity compare against.
 */
#include "quake/intensity.h"

#include "common/contrast.h"

#include <QLocale>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

struct Step {
    int tenfold;
    QStringView label;
    QColor fill;
};

const std::array<Step, 10> &steps()
{
    // A function-local static, so the table is built once on first use; 4強 reuses the fill of 4.
    static const std::array<Step, 10> table = {{
        {10, u"1", QColor(0xf2, 0xf2, 0xff)},
        {20, u"2", QColor(0x00, 0xaa, 0xff)},
        {30, u"3", QColor(0x00, 0x41, 0xff)},
        {40, u"4", QColor(0xfa, 0xe6, 0x96)},
        {45, u"4強", QColor(0xfa, 0xe6, 0x96)},
        {50, u"5弱", QColor(0xff, 0xe6, 0x00)},
        {55, u"5強", QColor(0xff, 0x99, 0x00)},
        {60, u"6弱", QColor(0xff, 0x28, 0x00)},
        {65, u"6強", QColor(0xa5, 0x00, 0x21)},
        {70, u"7", QColor(0xb4, 0x00, 0x68)},
    }};
    return table;
}

const Step *step_of(double tenfold)
{
    // An exact match: 45.5 or 46 matches no step and so has no colour.
    for (const Step &s : steps())
        if (tenfold == s.tenfold)
            return &s;
    return nullptr;
}

// A number written the way the report would be read aloud: integers in plain
// decimal ("45", never "45.0" or "4.5e1").
QString number_text(double value)
{
    // 50.0 gives "50"; a fraction such as 45.5 gives its shortest form, "45.5".
    if (std::isfinite(value) && value == std::trunc(value))
        return QString::number(value, 'f', 0);
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

}  // namespace

QString format_intensity(const QString &raw)
{
    // The texts are compared, so "050" or "50.0" match no step and come back unchanged.
    for (const Step &s : steps())
        if (raw == number_text(s.tenfold))
            return s.label.toString();
    return raw;
}

Intensity Intensity::from_scale(double code)
{
    // Service codes on the left, tenfold values on the right: the service's 45 is 5弱 and so 50,
    // its 46 is also 50, and 60 is 6強 and so 65.
    static const std::array<std::pair<int, int>, 11> codes = {{
        {0, 0},
        {10, 10},
        {20, 20},
        {30, 30},
        {40, 40},
        {45, 50},
        {46, 50},
        {50, 55},
        {55, 60},
        {60, 65},
        {70, 70},
    }};
    // The "or more" bound is checked before the table and carries no tenfold value.
    if (code == 99) {
        Intensity i;
        i.kind_ = Kind::OrMore;
        return i;
    }
    for (const auto &[service, ours] : codes)
        if (code == service)
            return from_tenfold(ours);
    // Any other code, -1 among them, is unknown.
    return Intensity();
}

Intensity Intensity::from_tenfold(double tenfold)
{
    Intensity i;
    if (!std::isfinite(tenfold))
        return i;
    i.kind_ = Kind::Tenfold;
    i.tenfold_ = tenfold;
    return i;
}

Intensity Intensity::from_code(const QString &code)
{
    bool ok = false;
    const double value = code.toDouble(&ok);
    // A text counts as numeric only if it prints back identically: "50" does, while " 45" and
    // "050" do not and become Text.
    if (ok && std::isfinite(value) && number_text(value) == code)
        return from_tenfold(value);
    Intensity i;
    i.kind_ = Kind::Text;
    i.text_ = code;
    return i;
}

int Intensity::rank() const
{
    switch (kind_) {
    case Kind::Tenfold:
        // Rounding and clamping to 0..97 keep known ranks within 1..98, below the 99 of "or more";
        // 55 gives 56, 45.4 gives 46 and a negative value gives 1.
        return 1 + int(std::clamp(std::round(tenfold_), 0.0, 97.0));
    case Kind::OrMore:
        return 99;
    case Kind::Unknown:
    case Kind::Text:
        break;
    }
    return 0;
}

QString Intensity::code() const
{
    switch (kind_) {
    case Kind::Tenfold:
        return number_text(tenfold_);
    case Kind::Text:
        return text_;
    case Kind::OrMore:
        return QStringLiteral("99");
    case Kind::Unknown:
        break;
    }
    return QStringLiteral("-1");
}

QString Intensity::label() const
{
    switch (kind_) {
    case Kind::Tenfold:
        return format_intensity(number_text(tenfold_));
    case Kind::Text:
        return text_;
    case Kind::OrMore:
        return QStringLiteral("程度以上");
    case Kind::Unknown:
        break;
    }
    return QStringLiteral("不明");
}

std::optional<AlertColours> Intensity::colours() const
{
    if (!known())
        return std::nullopt;
    // A known value off the ten steps, such as 46, has no colour.
    const Step *s = step_of(tenfold_);
    if (!s)
        return std::nullopt;
    return AlertColours{s->fill, readable_on(s->fill)};
}
