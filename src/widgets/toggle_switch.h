#pragma once

#include <QCheckBox>

// A check box drawn as a sliding switch: a rounded track with a knob, the text
// to its right. Colours come from the application palette, so it follows the
// light and dark appearance.
class ToggleSwitch : public QCheckBox {
    Q_OBJECT
public:
    explicit ToggleSwitch(const QString &text, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &pos) const override;
};
