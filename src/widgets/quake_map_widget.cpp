/*
 * Paints a prefecture map: sea, prefectures shaded by view.shades, borders, the home prefecture
 * outlined, a legend below, and above them the epicentre cross with the S-wave front.
 * lay_out_legend() gives the legend's height, and place_map() fits the framed map into the rest
 * and yields the transform. paint_map_base() and paint_map_marks() both call it with the same
 * inputs, so marks land on the map. QuakeMapWidget caches the base in a pixmap while an S-wave is
 * shown and drops it on a resize, font, appearance, map or view change. Its timer runs only while
 * the front moves and the widget is visible.
 */
#include "widgets/quake_map_widget.h"

#include "widgets/appearance.h"

#include <QEvent>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

// One entry of the legend: its title, a colour, the × or the outline.
struct LegendEntry {
    // Title has no swatch, Fill draws a coloured square, and Mark draws the cross.
    enum class Kind { Title, Fill, Mark };
    Kind kind = Kind::Fill;
    QColor fill;
    QString label;
};

// The title comes only with at least one legend item, then the items in order, and the mark entry
// only when the view has an epicentre.
std::vector<LegendEntry> legend_entries(const QuakeMapView &view)
{
    std::vector<LegendEntry> entries;
    if (!view.legend.isEmpty())
        entries.push_back({LegendEntry::Kind::Title, {}, view.legend_title});
    for (const MapLegendItem &item : view.legend)
        entries.push_back({LegendEntry::Kind::Fill, item.fill, item.label});
    // The user's prefecture, outlined, is named beside the map.
    if (view.epicentre)
        entries.push_back({LegendEntry::Kind::Mark, {}, QStringLiteral("震源")});
    return entries;
}

// Where each entry of the legend goes: left to right, in as many rows as
// the width needs.
struct LegendLayout {
    struct Placed {
        LegendEntry entry;
        QRectF swatch;  // empty for the title
        QPointF text;   // the baseline's start
    };
    std::vector<Placed> placed;
    double height = 0;
};

// A flow layout whose sizes all follow the font's line height: with a 20-pixel line, pad is 7, gap
// 5 and spacing 12. Coordinates are relative to the legend's top-left, and the caller moves them
// below the map.
LegendLayout lay_out_legend(const std::vector<LegendEntry> &entries, const QFont &font, double width)
{
    LegendLayout layout;
    if (entries.empty())
        return layout;
    const QFontMetricsF fm(font);
    const double line = fm.height();
    const double pad = line * 0.35;
    const double swatch = fm.ascent() * 0.9;
    const double gap = line * 0.25;
    const double spacing = line * 0.6;
    double x = pad;
    double y = pad;
    for (const LegendEntry &entry : entries) {
        const bool has_swatch = entry.kind != LegendEntry::Kind::Title;
        const double w = (has_swatch ? swatch + gap : 0) + fm.horizontalAdvance(entry.label);
        // Wraps only when the row already holds something, so an entry wider than the whole width
        // is placed alone on its row and overflows it rather than leaving an empty row above.
        if (x > pad && x + w > width - pad) {
            x = pad;
            y += line;
        }
        LegendLayout::Placed placed;
        placed.entry = entry;
        if (has_swatch)
            placed.swatch = QRectF(x, y + (line - swatch) / 2, swatch, swatch);
        placed.text = QPointF(x + (has_swatch ? swatch + gap : 0), y + fm.ascent());
        layout.placed.push_back(placed);
        x += w + spacing;
    }
    layout.height = y + line + pad;
    return layout;
}

void paint_cross(QPainter &painter, const QPointF &at, double half, const QColor &colour, double width)
{
    painter.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(at + QPointF(-half, -half), at + QPointF(half, half));
    painter.drawLine(at + QPointF(-half, half), at + QPointF(half, -half));
}

// Thin, so that the colour under it still shows.
void paint_mark(QPainter &painter, const QPointF &at, const MapLook &look, double half)
{
    // The wider halo goes first and the mark over it: half 10 gives a halo 4.2 and a mark 2 wide.
    paint_cross(painter, at, half, look.halo, half * 0.42);
    paint_cross(painter, at, half, look.mark, half * 0.2);
}

}  // namespace

// Any mode other than Light gets the dark set.
MapLook MapLook::of(AppearanceMode mode)
{
    // The intensities' colours run from near white (1) to deep purple (7), so
    // plain land is a mid grey in either appearance, the sea darker or lighter.
    if (mode == AppearanceMode::Light)
        return {.sea = QColor(0xd4, 0xe4, 0xf1),
                .land = QColor(0xa3, 0xab, 0xb3),
                .border = QColor(0x4a, 0x4f, 0x55),
                .home = QColor(0x00, 0x00, 0x00),
                .text = QColor(0x00, 0x00, 0x00),
                .mark = QColor(0xe6, 0x00, 0x00),
                .halo = QColor(0xff, 0xff, 0xff),
                .front = QColor(0xe6, 0x00, 0x00)};
    return {.sea = QColor(0x12, 0x1c, 0x26),
            .land = QColor(0x5a, 0x64, 0x6e),
            .border = QColor(0x1b, 0x22, 0x29),
            .home = QColor(0xff, 0xff, 0xff),
            .text = QColor(0xff, 0xff, 0xff),
            .mark = QColor(0xff, 0x1a, 0x1a),
            .halo = QColor(0xff, 0xff, 0xff),
            .front = QColor(0xff, 0x3b, 0x3b)};
}

MapPlacement place_map(const QRectF &area, const PrefectureMap *map, const QuakeMapView &view,
                       const QFont &legend_font, double scale)
{
    MapPlacement placement;
    // Laid out at the full width, as paint_map_base() does, so both agree on its height.
    const LegendLayout legend = lay_out_legend(legend_entries(view), legend_font, area.width());
    // The map keeps a margin of its own at the top and the sides.
    const double inset = std::max(1.0, 6 * scale);
    // The legend replaces the bottom inset when it is taller: area 600 x 400, inset 6 and legend
    // 50 give a map area at (6, 6) of 588 x 344.
    placement.map_area = QRectF(area.left() + inset, area.top() + inset, area.width() - 2 * inset,
                                area.height() - inset - std::max(inset, legend.height));
    // Without a map, or with no room, the transform is left at its default.
    if (!map || placement.map_area.width() <= 1 || placement.map_area.height() <= 1)
        return placement;
    const QRectF &to = placement.map_area;
    const QRectF frame = frame_map(view, *map, to.width() / to.height());
    const double s = to.width() / frame.width();
    // A map point p goes to map_area's top-left plus s times (p minus the frame's top-left); a
    // frame 100 units wide shown 588 pixels wide gives s = 5.88.
    placement.transform =
        QTransform::fromTranslate(to.left(), to.top()).scale(s, s).translate(-frame.left(), -frame.top());
    return placement;
}

void paint_map_base(QPainter &painter, const QRectF &area, const PrefectureMap *map, const QuakeMapView &view,
                    const MapLook &look, const MapMetrics &metrics, const QFont &legend_font)
{
    if (area.width() <= 1 || area.height() <= 1)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(look.sea);
    // The sea fills the whole area, legend strip included, with rounded corners.
    painter.drawRoundedRect(area, metrics.corner, metrics.corner);

    // The ratio of the home outline's width to its default, which QuakeMapWidget::metrics() sets
    // from the font, so paint_map_marks() and position_of() place the map the same way.
    const double scale = metrics.home / MapMetrics{}.home;
    const MapPlacement placement = place_map(area, map, view, legend_font, scale);
    if (map && placement.map_area.isValid()) {
        painter.save();
        painter.setClipRect(placement.map_area);
        painter.setTransform(placement.transform, true);
        // The visible part in map units; shapes whose bounds miss it are skipped in both passes.
        const QRectF seen = placement.transform.inverted().mapRect(placement.map_area);
        // Filled without antialiasing and then bordered by lines of one
        // device pixel with it, which Qt draws on a fast path of its own:
        // wider antialiased lines over every border cost several times as
        // much at 3840 x 2160 as the whole map may.
        painter.setRenderHint(QPainter::Antialiasing, false);
        for (const PrefectureShape &shape : map->prefectures()) {
            if (!shape.bounds.intersects(seen))
                continue;
            QColor fill = look.land;
            // When several shades name one prefecture, the last one wins.
            for (const MapShade &shade : view.shades)
                if (shade.prefecture == shape.name)
                    fill = shade.fill;
            painter.fillPath(shape.outline, fill);
        }
        painter.setRenderHint(QPainter::Antialiasing);
        QPen border(look.border, 1);
        // Cosmetic, so it is one device pixel wide whatever the transform's scale.
        border.setCosmetic(true);
        painter.setPen(border);
        painter.setBrush(Qt::NoBrush);
        for (const PrefectureShape &shape : map->prefectures())
            if (shape.bounds.intersects(seen))
                painter.drawPath(shape.outline);
        if (const PrefectureShape *home = map->find(view.home)) {
            QPen outline(look.home, metrics.home);
            outline.setCosmetic(true);
            outline.setJoinStyle(Qt::RoundJoin);
            painter.setPen(outline);
            painter.setBrush(Qt::NoBrush);
            painter.drawPath(home->outline);
        }
        painter.restore();
    }

    // The legend, below the map.
    const LegendLayout legend = lay_out_legend(legend_entries(view), legend_font, area.width());
    // The legend is laid out again with the same inputs as in place_map(), so its height matches
    // the strip left free below the map.
    const QPointF origin(area.left(), area.bottom() - legend.height);
    painter.setFont(legend_font);
    const double scale_line = std::max(1.0, metrics.border);
    for (const LegendLayout::Placed &placed : legend.placed) {
        const QRectF swatch = placed.swatch.translated(origin);
        switch (placed.entry.kind) {
        case LegendEntry::Kind::Title:
            break;
        case LegendEntry::Kind::Fill:
            painter.setPen(QPen(look.border, scale_line));
            painter.setBrush(placed.entry.fill);
            painter.drawRect(swatch);
            break;
        case LegendEntry::Kind::Mark:
            // The cross reaches 0.4 of the swatch width from its centre.
            paint_mark(painter, swatch.center(), look, swatch.width() / 2 * 0.8);
            break;
        }
        painter.setPen(look.text);
        painter.drawText(placed.text + origin, placed.entry.label);
    }
    painter.restore();
}

void paint_map_marks(QPainter &painter, const QRectF &area, const PrefectureMap *map,
                     const QuakeMapView &view, const MapLook &look, const MapMetrics &metrics,
                     const QFont &legend_font, std::optional<double> front_km)
{
    // There is nothing to mark without a map and an epicentre.
    if (!map || !view.epicentre || area.width() <= 1 || area.height() <= 1)
        return;
    const double scale = metrics.home / MapMetrics{}.home;
    const MapPlacement placement = place_map(area, map, view, legend_font, scale);
    if (!placement.map_area.isValid())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipRect(placement.map_area);
    const QPointF centre = placement.transform.map(map_point(*view.epicentre));
    if (front_km && std::isfinite(*front_km) && *front_km > 0) {
        // A circle on the ground: east-west a map unit spans cos(latitude) / cos 36° of a meridian's.
        const double per_unit = placement.transform.m11();
        const double ry = *front_km / k_km_per_map_unit * per_unit;
        // At the map's centre latitude rx equals ry; further north the cosine shrinks and rx
        // grows. The 0.05 floor keeps the divisor from reaching zero.
        const double rx = ry * std::cos(k_map_centre_latitude * std::numbers::pi / 180) /
                          std::max(0.05, std::cos(view.epicentre->latitude * std::numbers::pi / 180));
        // A faint fill (alpha 40 of 255), then a halo ring twice the front's width with the front
        // line drawn over it.
        QColor inside = look.front;
        inside.setAlpha(40);
        painter.setBrush(inside);
        painter.setPen(QPen(look.halo, metrics.front * 2));
        painter.drawEllipse(centre, rx, ry);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(look.front, metrics.front));
        painter.drawEllipse(centre, rx, ry);
    }
    paint_mark(painter, centre, look, metrics.mark);
    painter.restore();
}

QuakeMapWidget::QuakeMapWidget(QWidget *parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    front_timer_ = new QTimer(this);
    front_timer_->setInterval(k_front_period_ms);
    // Each tick first asks whether the front still moves, which may stop the timer, then repaints.
    connect(front_timer_, &QTimer::timeout, this, [this] {
        follow_front();
        update();
    });
    // The cached base has the old colours baked in.
    connect(&Appearance::instance(), &Appearance::mode_changed, this, [this] {
        forget_base();
        update();
    });
}

void QuakeMapWidget::set_prefecture_map(std::shared_ptr<const PrefectureMap> map)
{
    if (map == map_)
        return;
    map_ = std::move(map);
    forget_base();
    follow_front();
    update();
}

void QuakeMapWidget::set_view(const QuakeMapView &view)
{
    if (view == view_)
        return;
    view_ = view;
    forget_base();
    follow_front();
    update();
}

void QuakeMapWidget::set_now(const QDateTime &now)
{
    now_ = now;
    // now() runs on from this value by the time elapsed since it was given.
    since_now_.start();
    follow_front();
}

QDateTime QuakeMapWidget::now() const
{
    if (!now_.isValid())
        return QDateTime();
    return now_.addMSecs(since_now_.elapsed());
}

MapMetrics QuakeMapWidget::metrics() const
{
    // Everything scales with the font's pixel size over the design legend size, and the border
    // never goes below 1.
    const double s = double(std::max(1, QFontInfo(font()).pixelSize())) / k_design_legend_px;
    MapMetrics m;
    m.border = std::max(1.0, m.border * s);
    m.home *= s;
    m.mark *= s;
    m.front *= s;
    m.corner *= s;
    return m;
}

std::optional<QPointF> QuakeMapWidget::position_of(const GeoPoint &place) const
{
    if (!map_)
        return std::nullopt;
    // The same rect, font and scale as painting uses, so the point matches where the map is drawn.
    const MapPlacement placement =
        place_map(QRectF(rect()), map_.get(), view_, font(), metrics().home / MapMetrics{}.home);
    return placement.transform.map(map_point(place));
}

bool QuakeMapWidget::front_moving() const
{
    return front_timer_->isActive();
}

QSize QuakeMapWidget::sizeHint() const
{
    // A set, non-empty minimum size doubles as the hint; otherwise the hint is 300 x 300.
    return minimumSize().isValid() && !minimumSize().isEmpty() ? minimumSize() : QSize(300, 300);
}

void QuakeMapWidget::forget_base()
{
    base_ = QPixmap();
}

void QuakeMapWidget::follow_front()
{
    bool moving = false;
    // The timer runs only with a map, an S-wave view and a visible widget, while the phase is
    // Below or Spreading.
    if (map_ && view_.s_wave && isVisible()) {
        const SWaveState state = s_wave_state(view_, *map_, now());
        moving = state.phase == SWaveState::Phase::Below || state.phase == SWaveState::Phase::Spreading;
    }
    if (moving && !front_timer_->isActive())
        front_timer_->start();
    else if (!moving && front_timer_->isActive())
        front_timer_->stop();
}

void QuakeMapWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const MapLook look = MapLook::of(Appearance::instance().mode());
    const MapMetrics m = metrics();
    const QRectF area(rect());
    std::optional<double> front_km;
    if (map_ && view_.s_wave) {
        const SWaveState state = s_wave_state(view_, *map_, now());
        if (state.phase == SWaveState::Phase::Spreading)
            front_km = state.radius_km;
        // Only a moving front is drawn over and over: the map under it is kept.
        const qreal dpr = devicePixelRatioF();
        const QSize device = (QSizeF(size()) * dpr).toSize();
        // A forgotten base is a null pixmap of size 0 x 0, so it differs from any non-empty device
        // size and is drawn again.
        if (base_.size() != device) {
            base_ = QPixmap(device);
            base_.setDevicePixelRatio(dpr);
            base_.fill(Qt::transparent);
            QPainter on_base(&base_);
            // Painted in logical coordinates; the pixmap's device pixel ratio maps them to its
            // pixels.
            paint_map_base(on_base, area, map_.get(), view_, look, m, font());
        }
        painter.drawPixmap(0, 0, base_);
    } else {
        paint_map_base(painter, area, map_.get(), view_, look, m, font());
    }
    paint_map_marks(painter, area, map_.get(), view_, look, m, font(), front_km);
    if (map_)
        ++frames_painted_;
}

void QuakeMapWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A new size changes the placement, so the base must be redrawn.
    forget_base();
}

void QuakeMapWidget::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The timer follows visibility: it is started here if the front moves, and stopped on hide.
    follow_front();
}

void QuakeMapWidget::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    follow_front();
}

void QuakeMapWidget::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // A new font changes the metrics and the legend, and with them the base.
    if (event->type() == QEvent::FontChange) {
        forget_base();
        update();
    }
}
