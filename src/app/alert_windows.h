#pragma once

#include "app/widgets/appearance.h"
#include "quake/alarm_kind.h"

#include <QString>
#include <QWidget>

#include <optional>

// The two alert windows of the earthquake monitor. Both are top-level windows
// owned by the main window (so they close with it), stay above other windows and
// delete themselves when closed. Neither takes exclusive input.

// "震源: 福島県沖", or "震源: 不明" when the service named no place.
QString alert_place_text(const std::optional<QString> &place);
// "最大震度 5弱" for the code "50".
QString alert_max_text(const QString &max_i);
// "東京都 震度5強": what was observed in the user's prefecture, `local` ten
// times the intensity (55 for 5強); "" when nothing was observed there.
QString alert_local_text(const QString &prefecture, double local);

class FittedLabel;
class QLabel;
class QPushButton;
class QScreen;

// Parts the alert windows are built from.
namespace alert_parts {
// The screen the main window is on, where someone looking at the display sees
// an alert.
QScreen *screen_of(const QWidget *window);
// A fixed text of the window's own, in plain text.
QLabel *fixed_label(QWidget *parent, const QString &name, const QFont &font, const WidgetColours &colours,
                    const QString &text = {});
// A text made from what the service sent: fitted to `width` and `max_lines`,
// so that the heading and the close button stay on screen whatever it says.
FittedLabel *outside_label(QWidget *parent, const QString &name, const QFont &font, const ColourPair &colour,
                           int width, int max_lines, const QString &text = {});
// "閉じる", closing the window it is in.
QPushButton *close_button(QWidget *parent, const QString &name, const QFont &font,
                          const WidgetColours &colours);
}  // namespace alert_parts

// What every alert window shares: shown with present(), closed by Escape (and,
// for the full-screen kinds, by a click anywhere), and dismissed() once when it
// closes, whether the user closed it, a newer alert replaced it or the main
// window went.
class AlertWindow : public QWidget {
    Q_OBJECT
public:
    AlertWindow(AlarmKind alarm, QWidget *main_window, Qt::WindowFlags flags);
    ~AlertWindow() override;

    AlarmKind alarm() const { return alarm_; }
    virtual void present() = 0;

    // Marks the window as a drill: "【訓練】" before its title and a band across
    // its top saying so. Before present().
    void mark_as_drill();
    bool is_drill() const { return drill_; }

Q_SIGNALS:
    void dismissed();

protected:
    void set_closes_on_click(bool on) { closes_on_click_ = on; }
    void closeEvent(QCloseEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void dismiss();

    const AlarmKind alarm_;
    bool dismissed_ = false;
    bool drill_ = false;
    bool closes_on_click_ = false;
};

// Covers the whole screen of the main window in red, for an intensity of 5弱 or
// more where the user lives: readable across a room. Closes on a click anywhere,
// on Escape and with its "閉じる" button.
// `local` is the line alert_local_text() made; without one the line is hidden.
class EmergencyFullAlert : public AlertWindow {
    Q_OBJECT
public:
    EmergencyFullAlert(const std::optional<QString> &place, const QString &max_i, QWidget *main_window,
                       const QString &local = QString());

    void present() override;
    // A later report of the same quake: the texts change in place.
    void update_report(const std::optional<QString> &place, const QString &max_i, const QString &local);

private:
    FittedLabel *place_label_ = nullptr;
    FittedLabel *max_label_ = nullptr;
    FittedLabel *local_label_ = nullptr;
    int intensity_padding_ = 0;
    int intensity_radius_ = 0;
};

// A small window above the others for weaker shaking; the main window stays
// usable underneath. Follows the light or dark appearance.
class EmergencyPopup : public AlertWindow {
    Q_OBJECT
public:
    EmergencyPopup(const std::optional<QString> &place, const QString &max_i, QWidget *main_window,
                   const QString &local = QString());

    void present() override;
    void update_report(const std::optional<QString> &place, const QString &max_i, const QString &local);

private:
    void fit_size();

    FittedLabel *place_label_ = nullptr;
    FittedLabel *max_label_ = nullptr;
    FittedLabel *local_label_ = nullptr;
};
