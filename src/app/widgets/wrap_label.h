#pragma once

#include <QLabel>

// A label that is as wide as its text up to a wrap length and breaks lines
// beyond it, so a long headline grows downwards instead of widening the panel.
// QLabel's own word wrap instead squeezes short texts onto several lines.
class WrapLabel : public QLabel {
    Q_OBJECT
public:
    WrapLabel(int wrap_length, QWidget *parent = nullptr);

    int wrap_length() const { return wrap_length_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    int wrap_length_;
};
