#pragma once

#include "widgets/appearance.h"
#include "widgets/design_scale.h"
#include "quake/alert_kind.h"
#include "quake/alert_views.h"
#include "quake/prefecture_map.h"

#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

// The earthquake monitor's alert windows: top-level windows owned by the main
// window (so they close with it), above other windows, deleted when closed.
// None takes exclusive input. Every text and colour they show comes in a view
// made by the alert state; they only lay it out.

class FittedLabel;
class QuakeMapWidget;
class QLabel;
class QVBoxLayout;
class QPushButton;
class QScreen;

// Parts the alert windows are built from.
namespace alert_parts {
// The screen the main window is on, where someone looking at the display sees
// an alert.
QScreen *screen_of(const QWidget *window);
// A fixed text of the window's own, in plain text.
QLabel *fixed_label(QWidget *parent, const QString &name, const WidgetColours &colours,
                    const QString &text = {});
// A text made from what the service sent: cut and fitted to its wrap length
// and `max_lines`, so that whatever it says, the window's heading and its
// close button stay on screen.
FittedLabel *outside_label(QWidget *parent, const QString &name, const ColourPair &colour, int max_lines);
// "閉じる", closing the window it is in.
QPushButton *close_button(QWidget *parent, const QString &name);
// The map of an alert, at least `width` x `height` design pixels, its legend
// in `legend_px`.
QuakeMapWidget *map_view(QWidget *parent, const QString &name, DesignScale &design, int width, int height,
                         int legend_px);
}  // namespace alert_parts

// What every alert window shares: laid out for a 1280 x 720 screen and scaled
// to the one it is on, and smaller still while its texts would not fit, so no
// window is ever larger than its screen; shown with present(); closed by
// Escape (and, for the full-screen kinds, by a click anywhere); dismissed()
// once when it goes, whether the user closed it, a newer alert replaced it or
// the main window went.
class AlertWindow : public QWidget {
    Q_OBJECT
public:
    // Over the whole screen, or a window centred on it.
    enum class Cover { Screen, Centred };

    AlertWindow(AlertKind alarm, Cover cover, QWidget *main_window);
    ~AlertWindow() override;

    AlertKind alarm() const { return alarm_; }
    virtual void present() = 0;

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

    QuakeMapWidget *map_widget_ = nullptr;  // made by each kind in its layout

    void closeEvent(QCloseEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void dismiss();
    QSize needed_size() const;

    const AlertKind alarm_;
    const Cover cover_;
    DesignScale design_;
    QSize least_size_;
    bool dismissed_ = false;
    bool drill_ = false;
};

// What the two report windows share: a map of the shaking beside the origin
// time, the epicentre, the magnitude and depth, the maximum intensity on its
// colour, what was observed in the prefecture and the tsunami line.
class ReportWindow : public AlertWindow {
    Q_OBJECT
public:
    // A later report of the same quake changes the texts in place.
    void show_report(const ReportView &view);

protected:
    ReportWindow(AlertKind alarm, Cover cover, QWidget *main_window);

    // How each kind lays out the same parts, in design pixels.
    struct ReportParts {
        QString name;  // the window's object name, its parts' prefix
        WidgetColours heading;
        int heading_px = 0;
        int text_px = 0;  // the place and the local line
        int fact_px = 0;  // the time, the magnitude and depth, the tsunami line
        int max_px = 0;
        int wrap = 0;
        int place_lines = 1;
        int max_lines = 1;
        int tsunami_lines = 2;
        int gap = 0;  // above the button
        int button_px = 0;
        QSize button_size;
        WidgetColours button;
    };
    // The heading, the time, the place, the magnitude and depth, the maximum,
    // the local line, the tsunami line and 閉じる, one below the other in
    // `column`; text_colour_ first.
    void add_report_parts(QVBoxLayout *column, QWidget *parent, const ReportParts &parts);

    // Made by each kind in its own layout, then filled by show_report.
    FittedLabel *time_label_ = nullptr;
    FittedLabel *place_label_ = nullptr;
    FittedLabel *magnitude_label_ = nullptr;
    FittedLabel *max_label_ = nullptr;
    FittedLabel *local_label_ = nullptr;
    FittedLabel *tsunami_label_ = nullptr;
    ColourPair text_colour_;
    int intensity_padding_ = 0;  // design pixels around the coloured maximum
    int intensity_radius_ = 0;
};

// Covers the whole screen of the main window in red, for an intensity of 5弱 or
// more where the user lives: readable across a room, the map on the left, the
// texts on the right. Closes on a click anywhere, on Escape and with its
// "閉じる" button.
class EmergencyFullAlert : public ReportWindow {
    Q_OBJECT
public:
    EmergencyFullAlert(const ReportView &view, QWidget *main_window);
    void present() override;
};

// A window above the others for weaker shaking; the main window stays usable
// underneath. Follows the light or dark appearance.
class EmergencyPopup : public ReportWindow {
    Q_OBJECT
public:
    EmergencyPopup(const ReportView &view, QWidget *main_window);
    void present() override;
};
