#pragma once

#include "common/outside_text.h"

#include <QLabel>
#include <QString>

// A label for text that comes from outside (a report's place, a feed's
// headline, a player's title): shown as plain text, cut to a bounded length
// before any layout runs, broken into at most `max_lines` lines no wider than
// the wrap length (inside long words too), the last one ending in "…" when
// text was left over. However long the text, the label never asks for more
// than that, so it cannot push its window past the screen, and laying it out
// costs the interface thread the same for a million characters as for a few
// hundred. The label never wraps the lines again itself: it is exactly as
// wide as its widest line and as high as its lines, so none is clipped.
class FittedLabel : public QLabel {
    Q_OBJECT
public:
    FittedLabel(int wrap_length, int max_lines, QWidget *parent = nullptr);

    // Shows `text` fitted as above; the same text again changes nothing.
    void show_text(const QString &text);
    int wrap_length() const { return wrap_length_; }
    int max_lines() const { return max_lines_; }
    // The text is fitted again to a new wrap length, and to a new font.
    void set_wrap_length(int wrap_length);

protected:
    void changeEvent(QEvent *event) override;

private:
    void refit();

    int wrap_length_;
    int max_lines_;
    QString source_;  // what show_text was last given, cut to the bound
    QString shown_;   // and what it made of it
};
