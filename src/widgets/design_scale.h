#pragma once

#include "widgets/appearance.h"
#include "widgets/fonts.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

class FittedLabel;
class QBoxLayout;
class QLayout;

// A window drawn for a 1280 x 720 screen and shown at another size. Every
// size registered here is given in the design's pixels and applied times the
// scale: font sizes, margins, spacings, fixed and least sizes, paddings,
// corner radii and wrap lengths. Registering applies it at the current scale
// at once; apply() changes the scale of all of them.
//
// Owned by the window whose widgets and layouts it sizes, and used only while
// they live.
class DesignScale {
public:
    // The scale that shows the 1280 x 720 design on `size`, filling it in one
    // direction.
    static double for_size(const QSize &size);

    void apply(double scale);
    double scale() const { return scale_; }
    // `design` pixels at the current scale; never below one unless zero.
    int px(int design) const;

    void font(QWidget *widget, FontFace face, int pixels, bool bold = false);
    void margins(QLayout *layout, int left, int top, int right, int bottom);
    void spacing(QBoxLayout *layout, int pixels);
    void add_spacing(QBoxLayout *layout, int pixels);
    void minimum_size(QWidget *widget, int width, int height);
    void fixed_size(QWidget *widget, int width, int height);
    void padding(QWidget *widget, int left, int top, int right, int bottom);
    void wrap_length(FittedLabel *label, int pixels);
    // A widget placed by hand at `x`, `y` of its parent, as large as its contents.
    void position(QWidget *widget, int x, int y);
    // Binds the widget's colours with the corner radius scaled; called again
    // for the same widget, it replaces what was registered.
    void colours(QWidget *widget, const WidgetColours &colours);

private:
    void add(QObject *owner, const char *what, std::function<void()> item);

    double scale_ = 1.0;
    struct Item {
        QPointer<QObject> owner;
        const char *what;
        std::function<void()> apply;
    };
    std::vector<Item> items_;
    struct Coloured {
        QPointer<QWidget> widget;
        WidgetColours colours;
    };
    std::vector<Coloured> coloured_;
};
