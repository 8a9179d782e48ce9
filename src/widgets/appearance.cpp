/*
 * Keeps one application-wide light or dark mode with its palette, and a list of widgets each bound
 * to a WidgetColours, from which a per-widget style sheet is written in the current mode's
 * colours. instance() sets the Fusion style and the starting palette on first use. bind() and
 * set_fill() register or change a widget's colours and restyle it at once. set_mode() swaps the
 * palette, restyles every live binding, then emits mode_changed. Bindings hold QPointer, so
 * destroyed widgets read as null and are pruned.
 */
#include "widgets/appearance.h"

#include <QApplication>
#include <QColor>
#include <QPalette>
#include <QStyleFactory>

#include <algorithm>

Appearance &Appearance::instance()
{
    // Built once, on the first call, by the lambda; the object is made with new and returned by
    // reference from then on.
    static Appearance *appearance = [] {
        // Fusion draws the same on every platform and takes our palettes as given.
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        auto *a = new Appearance;
        a->apply_palette();
        return a;
    }();
    return *appearance;
}

// Anything but the three grey names goes to QColor::fromString, which yields an invalid colour for
// a name it does not know.
QColor colour_named(const QString &name)
{
    // The X11 grey levels that Qt's colour names do not know.
    if (name == QLatin1String("gray90"))
        return QColor(0xe5, 0xe5, 0xe5);
    if (name == QLatin1String("gray70"))
        return QColor(0xb3, 0xb3, 0xb3);
    if (name == QLatin1String("gray40"))
        return QColor(0x66, 0x66, 0x66);
    return QColor::fromString(name);
}

QString Appearance::current(const ColourPair &pair) const
{
    const QColor &colour = mode_ == AppearanceMode::Light ? pair.light : pair.dark;
    // name() writes "#rrggbb" without alpha, so only alpha 0 is spelled "transparent"; any other
    // alpha comes out as the opaque colour.
    return colour.alpha() == 0 ? QStringLiteral("transparent") : colour.name();
}

void Appearance::set_mode(AppearanceMode mode)
{
    // The same mode again restyles nothing and emits no signal.
    if (mode == mode_)
        return;
    mode_ = mode;
    apply_palette();
    std::erase_if(bindings_, [](const Binding &b) { return b.widget.isNull(); });
    for (const Binding &b : bindings_)
        apply(b);
    // Emitted last, so listeners already see the new palette and styles.
    Q_EMIT mode_changed(mode_);
}

Appearance::Binding *Appearance::find(const QWidget *widget)
{
    auto it = std::find_if(bindings_.begin(), bindings_.end(),
                           [widget](const Binding &b) { return b.widget == widget; });
    // Points into bindings_ and holds only until the vector next changes; callers use it before
    // any push_back or erase.
    return it == bindings_.end() ? nullptr : &*it;
}

void Appearance::bind(QWidget *widget, const WidgetColours &colours)
{
    std::erase_if(bindings_, [](const Binding &b) { return b.widget.isNull(); });
    if (Binding *b = find(widget)) {
        // Restyling re-polishes the widget and its layout: not for nothing.
        if (b->colours == colours)
            return;
        b->colours = colours;
        apply(*b);
        return;
    }
    bindings_.push_back({widget, colours});
    apply(bindings_.back());
}

void Appearance::set_fill(QWidget *widget, const std::optional<ColourPair> &fill)
{
    WidgetColours colours;
    if (Binding *b = find(widget))
        colours = b->colours;
    // Only the fill changes; text, radius and flat keep what was bound, or their defaults for an
    // unbound widget.
    colours.fill = fill;
    bind(widget, colours);
}

std::optional<WidgetColours> Appearance::colours_of(const QWidget *widget) const
{
    for (const Binding &b : bindings_)
        if (b.widget == widget)
            return b.colours;
    return std::nullopt;
}

void Appearance::apply(const Binding &binding) const
{
    QWidget *w = binding.widget;
    if (!w)
        return;
    const WidgetColours &c = binding.colours;
    QString rules;
    // Example in dark mode with fill ("gray40", "gray90"), radius 8 and flat: "background-color:
    // #e5e5e5;border-radius: 8px;border: none;". An unset part adds nothing, leaving the toolkit's
    // own.
    if (c.fill)
        rules += QStringLiteral("background-color: %1;").arg(current(*c.fill));
    if (c.text)
        rules += QStringLiteral("color: %1;").arg(current(*c.text));
    if (c.corner_radius > 0)
        rules += QStringLiteral("border-radius: %1px;").arg(c.corner_radius);
    if (c.flat)
        rules += QStringLiteral("border: none;");
    // Without this attribute a plain QWidget does not paint a style-sheet background.
    w->setAttribute(Qt::WA_StyledBackground, true);
    // The id selector on objectName keeps the rules on this widget rather than its children.
    w->setStyleSheet(QStringLiteral("#%1 { %2 }").arg(w->objectName(), rules));
}

void Appearance::apply_palette() const
{
    QPalette p;
    if (mode_ == AppearanceMode::Dark) {
        p.setColor(QPalette::Window, QColor(0x24, 0x24, 0x24));
        p.setColor(QPalette::WindowText, Qt::white);
        p.setColor(QPalette::Base, QColor(0x1d, 0x1e, 0x1e));
        p.setColor(QPalette::AlternateBase, QColor(0x34, 0x34, 0x34));
        p.setColor(QPalette::Text, Qt::white);
        p.setColor(QPalette::Button, QColor(0x1f, 0x53, 0x8d));
        p.setColor(QPalette::ButtonText, Qt::white);
        p.setColor(QPalette::Highlight, QColor(0x1f, 0x6a, 0xa5));
        p.setColor(QPalette::HighlightedText, Qt::white);
        p.setColor(QPalette::ToolTipBase, QColor(0x24, 0x24, 0x24));
        p.setColor(QPalette::ToolTipText, Qt::white);
        p.setColor(QPalette::PlaceholderText, QColor(0x80, 0x80, 0x80));
        p.setColor(QPalette::Disabled, QPalette::Text, QColor(0x80, 0x80, 0x80));
        p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x80, 0x80, 0x80));
    } else {
        p.setColor(QPalette::Window, QColor(0xeb, 0xeb, 0xeb));
        p.setColor(QPalette::WindowText, Qt::black);
        p.setColor(QPalette::Base, Qt::white);
        p.setColor(QPalette::AlternateBase, QColor(0xf5, 0xf5, 0xf5));
        p.setColor(QPalette::Text, Qt::black);
        p.setColor(QPalette::Button, QColor(0x3a, 0x7e, 0xbf));
        p.setColor(QPalette::ButtonText, Qt::white);
        p.setColor(QPalette::Highlight, QColor(0x3a, 0x7e, 0xbf));
        p.setColor(QPalette::HighlightedText, Qt::white);
        p.setColor(QPalette::ToolTipBase, Qt::white);
        p.setColor(QPalette::ToolTipText, Qt::black);
        p.setColor(QPalette::PlaceholderText, QColor(0x80, 0x80, 0x80));
        p.setColor(QPalette::Disabled, QPalette::Text, QColor(0x80, 0x80, 0x80));
        p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0xa0, 0xa0, 0xa0));
    }
    QApplication::setPalette(p);
}
