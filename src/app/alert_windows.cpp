/*
 * Builds the alert windows from the shared helpers in alert_parts, which make the labels, the
 * close button and the map. AlertWindow scales its layout to the screen, lowering the design scale
 * until the content fits. It emits dismissed() at most once, however the window goes. ReportWindow
 * lays out the report texts and refills them from each ReportView. The two concrete kinds choose
 * sizes and colours, then present() fits and shows them. Each kind must call add_report_parts
 * before show_report, because show_report writes to the labels that call creates.
 */
#include "app/alert_windows.h"

#include "widgets/appearance.h"
#include "widgets/fitted_label.h"
#include "widgets/fonts.h"
#include "widgets/quake_map_widget.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Fixed pairs give the same colour in light and dark appearance, while k_popup_text differs
// between the two.
const ColourPair k_alert_red = ColourPair::fixed(QStringLiteral("#cc0000"));
const ColourPair k_white = ColourPair::fixed(QStringLiteral("white"));
const ColourPair k_popup_text{QStringLiteral("black"), QStringLiteral("white")};

// Room kept around a centred window for the frame the window manager draws.
constexpr int k_frame_room_w = 32;
// fit() takes half of each value from every side, so a centred window has 32 x 64 pixels less than
// the screen's available area.
constexpr int k_frame_room_h = 64;
// Below this the texts could no longer be read: a window this small on a
// tiny screen is clipped rather than shrunk further.
constexpr double k_least_scale = 0.2;

}  // namespace

namespace alert_parts {

// Falls back to the primary screen when there is no window or it has no screen yet, so fit() still
// has a screen to measure.
QScreen *screen_of(const QWidget *window)
{
    if (window && window->screen())
        return window->screen();
    return QGuiApplication::primaryScreen();
}

// Plain text keeps markup in the text from being interpreted. Word wrap lets a long text grow
// taller instead of wider, which needed_size() counts through height-for-width.
QLabel *fixed_label(QWidget *parent, const QString &name, const WidgetColours &colours, const QString &text)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    Appearance::instance().bind(label, colours);
    return label;
}

// Only the text colour is bound and the fill is left to the parent. show_report can later rebind
// the maximum's label with a fill of its own.
FittedLabel *outside_label(QWidget *parent, const QString &name, const ColourPair &colour, int max_lines)
{
    auto *label = new FittedLabel(0, max_lines, parent);
    label->setObjectName(name);
    Appearance::instance().bind(label, {.text = colour});
    return label;
}

// Connects to the parent's window rather than the parent, so a button on the popup's inner panel
// still closes the whole alert and reaches closeEvent.
QPushButton *close_button(QWidget *parent, const QString &name)
{
    auto *button = new QPushButton(QStringLiteral("閉じる"), parent);
    button->setObjectName(name);
    button->setCursor(Qt::PointingHandCursor);
    QWidget *window = parent->window();
    QObject::connect(button, &QPushButton::clicked, window, &QWidget::close);
    return button;
}

// Sized and set in type through the window's DesignScale, so fit() rescales it with everything
// else. It stays hidden until show_map gets a view that is not empty.
QuakeMapWidget *map_view(QWidget *parent, const QString &name, DesignScale &design, int width, int height,
                         int legend_px)
{
    auto *map = new QuakeMapWidget(parent);
    map->setObjectName(name);
    design.minimum_size(map, width, height);
    design.font(map, FontFace::Hiragino, legend_px, true);
    map->hide();
    return map;
}

}  // namespace alert_parts

using namespace alert_parts;

// The screen-covering kind gets no frame. Both kinds stay on top and are separate windows owned by
// main_window.
AlertWindow::AlertWindow(AlertKind alarm, Cover cover, QWidget *main_window)
    : QWidget(main_window, cover == Cover::Screen
                               ? Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                               : Qt::Window | Qt::WindowStaysOnTopHint),
      alarm_(alarm), cover_(cover)
{
    // Because the window is deleted when closed, the destructor's dismiss() follows every close.
    setAttribute(Qt::WA_DeleteOnClose);
    // The pointing hand shows that a click anywhere closes this kind; see mousePressEvent.
    if (cover_ == Cover::Screen)
        setCursor(Qt::PointingHandCursor);
}

AlertWindow::~AlertWindow()
{
    // Covers destruction without a close event, such as the main window deleting its children.
    // dismissed_ keeps an earlier close from emitting a second time.
    dismiss();
}

void AlertWindow::set_least_size(int width, int height)
{
    // Kept in design pixels; needed_size converts it with the current scale each time.
    least_size_ = QSize(width, height);
}

QSize AlertWindow::needed_size() const
{
    // Forces the layout to recompute now, because fit() calls this right after design_.apply and a
    // stale hint would size the window for the previous scale.
    QLayout *box = layout();
    if (!box)
        return QSize();
    box->invalidate();
    box->activate();
    // Takes the larger of hint and minimum in each direction, then the height for that width if it
    // is larger. Example: hint 600 x 300, minimum 500 x 320 and height-for-width 350 give 600 x
    // 350.
    QSize need = box->totalSizeHint().expandedTo(box->totalMinimumSize());
    if (box->hasHeightForWidth())
        need.setHeight(std::max(need.height(), box->totalHeightForWidth(need.width())));
    const QSize least(design_.px(least_size_.width()), design_.px(least_size_.height()));
    return need.expandedTo(least);
}

void AlertWindow::fit()
{
    QScreen *screen = screen_of(parentWidget());
    // The screen-covering kind measures the whole screen. The centred one measures only the
    // available area, less the frame room.
    QRect room = cover_ == Cover::Screen ? screen->geometry() : screen->availableGeometry();
    if (cover_ == Cover::Centred)
        room.adjust(k_frame_room_w / 2, k_frame_room_h / 2, -k_frame_room_w / 2, -k_frame_room_h / 2);
    // Laid out for 1280 x 720 and scaled to the screen; while what it shows
    // still would not fit, the type gets smaller, never the window larger
    // than its screen.
    double scale = DesignScale::for_size(screen->geometry().size());
    QSize need;
    // Runs at most eight rounds. Each round applies the scale and measures; if the content is too
    // large, it scales down by the tighter of the two ratios, capped at 0.98 so each round shrinks
    // at least 2%. Example: room 1200 x 700 and need 1500 x 700 at scale 1.0 give ratios 0.8 and
    // 1.0, so the next scale is 0.8.
    for (int attempt = 0; attempt < 8; ++attempt) {
        design_.apply(scale);
        need = needed_size();
        if (need.width() <= room.width() && need.height() <= room.height())
            break;
        const double shrink =
            std::min(double(room.width()) / need.width(), double(room.height()) / need.height());
        // At the k_least_scale floor, later rounds repeat the same scale, and the loop can end
        // with a need still larger than the room.
        scale = std::max(k_least_scale, scale * std::min(shrink, 0.98));
    }
    // The full-screen kind takes the whole screen whatever the need is; the loop only chose the
    // scale of its content.
    if (cover_ == Cover::Screen) {
        setGeometry(screen->geometry());
        return;
    }
    // Bounded so that a need still too large at the floor is clipped to the room, then centred in
    // it.
    const QSize size = need.boundedTo(room.size());
    resize(size);
    move(room.x() + (room.width() - size.width()) / 2, room.y() + (room.height() - size.height()) / 2);
}

// Does nothing when the kind made no map widget.
void AlertWindow::set_prefecture_map(std::shared_ptr<const PrefectureMap> map)
{
    if (map_widget_)
        map_widget_->set_prefecture_map(std::move(map));
}

// An empty view hides the map, so the row's spare width goes to the text column.
void AlertWindow::show_map(const QuakeMapView &view)
{
    if (!map_widget_)
        return;
    map_widget_->set_view(view);
    map_widget_->setVisible(!view.empty());
}

// drill_ makes this run once, so a later report of the same drill adds neither a second title
// prefix nor a second band.
void AlertWindow::mark_as_drill()
{
    if (drill_)
        return;
    drill_ = true;
    setWindowTitle(QStringLiteral("【訓練】") + windowTitle());
    // The band goes at index 0 of the window's top layout. If that layout is not a box layout, the
    // window gets only the title prefix.
    auto *box = qobject_cast<QBoxLayout *>(layout());
    if (!box)
        return;
    // Large enough to be read from where the alert itself is read.
    auto *band = new QLabel(QStringLiteral("訓練　これはテスト通知です"), this);
    band->setObjectName(objectName() + QStringLiteral("_drill_label"));
    band->setTextFormat(Qt::PlainText);
    band->setAlignment(Qt::AlignCenter);
    // The band is twice as large on the screen-covering kind. It is given in design pixels, so
    // fit() scales it too.
    design_.font(band, FontFace::Hiragino, cover_ == Cover::Screen ? 40 : 20, true);
    design_.padding(band, 20, 6, 20, 6);
    design_.colours(band, {.fill = ColourPair::fixed(QStringLiteral("black")),
                           .text = ColourPair::fixed(QStringLiteral("white")),
                           .corner_radius = 10});
    box->insertWidget(0, band, 0, Qt::AlignHCenter);
    // Refits because the band adds height that may no longer fit the room.
    fit();
}

void AlertWindow::dismiss()
{
    // Close, non-spontaneous hide and destruction may each reach here; the flag lets only the
    // first emit.
    if (dismissed_)
        return;
    dismissed_ = true;
    Q_EMIT dismissed();
}

void AlertWindow::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    dismiss();
}

void AlertWindow::keyPressEvent(QKeyEvent *event)
{
    // Escape is consumed here rather than passed to the base handler, so it closes only the alert.
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void AlertWindow::mousePressEvent(QMouseEvent *event)
{
    // Only the screen-covering kind closes on a left click; the centred kind passes clicks on.
    if (cover_ == Cover::Screen && event->button() == Qt::LeftButton) {
        close();
        return;
    }
    QWidget::mousePressEvent(event);
}

void AlertWindow::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Hidden by the program, not by the window system minimising it: replaced.
    if (!event->spontaneous())
        dismiss();
}

ReportWindow::ReportWindow(AlertKind alarm, Cover cover, QWidget *main_window)
    : AlertWindow(alarm, cover, main_window)
{
    setWindowTitle(QStringLiteral("地震情報"));
}

void ReportWindow::add_report_parts(QVBoxLayout *column, QWidget *parent, const ReportParts &parts)
{
    QLabel *heading = fixed_label(parent, parts.name + QStringLiteral("_heading_label"), parts.heading,
                                  QStringLiteral("地震情報"));
    design().font(heading, FontFace::Hiragino, parts.heading_px, true);
    column->addWidget(heading);
    // Captures by reference and is used only within this call. Each outside label takes
    // text_colour_ as it is now, is centred, and wraps at parts.wrap design pixels.
    const auto outside = [&](const char *part, int px, int lines) {
        FittedLabel *label = outside_label(parent, parts.name + QLatin1String(part), text_colour_, lines);
        design().font(label, FontFace::Hiragino, px, true);
        design().wrap_length(label, parts.wrap);
        column->addWidget(label, 0, Qt::AlignHCenter);
        return label;
    };
    time_label_ = outside("_time_label", parts.fact_px, 1);
    place_label_ = outside("_place_label", parts.text_px, parts.place_lines);
    magnitude_label_ = outside("_magnitude_label", parts.fact_px, 1);
    max_label_ = outside("_max_label", parts.max_px, parts.max_lines);
    local_label_ = outside("_local_label", parts.text_px, 1);
    tsunami_label_ = outside("_tsunami_label", parts.fact_px, parts.tsunami_lines);
    // The gap separates the texts from the close button.
    design().add_spacing(column, parts.gap);
    QPushButton *button = close_button(parent, parts.name + QStringLiteral("_close_btn"));
    design().font(button, FontFace::Hiragino, parts.button_px, true);
    design().minimum_size(button, parts.button_size.width(), parts.button_size.height());
    design().colours(button, parts.button);
    column->addWidget(button, 0, Qt::AlignHCenter);
}

// Time, magnitude, local and tsunami lines hide when empty, so they take no room; the place and
// maximum stay as they are. fit() runs last because new texts change the needed size.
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
        // Resets padding and fill, so a later report without colours does not keep the previous
        // one's.
        design().padding(max_label_, 0, 0, 0, 0);
        design().colours(max_label_, {.text = text_colour_});
    }
    line(local_label_, view.local_text);
    line(tsunami_label_, view.tsunami_text);
    show_map(view.map);
    // A drill flag only ever marks the window; a later report without it does not unmark it.
    if (view.drill)
        mark_as_drill();
    fit();
}

EmergencyFullAlert::EmergencyFullAlert(const ReportView &view, QWidget *main_window)
    : ReportWindow(AlertKind::Full, Cover::Screen, main_window)
{
    setObjectName(QStringLiteral("emergency_full"));
    // Set before add_report_parts and show_report, which read these fields.
    text_colour_ = k_white;
    intensity_padding_ = 24;
    intensity_radius_ = 12;
    // The same red in light and dark appearance: it is an alarm, not decoration.
    Appearance::instance().bind(this, {.fill = k_alert_red});

    // The map takes what the texts leave; without one the texts stand in the
    // middle. A drill's band goes above both.
    auto *outer = new QVBoxLayout(this);
    design().margins(outer, 32, 24, 32, 24);
    design().spacing(outer, 12);
    auto *row = new QHBoxLayout;
    design().spacing(row, 32);
    outer->addLayout(row, 1);
    // The map has stretch 1 and the column none, so spare width goes to the map.
    map_widget_ = map_view(this, QStringLiteral("emergency_full_map"), design(), 440, 440, 20);
    row->addWidget(map_widget_, 1);
    auto *column = new QVBoxLayout;
    design().spacing(column, 6);
    row->addLayout(column);
    // Equal stretches above and below the texts centre them vertically.
    column->addStretch(1);
    add_report_parts(column, this,
                     {.name = QStringLiteral("emergency_full"),
                      .heading = {.text = k_white},
                      .heading_px = 84,
                      .text_px = 44,
                      .fact_px = 32,
                      .max_px = 64,
                      .wrap = 660,
                      .place_lines = 2,
                      .max_lines = 1,
                      .tsunami_lines = 2,
                      .gap = 12,
                      .button_px = 28,
                      .button_size = QSize(200, 60),
                      .button = {.fill = k_white, .text = k_alert_red, .corner_radius = 10, .flat = true}});
    column->addStretch(1);
    // Called last, because it writes to the labels created above.
    show_report(view);
}

void EmergencyFullAlert::present()
{
    // Fits before showing, so the first frame is already at the right scale.
    fit();
    showFullScreen();
    raise();
    // Keyboard focus here, so that Escape closes the alert and never reaches the
    // main window's own Escape binding.
    activateWindow();
}

EmergencyPopup::EmergencyPopup(const ReportView &view, QWidget *main_window)
    : ReportWindow(AlertKind::Popup, Cover::Centred, main_window)
{
    setObjectName(QStringLiteral("emergency_popup"));
    text_colour_ = k_popup_text;
    intensity_padding_ = 12;
    intensity_radius_ = 6;
    // A red rim around a panel in the appearance's colours: it reads as an alarm
    // even on a window manager that draws no frame.
    Appearance::instance().bind(this, {.fill = k_alert_red});
    // The rim's 4-pixel margins leave a strip of the window's red fill visible around the panel.
    auto *rim = new QVBoxLayout(this);
    design().margins(rim, 4, 4, 4, 4);
    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("emergency_popup_panel"));
    Appearance::instance().bind(panel,
                                {.fill = ColourPair{QStringLiteral("white"), QStringLiteral("#242424")}});
    rim->addWidget(panel);

    auto *row = new QHBoxLayout(panel);
    design().margins(row, 30, 20, 30, 20);
    design().spacing(row, 20);
    map_widget_ = map_view(panel, QStringLiteral("emergency_popup_map"), design(), 380, 380, 14);
    row->addWidget(map_widget_, 1);
    auto *column = new QVBoxLayout;
    design().spacing(column, 6);
    row->addLayout(column);
    column->addStretch(1);
    add_report_parts(column, panel,
                     {.name = QStringLiteral("emergency_popup"),
                      .heading = {.text = ColourPair{QStringLiteral("#cc0000"), QStringLiteral("#ff5c5c")}},
                      .heading_px = 34,
                      .text_px = 22,
                      .fact_px = 18,
                      .max_px = 28,
                      .wrap = 380,
                      .place_lines = 3,
                      .max_lines = 2,
                      .tsunami_lines = 2,
                      .gap = 10,
                      .button_px = 16,
                      .button_size = QSize(140, 40),
                      .button = {.fill = ColourPair{QStringLiteral("#3a7ebf"), QStringLiteral("#1f538d")},
                                 .text = k_white,
                                 .corner_radius = 6,
                                 .flat = true}});
    column->addStretch(1);
    // Set before show_report, whose fit() reads it.
    set_least_size(440, 280);
    show_report(view);
}

void EmergencyPopup::present()
{
    // Unlike the full-screen kind, it does not call activateWindow.
    fit();
    show();
    raise();
}
