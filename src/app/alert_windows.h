#pragma once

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

// What every alert window shares: shown with present(), and dismissed() once
// when it closes, whether the user closed it, a newer alert replaced it or the
// main window went.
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
    void closeEvent(QCloseEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void dismiss();

    const AlarmKind alarm_;
    bool dismissed_ = false;
    bool drill_ = false;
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

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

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

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void fit_size();

    FittedLabel *place_label_ = nullptr;
    FittedLabel *max_label_ = nullptr;
    FittedLabel *local_label_ = nullptr;
};
