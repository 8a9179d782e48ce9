#pragma once

#include "quake/alert_views.h"
#include "quake/prefecture_map.h"
#include "widgets/appearance.h"
#include "widgets/design_scale.h"

#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

// What the earthquake monitor's alert windows share: top-level windows owned
// by the main window (so they close with it), above other windows, deleted
// when closed. None takes exclusive input. Every text and colour they show
// comes in a view made by the alert state; they only lay it out. What an
// alert does beyond its window (its chime) follows the state, not the window.

class FittedLabel;
class QuakeMapWidget;
class QLabel;
class QBoxLayout;
class QVBoxLayout;
class QPushButton;
class QScreen;

// What every alert window shares: laid out for a 1280 x 720 screen and scaled
// to the one it is on, and smaller still while its texts would not fit, so no
// window is ever larger than its screen; shown with present(); closed by
// Escape (and, for the full-screen kinds, by a click anywhere); dismissed()
// once when it goes, whether the user closed it, a newer alert replaced it or
// the main window went.
class AlertWindow : public QWidget {
    Q_OBJECT
public:
    // Over the whole screen, or a window centred on it; a centred one may
    // leave the keyboard to the main window, which stays usable underneath.
    enum class Cover { Screen, Centred, CentredBeside };

    AlertWindow(Cover cover, QWidget *main_window);
    ~AlertWindow() override;

    // Fitted to its screen, shown, brought to the front and, unless it stands
    // beside the main window, given the keyboard, so that Escape closes it and
    // never reaches the main window's own Escape binding.
    void present();

    // Marks the window as a drill: "【訓練】" before its title and a band across
    // its top saying so.
    void mark_as_drill();
    bool is_drill() const { return drill_; }

    // The prefecture boundaries its map is drawn on; until they come (they are
    // read once at start, on a worker) the map shows the sea and its legend.
    void set_prefecture_map(std::shared_ptr<const PrefectureMap> map);
    QuakeMapWidget *map_widget() const { return map_widget_; }

Q_SIGNALS:
    void dismissed();

protected:
    DesignScale &design() { return design_; }
    // Sizes and places the window for its screen; after every change of what it shows.
    void fit();
    // A centred window is at least this large, in design pixels.
    void set_least_size(int width, int height);
    // Shows `view` on the map, or hides the map when it has nothing to show.
    void show_map(const QuakeMapView &view);

    // The parts the windows are built from, each made in `holder` and added
    // to `layout`, sized in design pixels.
    // A fixed text of the window's own, in plain text, as wide as the layout.
    QLabel *add_fixed_label(QBoxLayout *layout, QWidget *holder, const QString &name,
                            const WidgetColours &colours, int px, const QString &text = {}, bool bold = true);
    // A text made from what the service sent, centred: cut and fitted to
    // `wrap` and `max_lines`, so that whatever it says, the window's heading
    // and its close button stay on screen.
    FittedLabel *add_outside_label(QBoxLayout *layout, QWidget *holder, const QString &name,
                                   const ColourPair &colour, int px, int wrap, int max_lines);
    // "閉じる", centred, closing the window.
    QPushButton *add_close_button(QBoxLayout *layout, QWidget *holder, const QString &name, int px,
                                  const QSize &least, const WidgetColours &colours);
    // A row added to `layout` (with `margins`, in design pixels): on the left
    // the window's map, at least `map_side` square and taking what the texts
    // leave, its legend in `legend_px`; on its right the returned column for
    // the texts, a stretch above them (the caller adds one below) so that
    // they stand in the middle.
    QVBoxLayout *add_map_row(QBoxLayout *layout, QWidget *holder, const QString &map_name, int map_side,
                             int legend_px, int spacing, int text_spacing, const QMargins &margins = {});

    QuakeMapWidget *map_widget_ = nullptr;  // made by each kind in its layout

    void closeEvent(QCloseEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void dismiss();
    QSize needed_size() const;

    const Cover cover_;
    DesignScale design_;
    QSize least_size_;
    bool dismissed_ = false;
    bool drill_ = false;
};
