#include "app/alert_windows.h"

#include "app/widgets/appearance.h"
#include "app/widgets/fitted_label.h"
#include "app/widgets/fonts.h"
#include "quake/intensity_colours.h"
#include "quake/report_evaluation.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QHideEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const ColourPair k_alert_red = ColourPair::fixed(QStringLiteral("#cc0000"));
const ColourPair k_white = ColourPair::fixed(QStringLiteral("white"));
const ColourPair k_popup_text{QStringLiteral("black"), QStringLiteral("white")};
// The pop-up's texts are at most this wide, so the window stays small.
constexpr int k_popup_text_width = 380;

// The intensity on the colour quake viewers give its level, or in `plain` when
// the code has none; again at every update, as the level may change. Padded at
// the sides only: the line height already leaves room above and below, and the
// full-screen alert has no height to spare on a small screen.
void colour_intensity(FittedLabel *label, const QString &max_i, const ColourPair &plain, int padding,
                      int radius)
{
    if (const std::optional<IntensityColours> colours = intensity_colours(max_i)) {
        label->setContentsMargins(padding, 0, padding, 0);
        Appearance::instance().bind(label, {.fill = ColourPair::fixed(colours->fill.name()),
                                            .text = ColourPair::fixed(colours->text.name()),
                                            .corner_radius = radius});
    } else {
        label->setContentsMargins(0, 0, 0, 0);
        Appearance::instance().bind(label, {.text = plain});
    }
}

}  // namespace

namespace alert_parts {

QScreen *screen_of(const QWidget *window)
{
    if (window && window->screen())
        return window->screen();
    return QGuiApplication::primaryScreen();
}

QLabel *fixed_label(QWidget *parent, const QString &name, const QFont &font, const WidgetColours &colours,
                    const QString &text)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    Appearance::instance().bind(label, colours);
    return label;
}

FittedLabel *outside_label(QWidget *parent, const QString &name, const QFont &font, const ColourPair &colour,
                           int width, int max_lines, const QString &text)
{
    auto *label = new FittedLabel(width, max_lines, parent);
    label->setObjectName(name);
    label->setFont(font);
    label->show_text(text);
    Appearance::instance().bind(label, {.text = colour});
    return label;
}

QPushButton *close_button(QWidget *parent, const QString &name, const QFont &font,
                          const WidgetColours &colours)
{
    auto *button = new QPushButton(QStringLiteral("閉じる"), parent);
    button->setObjectName(name);
    button->setFont(font);
    button->setCursor(Qt::PointingHandCursor);
    Appearance::instance().bind(button, colours);
    QWidget *window = parent->window();
    QObject::connect(button, &QPushButton::clicked, window, &QWidget::close);
    return button;
}

}  // namespace alert_parts

using namespace alert_parts;

AlertWindow::AlertWindow(AlarmKind alarm, QWidget *main_window, Qt::WindowFlags flags)
    : QWidget(main_window, flags), alarm_(alarm)
{
    setAttribute(Qt::WA_DeleteOnClose);
}

AlertWindow::~AlertWindow()
{
    dismiss();
}

void AlertWindow::mark_as_drill()
{
    if (drill_)
        return;
    drill_ = true;
    setWindowTitle(QStringLiteral("【訓練】") + windowTitle());
    auto *box = qobject_cast<QBoxLayout *>(layout());
    if (!box)
        return;
    // Large enough to be read from where the alert itself is read.
    const int points = std::clamp(height() / 16, 18, 72);
    auto *band = new QLabel(QStringLiteral("訓練　これはテスト通知です"), this);
    band->setObjectName(objectName() + QStringLiteral("_drill_label"));
    band->setTextFormat(Qt::PlainText);
    band->setFont(ui_font(FontFace::Hiragino, points, true));
    band->setAlignment(Qt::AlignCenter);
    band->setContentsMargins(points / 2, points / 4, points / 2, points / 4);
    Appearance::instance().bind(band, {.fill = ColourPair::fixed(QStringLiteral("black")),
                                       .text = ColourPair::fixed(QStringLiteral("white")),
                                       .corner_radius = points / 4});
    box->insertWidget(0, band, 0, Qt::AlignHCenter);
    if (!isVisible())
        resize(size().expandedTo(sizeHint()));
}

void AlertWindow::dismiss()
{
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
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void AlertWindow::mousePressEvent(QMouseEvent *event)
{
    if (closes_on_click_ && event->button() == Qt::LeftButton) {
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

QString alert_place_text(const std::optional<QString> &place)
{
    // Early reports (ScalePrompt) give the epicentre as "" until it is known.
    const bool known = place && !place->isEmpty();
    return QStringLiteral("震源: ") + (known ? *place : QStringLiteral("不明"));
}

QString alert_max_text(const QString &max_i)
{
    return QStringLiteral("最大震度 ") + intensity_label(max_i);
}

QString alert_local_text(const QString &prefecture, double local)
{
    if (local <= 0)
        return QString();
    return prefecture + QStringLiteral(" 震度") + intensity_label(QString::number(static_cast<int>(local)));
}

EmergencyFullAlert::EmergencyFullAlert(const std::optional<QString> &place, const QString &max_i,
                                       QWidget *main_window, const QString &local)
    : AlertWindow(AlarmKind::Full, main_window,
                  Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("emergency_full"));
    setWindowTitle(QStringLiteral("地震情報"));
    setCursor(Qt::PointingHandCursor);
    set_closes_on_click(true);
    // The same red in light and dark appearance: it is an alarm, not decoration.
    Appearance::instance().bind(this, {.fill = k_alert_red});

    const QRect area = screen_of(main_window)->geometry();
    setGeometry(area);
    // Sizes follow the screen, so a wall display gets letters in proportion.
    const double scale = std::max(area.height(), 360) / 720.0;
    const auto px = [scale](int size) { return static_cast<int>(size * scale); };

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(px(40), px(30), px(40), px(30));
    column->setSpacing(px(16));
    column->addStretch(1);
    column->addWidget(fixed_label(this, QStringLiteral("emergency_full_heading_label"),
                                  ui_font(FontFace::Hiragino, px(130), true), {.text = k_white},
                                  QStringLiteral("地震情報")));
    const int text_width = area.width() - 2 * px(40);
    place_label_ = outside_label(this, QStringLiteral("emergency_full_place_label"),
                                 ui_font(FontFace::Hiragino, px(64), true), k_white, text_width, 2,
                                 alert_place_text(place));
    column->addWidget(place_label_, 0, Qt::AlignHCenter);
    max_label_ = outside_label(this, QStringLiteral("emergency_full_max_label"),
                               ui_font(FontFace::Hiragino, px(96), true), k_white, text_width, 1,
                               alert_max_text(max_i));
    intensity_padding_ = px(24);
    intensity_radius_ = px(12);
    colour_intensity(max_label_, max_i, k_white, intensity_padding_, intensity_radius_);
    column->addWidget(max_label_, 0, Qt::AlignHCenter);
    local_label_ = outside_label(this, QStringLiteral("emergency_full_local_label"),
                                 ui_font(FontFace::Hiragino, px(64), true), k_white, text_width, 1, local);
    local_label_->setVisible(!local.isEmpty());
    column->addWidget(local_label_, 0, Qt::AlignHCenter);
    column->addSpacing(px(24));
    QPushButton *button = close_button(
        this, QStringLiteral("emergency_full_close_btn"), ui_font(FontFace::Hiragino, px(32), true),
        {.fill = k_white, .text = k_alert_red, .corner_radius = px(10), .flat = true});
    button->setMinimumSize(px(220), px(70));
    column->addWidget(button, 0, Qt::AlignHCenter);
    column->addStretch(1);
}

void EmergencyFullAlert::present()
{
    showFullScreen();
    raise();
    // Keyboard focus here, so that Escape closes the alert and never reaches the
    // main window's own Escape binding.
    activateWindow();
}

void EmergencyFullAlert::update_report(const std::optional<QString> &place, const QString &max_i,
                                       const QString &local)
{
    place_label_->show_text(alert_place_text(place));
    max_label_->show_text(alert_max_text(max_i));
    colour_intensity(max_label_, max_i, k_white, intensity_padding_, intensity_radius_);
    local_label_->show_text(local);
    local_label_->setVisible(!local.isEmpty());
}

EmergencyPopup::EmergencyPopup(const std::optional<QString> &place, const QString &max_i,
                               QWidget *main_window, const QString &local)
    : AlertWindow(AlarmKind::Popup, main_window, Qt::Window | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("emergency_popup"));
    setWindowTitle(QStringLiteral("地震情報"));
    // A red rim around a panel in the appearance's colours: it reads as an alarm
    // even on a window manager that draws no frame.
    Appearance::instance().bind(this, {.fill = k_alert_red});
    auto *rim = new QVBoxLayout(this);
    rim->setContentsMargins(4, 4, 4, 4);
    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("emergency_popup_panel"));
    Appearance::instance().bind(panel,
                                {.fill = ColourPair{QStringLiteral("white"), QStringLiteral("#242424")}});
    rim->addWidget(panel);
    const ColourPair text = k_popup_text;

    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(30, 20, 30, 20);
    column->setSpacing(8);
    column->addWidget(fixed_label(panel, QStringLiteral("emergency_popup_heading_label"),
                                  ui_font(FontFace::Hiragino, 34, true),
                                  {.text = ColourPair{QStringLiteral("#cc0000"), QStringLiteral("#ff5c5c")}},
                                  QStringLiteral("地震情報")));
    place_label_ = outside_label(panel, QStringLiteral("emergency_popup_place_label"),
                                 ui_font(FontFace::Hiragino, 22, true), text, k_popup_text_width, 3,
                                 alert_place_text(place));
    column->addWidget(place_label_, 0, Qt::AlignHCenter);
    max_label_ = outside_label(panel, QStringLiteral("emergency_popup_max_label"),
                               ui_font(FontFace::Hiragino, 28, true), text, k_popup_text_width, 2,
                               alert_max_text(max_i));
    colour_intensity(max_label_, max_i, text, 12, 6);
    column->addWidget(max_label_, 0, Qt::AlignHCenter);
    local_label_ = outside_label(panel, QStringLiteral("emergency_popup_local_label"),
                                 ui_font(FontFace::Hiragino, 22, true), text, k_popup_text_width, 1, local);
    local_label_->setVisible(!local.isEmpty());
    column->addWidget(local_label_, 0, Qt::AlignHCenter);
    column->addSpacing(10);
    QPushButton *button = close_button(
        panel, QStringLiteral("emergency_popup_close_btn"), ui_font(FontFace::Hiragino, 16, true),
        {.fill = ColourPair{QStringLiteral("#3a7ebf"), QStringLiteral("#1f538d")},
         .text = k_white,
         .corner_radius = 6,
         .flat = true});
    button->setMinimumSize(140, 40);
    column->addWidget(button, 0, Qt::AlignHCenter);
    fit_size();
}

void EmergencyPopup::fit_size()
{
    // Centred on the main window's screen, where someone looking at the display
    // will see it, and never larger than that screen.
    const QRect area = screen_of(parentWidget())->availableGeometry();
    resize(
        QSize(std::max(440, sizeHint().width()), std::max(280, sizeHint().height())).boundedTo(area.size()));
    move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
}

void EmergencyPopup::present()
{
    fit_size();
    show();
    raise();
}

void EmergencyPopup::update_report(const std::optional<QString> &place, const QString &max_i,
                                   const QString &local)
{
    place_label_->show_text(alert_place_text(place));
    max_label_->show_text(alert_max_text(max_i));
    colour_intensity(max_label_, max_i, k_popup_text, 12, 6);
    local_label_->show_text(local);
    local_label_->setVisible(!local.isEmpty());
    fit_size();
}
