#pragma once

#include "common/appearance_mode.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>
#include <vector>

// A colour for light appearance and one for dark appearance. Values are named
// colours ("white", "gray90", "transparent", ...) or "#rrggbb".
struct ColourPair {
    QString light;
    QString dark;

    static ColourPair fixed(const QString &colour) { return {colour, colour}; }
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

    // The colour a pair shows in the current mode, resolved to "#rrggbb" or
    // "transparent".
    QString current(const ColourPair &pair) const;
    static QString resolve(const QString &colour);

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
