#pragma once

#include "common/appearance_mode.h"
#include "quake/map_view.h"
#include "quake/prefecture_map.h"

#include <QColor>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFont>
#include <QPixmap>
#include <QPointF>
#include <QRectF>
#include <QWidget>

#include <memory>
#include <optional>

class QPainter;
class QTimer;

// The colours of a map in one appearance.
struct MapLook {
    QColor sea;
    QColor land;    // a prefecture nothing colours
    QColor border;  // between prefectures
    QColor home;    // the user's prefecture's outline
    QColor text;    // the legend's
    QColor mark;    // the epicentre's ×
    QColor halo;    // around the × and the S-wave front, so they read on any colour
    QColor front;   // the S-wave front

    static MapLook of(AppearanceMode mode);
};

// Sizes of a map's marks, in device-independent pixels.
struct MapMetrics {
    double border = 1;  // the legend's swatches' outline
    double home = 2.5;  // the user's prefecture's outline
    double mark = 13;   // half the × across
    double front = 3;   // the S-wave front's line
    double corner = 10;
};

// Paints a map view into `area`: the sea, the prefectures (coloured or plain)
// with their borders, the user's prefecture outlined, and along the bottom
// the legend in `legend_font`, never over the map. `front_km` draws the S-wave
// front that far out. Without a map (not loaded yet) only the sea and the
// legend. Returns where the map lies inside `area`, and the transform from
// map units to the painter's coordinates.
struct MapPlacement {
    QRectF map_area;
    QTransform transform;
};
MapPlacement place_map(const QRectF &area, const PrefectureMap *map, const QuakeMapView &view,
                       const QFont &legend_font, double scale);
void paint_map_base(QPainter &painter, const QRectF &area, const PrefectureMap *map, const QuakeMapView &view,
                    const MapLook &look, const MapMetrics &metrics, const QFont &legend_font);
void paint_map_marks(QPainter &painter, const QRectF &area, const PrefectureMap *map,
                     const QuakeMapView &view, const MapLook &look, const MapMetrics &metrics,
                     const QFont &legend_font, std::optional<double> front_km);

// An alert window's map: paints the map view it is given, and nothing else.
// Its font is the legend's; its marks scale with it (a legend of 18 pixels
// is the design's). The S-wave front is drawn at most ten times a second,
// only while the widget is on screen and the front is still short of the
// user's prefecture; the map itself is drawn once per size and view and kept.
class QuakeMapWidget : public QWidget {
    Q_OBJECT
public:
    // The legend's font size the marks are designed for.
    static constexpr int k_design_legend_px = 18;
    static constexpr int k_front_period_ms = 100;

    explicit QuakeMapWidget(QWidget *parent = nullptr);

    void set_prefecture_map(std::shared_ptr<const PrefectureMap> map);
    void set_view(const QuakeMapView &view);
    // The time the S-wave front is drawn for; the widget runs on from it by a
    // clock of its own until told again.
    void set_now(const QDateTime &now);

    bool has_map() const { return map_ != nullptr; }
    const QuakeMapView &view() const { return view_; }
    // Where `place` is drawn, in the widget's coordinates; nothing without a map.
    std::optional<QPointF> position_of(const GeoPoint &place) const;
    // Paint events that drew the map, and whether the front is moving now.
    int frames_painted() const { return frames_painted_; }
    bool front_moving() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QDateTime now() const;
    MapMetrics metrics() const;
    void forget_base();
    // Starts or stops the front's timer for where it is now.
    void follow_front();

    std::shared_ptr<const PrefectureMap> map_;
    QuakeMapView view_;
    QDateTime now_;
    QElapsedTimer since_now_;
    QTimer *front_timer_ = nullptr;
    QPixmap base_;  // the map without its marks, for the current size, view and appearance
    int frames_painted_ = 0;
};
