/*
 * Builds and sizes the alert windows that each alert kind fills in. A subclass builds its layout
 * with the add_* helpers, which register fonts, spacings, margins and sizes with design_ in design
 * pixels. fit() applies a scale to design_, measures the layout through needed_size() and shrinks
 * the scale until the layout fits its screen; present() fits the window and then shows it.
 * dismiss() makes sure dismissed() is emitted only once, whether the window was closed, hidden by
 * the program or destroyed.
 */
#include "app/alert_window.h"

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

// Room kept around a centred window for the frame the window manager draws.
constexpr int k_frame_room_w = 32;
// fit() takes half of each amount from every side of the available area, so a centred window keeps
// 16 pixels left and right and 32 above and below.
constexpr int k_frame_room_h = 64;
// Below this the texts could no longer be read: a window this small on a
// tiny screen is clipped rather than shrunk further.
constexpr double k_least_scale = 0.2;

}  // namespace

namespace {

// The screen the main window is on, where someone looking at the display sees
// an alert.
QScreen *screen_of(const QWidget *window)
{
    // Falls back to the primary screen when there is no main window or it has no screen yet, so
    // fit() always gets a screen.
    if (window && window->screen())
        return window->screen();
    return QGuiApplication::primaryScreen();
}

}  // namespace

// Only the full-screen kind is frameless. WA_DeleteOnClose means closing deletes the window, which
// runs the destructor after closeEvent has already dismissed it.
AlertWindow::AlertWindow(Cover cover, QWidget *main_window)
    : QWidget(main_window, cover == Cover::Screen
                               ? Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                               : Qt::Window | Qt::WindowStaysOnTopHint),
      cover_(cover)
{
    setAttribute(Qt::WA_DeleteOnClose);
    if (cover_ == Cover::Screen)
        setCursor(Qt::PointingHandCursor);
}

// Covers the main window deleting its children without closing them. The dismissed_ guard keeps
// this from emitting a second time after a close.
AlertWindow::~AlertWindow()
{
    dismiss();
}

void AlertWindow::set_least_size(int width, int height)
{
    least_size_ = QSize(width, height);
}

QSize AlertWindow::needed_size() const
{
    QLayout *box = layout();
    if (!box)
        return QSize();
    box->invalidate();
    box->activate();
    QSize need = box->totalSizeHint().expandedTo(box->totalMinimumSize());
    if (box->hasHeightForWidth())
        need.setHeight(std::max(need.height(), box->totalHeightForWidth(need.width())));
    const QSize least(design_.px(least_size_.width()), design_.px(least_size_.height()));
    return need.expandedTo(least);
}

void AlertWindow::fit()
{
    QScreen *screen = screen_of(parentWidget());
    // The full-screen kind measures against the whole screen. Centred kinds measure against the
    // available area with the frame room taken off.
    QRect room = cover_ == Cover::Screen ? screen->geometry() : screen->availableGeometry();
    if (cover_ != Cover::Screen)
        room.adjust(k_frame_room_w / 2, k_frame_room_h / 2, -k_frame_room_w / 2, -k_frame_room_h / 2);
    // Laid out for 1280 x 720 and scaled to the screen; while what it shows
    // still would not fit, the type gets smaller, never the window larger
    // than its screen.
    double scale = DesignScale::for_size(screen->geometry().size());
    QSize need;
    // Example: the room is 1200 wide and the need is 1500, so shrink is 0.8 and the scale drops by
    // that factor. Capping at 0.98 makes a near-fit such as 0.99 still shrink, and the scale never
    // goes below 0.2. After eight tries the need may still be too large.
    for (int attempt = 0; attempt < 8; ++attempt) {
        design_.apply(scale);
        need = needed_size();
        if (need.width() <= room.width() && need.height() <= room.height())
            break;
        const double shrink =
            std::min(double(room.width()) / need.width(), double(room.height()) / need.height());
        scale = std::max(k_least_scale, scale * std::min(shrink, 0.98));
    }
    // The full-screen kind always takes the whole screen, whatever its layout needs.
    if (cover_ == Cover::Screen) {
        setGeometry(screen->geometry());
        return;
    }
    // Whatever still does not fit is clipped to the room and centred in it. For example, with room
    // x 16, width 1248 and size 800, x is 16 + 224 = 240.
    const QSize size = need.boundedTo(room.size());
    resize(size);
    move(room.x() + (room.width() - size.width()) / 2, room.y() + (room.height() - size.height()) / 2);
}

void AlertWindow::set_prefecture_map(std::shared_ptr<const PrefectureMap> map)
{
    // Ignored for a kind that built no map row.
    if (map_widget_)
        map_widget_->set_prefecture_map(std::move(map));
}

void AlertWindow::show_map(const QuakeMapView &view)
{
    if (!map_widget_)
        return;
    map_widget_->set_view(view);
    // The map starts hidden (see add_map_row) and appears only for a view with something to draw.
    map_widget_->setVisible(!view.empty());
}

QLabel *AlertWindow::add_fixed_label(QBoxLayout *layout, QWidget *holder, const QString &name,
                                     const WidgetColours &colours, int px, const QString &text, bool bold)
{
    // Plain text, so markup characters are shown as they are written. Colours follow the
    // appearance through the binding.
    auto *label = new QLabel(text, holder);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    Appearance::instance().bind(label, colours);
    design_.font(label, FontFace::Hiragino, px, bold);
    layout->addWidget(label);
    return label;
}

FittedLabel *AlertWindow::add_outside_label(QBoxLayout *layout, QWidget *holder, const QString &name,
                                            const ColourPair &colour, int px, int wrap, int max_lines)
{
    auto *label = new FittedLabel(0, max_lines, holder);
    label->setObjectName(name);
    Appearance::instance().bind(label, {.text = colour});
    design_.font(label, FontFace::Hiragino, px, true);
    design_.wrap_length(label, wrap);
    layout->addWidget(label, 0, Qt::AlignHCenter);
    return label;
}

QPushButton *AlertWindow::add_close_button(QBoxLayout *layout, QWidget *holder, const QString &name, int px,
                                           const QSize &least, const WidgetColours &colours)
{
    auto *button = new QPushButton(QStringLiteral("閉じる"), holder);
    button->setObjectName(name);
    button->setCursor(Qt::PointingHandCursor);
    // A click goes through close() and closeEvent, so it dismisses the window just as Escape does.
    connect(button, &QPushButton::clicked, this, &QWidget::close);
    design_.font(button, FontFace::Hiragino, px, true);
    design_.minimum_size(button, least.width(), least.height());
    design_.colours(button, colours);
    layout->addWidget(button, 0, Qt::AlignHCenter);
    return button;
}

QVBoxLayout *AlertWindow::add_map_row(QBoxLayout *layout, QWidget *holder, const QString &map_name,
                                      int map_side, int legend_px, int spacing, int text_spacing,
                                      const QMargins &margins)
{
    auto *row = new QHBoxLayout;
    design_.margins(row, margins.left(), margins.top(), margins.right(), margins.bottom());
    design_.spacing(row, spacing);
    // Stretch 1 gives the row the extra height of the window.
    layout->addLayout(row, 1);
    map_widget_ = new QuakeMapWidget(holder);
    map_widget_->setObjectName(map_name);
    design_.minimum_size(map_widget_, map_side, map_side);
    design_.font(map_widget_, FontFace::Hiragino, legend_px, true);
    map_widget_->hide();
    // The map takes the width the text column does not need.
    row->addWidget(map_widget_, 1);
    auto *column = new QVBoxLayout;
    design_.spacing(column, text_spacing);
    row->addLayout(column);
    // This stretch above the texts pairs with the one the caller adds below them.
    column->addStretch(1);
    return column;
}

void AlertWindow::present()
{
    fit();
    if (cover_ == Cover::Screen)
        showFullScreen();
    else
        show();
    raise();
    // A CentredBeside window is raised without taking the keyboard, which stays with the main
    // window.
    if (cover_ != Cover::CentredBeside)
        activateWindow();
}

void AlertWindow::mark_as_drill()
{
    // Repeated calls would prefix the title twice and add a second band.
    if (drill_)
        return;
    drill_ = true;
    setWindowTitle(QStringLiteral("【訓練】") + windowTitle());
    auto *box = qobject_cast<QBoxLayout *>(layout());
    // Without a box layout only the title says it is a drill.
    if (!box)
        return;
    // Large enough to be read from where the alert itself is read.
    auto *band = new QLabel(QStringLiteral("訓練　これはテスト通知です"), this);
    band->setObjectName(objectName() + QStringLiteral("_drill_label"));
    band->setTextFormat(Qt::PlainText);
    band->setAlignment(Qt::AlignCenter);
    design_.font(band, FontFace::Hiragino, cover_ == Cover::Screen ? 40 : 20, true);
    design_.padding(band, 20, 6, 20, 6);
    design_.colours(band, {.fill = ColourPair::fixed(QStringLiteral("black")),
                           .text = ColourPair::fixed(QStringLiteral("white")),
                           .corner_radius = 10});
    // Inserted at the top, so the window is fitted again for the added height.
    box->insertWidget(0, band, 0, Qt::AlignHCenter);
    fit();
}

void AlertWindow::dismiss()
{
    // Reached from the destructor, closeEvent and a program hide, which can follow one another for
    // the same window.
    if (dismissed_)
        return;
    dismissed_ = true;
    Q_EMIT dismissed();
}

void AlertWindow::closeEvent(QCloseEvent *event)
{
    // Dismisses after the base handling, so listeners hear of it once the close has gone through.
    QWidget::closeEvent(event);
    dismiss();
}

void AlertWindow::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void AlertWindow::mousePressEvent(QMouseEvent *event)
{
    // Only the full-screen kind closes on a click anywhere; other windows pass the click on.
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
