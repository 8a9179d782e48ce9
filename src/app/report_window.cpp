#include "app/report_window.h"

#include "widgets/appearance.h"
#include "widgets/fitted_label.h"
#include "widgets/fonts.h"
#include "widgets/quake_map_widget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The same red in light and dark appearance: it is an alarm, not decoration.
const ColourPair k_alert_red = ColourPair::fixed(QStringLiteral("#cc0000"));
const ColourPair k_white = ColourPair::fixed(QStringLiteral("white"));

// How each kind lays out the same parts, in design pixels.
struct Look {
    QString name;  // the window's object name, its parts' prefix
    ColourPair text;
    // Full screen: the window itself holds the row of map and texts. Pop-up:
    // a red rim around a panel in the appearance's colours, which reads as an
    // alarm even on a window manager that draws no frame.
    std::optional<ColourPair> panel;
    QMargins margins;     // of the window, or of the panel within its rim
    int row_spacing = 0;  // between the map and the texts
    int map_side = 0;     // the map at least
    int legend_px = 0;
    WidgetColours heading;
    int heading_px = 0;
    int text_px = 0;  // the place and the local line
    int fact_px = 0;  // the time, the magnitude and depth, the tsunami line
    int max_px = 0;
    int intensity_padding = 0;
    int intensity_radius = 0;
    int wrap = 0;
    int place_lines = 1;
    int max_lines = 1;
    int gap = 0;  // above the button
    int button_px = 0;
    QSize button_size;
    WidgetColours button;
    QSize least;  // a pop-up is at least this large
};

const Look &look_of(bool full)
{
    static const Look k_full{
        .name = QStringLiteral("emergency_full"),
        .text = k_white,
        .margins = QMargins(32, 24, 32, 24),
        .row_spacing = 32,
        .map_side = 440,
        .legend_px = 20,
        .heading = {.text = k_white},
        .heading_px = 84,
        .text_px = 44,
        .fact_px = 32,
        .max_px = 64,
        .intensity_padding = 24,
        .intensity_radius = 12,
        .wrap = 660,
        .place_lines = 2,
        .gap = 12,
        .button_px = 28,
        .button_size = QSize(200, 60),
        .button = {.fill = k_white, .text = k_alert_red, .corner_radius = 10, .flat = true},
    };
    static const Look k_popup{
        .name = QStringLiteral("emergency_popup"),
        .text = ColourPair{QStringLiteral("black"), QStringLiteral("white")},
        .panel = ColourPair{QStringLiteral("white"), QStringLiteral("#242424")},
        .margins = QMargins(30, 20, 30, 20),
        .row_spacing = 20,
        .map_side = 380,
        .legend_px = 14,
        .heading = {.text = ColourPair{QStringLiteral("#cc0000"), QStringLiteral("#ff5c5c")}},
        .heading_px = 34,
        .text_px = 22,
        .fact_px = 18,
        .max_px = 28,
        .intensity_padding = 12,
        .intensity_radius = 6,
        .wrap = 380,
        .place_lines = 3,
        .max_lines = 2,
        .gap = 10,
        .button_px = 16,
        .button_size = QSize(140, 40),
        .button = {.fill = ColourPair{QStringLiteral("#3a7ebf"), QStringLiteral("#1f538d")},
                   .text = k_white,
                   .corner_radius = 6,
                   .flat = true},
        .least = QSize(440, 280),
    };
    return full ? k_full : k_popup;
}

}  // namespace

ReportWindow::ReportWindow(const ReportView &view, QWidget *main_window)
    : AlertWindow(view.full ? Cover::Screen : Cover::CentredBeside, main_window)
{
    const Look &look = look_of(view.full);
    setObjectName(look.name);
    setWindowTitle(QStringLiteral("地震情報"));
    text_colour_ = look.text;
    intensity_padding_ = look.intensity_padding;
    intensity_radius_ = look.intensity_radius;
    Appearance::instance().bind(this, {.fill = k_alert_red});

    // The map takes what the texts leave; without one the texts stand in the
    // middle. A drill's band goes above both.
    auto *outer = new QVBoxLayout(this);
    QWidget *holder = this;
    QBoxLayout *inner = outer;
    if (look.panel) {
        design().margins(outer, 4, 4, 4, 4);
        holder = new QWidget(this);
        holder->setObjectName(look.name + QStringLiteral("_panel"));
        Appearance::instance().bind(holder, {.fill = *look.panel});
        outer->addWidget(holder);
        inner = new QVBoxLayout(holder);
    } else {
        design().spacing(outer, 12);
    }
    design().margins(inner, look.margins.left(), look.margins.top(), look.margins.right(),
                     look.margins.bottom());
    QVBoxLayout *column = add_map_row(inner, holder, look.name + QStringLiteral("_map"), look.map_side,
                                      look.legend_px, look.row_spacing, 6);

    // The heading, the time, the place, the magnitude and depth, the maximum,
    // the local line, the tsunami line and 閉じる, one below the other.
    add_fixed_label(column, holder, look.name + QStringLiteral("_heading_label"), look.heading,
                    look.heading_px, QStringLiteral("地震情報"));
    const auto outside = [&](const char *part, int px, int lines) {
        return add_outside_label(column, holder, look.name + QLatin1String(part), text_colour_, px, look.wrap,
                                 lines);
    };
    time_label_ = outside("_time_label", look.fact_px, 1);
    place_label_ = outside("_place_label", look.text_px, look.place_lines);
    magnitude_label_ = outside("_magnitude_label", look.fact_px, 1);
    max_label_ = outside("_max_label", look.max_px, look.max_lines);
    local_label_ = outside("_local_label", look.text_px, 1);
    tsunami_label_ = outside("_tsunami_label", look.fact_px, 2);
    design().add_spacing(column, look.gap);
    add_close_button(column, holder, look.name + QStringLiteral("_close_btn"), look.button_px,
                     look.button_size, look.button);
    column->addStretch(1);
    if (!look.least.isEmpty())
        set_least_size(look.least.width(), look.least.height());
    show_report(view);
}

void ReportWindow::show_report(const ReportView &view)
{
    const auto line = [](FittedLabel *label, const QString &text) {
        label->show_text(text);
        label->setVisible(!text.isEmpty());
    };
    line(time_label_, view.time_text);
    place_label_->show_text(view.place_text);
    line(magnitude_label_, view.magnitude_text);
    max_label_->show_text(view.max_text);
    // The maximum on the colour quake viewers give its level, padded at the
    // sides only: the line height already leaves room above and below.
    if (view.max_colours) {
        design().padding(max_label_, intensity_padding_, 0, intensity_padding_, 0);
        design().colours(max_label_, {.fill = ColourPair::fixed(view.max_colours->fill),
                                      .text = ColourPair::fixed(view.max_colours->text),
                                      .corner_radius = intensity_radius_});
    } else {
        design().padding(max_label_, 0, 0, 0, 0);
        design().colours(max_label_, {.text = text_colour_});
    }
    line(local_label_, view.local_text);
    line(tsunami_label_, view.tsunami_text);
    show_map(view.map);
    if (view.drill)
        mark_as_drill();
    fit();
}
