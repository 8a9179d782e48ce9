#pragma once

#include "common/appearance_mode.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>
#include <vector>

// A colour by name: Qt's names ("white"), the X11 grey levels Qt does not know
// ("gray90", "gray70", "gray40"), "transparent", or "#rrggbb".
QColor colour_named(const QString &name);

// A colour for light appearance and one for dark appearance, kept as colours
// until a style sheet is written from them.
struct ColourPair {
    QColor light;
    QColor dark;

    ColourPair() = default;
    ColourPair(const QColor &light_colour, const QColor &dark_colour) : light(light_colour), dark(dark_colour)
    {}
    ColourPair(const QString &light_name, const QString &dark_name)
        : light(colour_named(light_name)), dark(colour_named(dark_name))
    {}
    static ColourPair fixed(const QColor &colour) { return {colour, colour}; }
    static ColourPair fixed(const QString &name) { return fixed(colour_named(name)); }
    static ColourPair fixed(const char *name) { return fixed(QString::fromLatin1(name)); }
    bool operator==(const ColourPair &) const = default;
};

// How one widget is painted in either appearance.
struct WidgetColours {
    std::optional<ColourPair> fill;  // none: the toolkit's own
    std::optional<ColourPair> text;
    int corner_radius = 0;
    bool flat = false;  // buttons drawn without a border

    bool operator==(const WidgetColours &) const = default;
};

// Qt 6.4 has no application-wide light/dark switch, so we keep our own: one
// global mode and every widget that has colours registered here. Changing the
// mode restyles all of them at once and swaps the application palette, so
// widgets with the toolkit's own colours (menus, switches) follow too.
// UI thread only.
class Appearance : public QObject {
    Q_OBJECT
public:
    static Appearance &instance();

    AppearanceMode mode() const { return mode_; }
    void set_mode(AppearanceMode mode);

    // The widget must have its objectName set; the style is keyed on it.
    void bind(QWidget *widget, const WidgetColours &colours);
    void set_fill(QWidget *widget, const std::optional<ColourPair> &fill);
    std::optional<WidgetColours> colours_of(const QWidget *widget) const;

    // The colour a pair shows in the current mode, as a style sheet writes it:
    // "#rrggbb", or "transparent".
    QString current(const ColourPair &pair) const;

Q_SIGNALS:
    void mode_changed(AppearanceMode mode);

private:
    Appearance() = default;
    struct Binding {
        QPointer<QWidget> widget;
        WidgetColours colours;
    };
    void apply(const Binding &binding) const;
    void apply_palette() const;
    Binding *find(const QWidget *widget);

    AppearanceMode mode_ = AppearanceMode::Dark;
    std::vector<Binding> bindings_;
};
