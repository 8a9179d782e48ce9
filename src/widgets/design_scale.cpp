/*
 * Scales sizes drawn for a 1280 x 720 design to the window's current scale. Each registration runs
 * a closure that converts design pixels with px() and sets them. It then keeps that closure beside
 * a QPointer to the object it sizes, replacing any earlier one of the same owner and kind, so
 * apply() can rerun every live closure at a new scale. Colours are kept apart and rebound through
 * Appearance with the corner radius scaled.
 */
#include "widgets/design_scale.h"

#include "widgets/fitted_label.h"

#include <QBoxLayout>
#include <QLayout>
#include <QSpacerItem>

#include <algorithm>
#include <cmath>
#include <cstring>

double DesignScale::for_size(const QSize &size)
{
    // The smaller ratio lets the design fit: 1920 x 1200 gives min(1.5, 1.667) = 1.5, filling the
    // width.
    return std::min(size.width() / 1280.0, size.height() / 720.0);
}

int DesignScale::px(int design) const
{
    if (design == 0)
        return 0;
    // Rounded, with a floor of one: design 1 at scale 0.4 rounds to 0 and comes out as 1.
    return std::max(1, static_cast<int>(std::lround(design * scale_)));
}

void DesignScale::apply(double scale)
{
    if (scale == scale_)
        return;
    scale_ = scale;
    // The closures hold raw pointers, so those whose owner is gone are dropped and never run.
    std::erase_if(items_, [](const Item &item) { return item.owner.isNull(); });
    for (const Item &item : items_)
        item.apply();
    std::erase_if(coloured_, [](const Coloured &c) { return c.widget.isNull(); });
    for (const Coloured &c : coloured_) {
        WidgetColours scaled = c.colours;
        // Scaled from the stored design radius, so repeated scale changes never compound.
        scaled.corner_radius = px(c.colours.corner_radius);
        Appearance::instance().bind(c.widget, scaled);
    }
}

void DesignScale::add(QObject *owner, const char *what, std::function<void()> item)
{
    // Applied before it is stored; an item of the same owner and kind, compared by string content,
    // is replaced.
    item();
    std::erase_if(items_, [owner, what](const Item &i) {
        return i.owner.isNull() || (i.owner == owner && std::strcmp(i.what, what) == 0);
    });
    items_.push_back({owner, what, std::move(item)});
}

void DesignScale::font(QWidget *widget, FontFace face, int pixels, bool bold)
{
    add(widget, "font",
        [this, widget, face, pixels, bold] { widget->setFont(ui_font(face, px(pixels), bold)); });
}

void DesignScale::margins(QLayout *layout, int left, int top, int right, int bottom)
{
    add(layout, "margins", [this, layout, left, top, right, bottom] {
        layout->setContentsMargins(px(left), px(top), px(right), px(bottom));
    });
}

void DesignScale::spacing(QBoxLayout *layout, int pixels)
{
    add(layout, "spacing", [this, layout, pixels] { layout->setSpacing(px(pixels)); });
}

void DesignScale::add_spacing(QBoxLayout *layout, int pixels)
{
    auto *spacer = new QSpacerItem(px(pixels), px(pixels), QSizePolicy::Fixed, QSizePolicy::Fixed);
    layout->addSpacerItem(spacer);
    // The spacer belongs to the layout; the layout is the owner to watch, and
    // each spacer is an item of its own.
    items_.push_back({layout, "spacer", [this, layout, spacer, pixels] {
                          const int p = px(pixels);
                          spacer->changeSize(p, p, QSizePolicy::Fixed, QSizePolicy::Fixed);
                          // changeSize() alone does not make the layout recompute its geometry.
                          layout->invalidate();
                      }});
}

void DesignScale::minimum_size(QWidget *widget, int width, int height)
{
    add(widget, "minimum_size",
        [this, widget, width, height] { widget->setMinimumSize(px(width), px(height)); });
}

void DesignScale::fixed_size(QWidget *widget, int width, int height)
{
    add(widget, "fixed_size", [this, widget, width, height] { widget->setFixedSize(px(width), px(height)); });
}

void DesignScale::padding(QWidget *widget, int left, int top, int right, int bottom)
{
    add(widget, "padding", [this, widget, left, top, right, bottom] {
        widget->setContentsMargins(px(left), px(top), px(right), px(bottom));
    });
}

void DesignScale::wrap_length(FittedLabel *label, int pixels)
{
    add(label, "wrap_length", [this, label, pixels] { label->set_wrap_length(px(pixels)); });
}

void DesignScale::position(QWidget *widget, int x, int y)
{
    add(widget, "position", [this, widget, x, y] {
        // Sized to its contents at the new font before it is moved.
        widget->adjustSize();
        widget->move(px(x), px(y));
    });
}

void DesignScale::colours(QWidget *widget, const WidgetColours &colours)
{
    std::erase_if(coloured_, [widget](const Coloured &c) { return c.widget.isNull() || c.widget == widget; });
    coloured_.push_back({widget, colours});
    WidgetColours scaled = colours;
    scaled.corner_radius = px(colours.corner_radius);
    Appearance::instance().bind(widget, scaled);
}
