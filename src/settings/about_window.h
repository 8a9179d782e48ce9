#pragma once

#include <QWidget>

// "About Lumaroo": the version, the credit line of the map data in Japanese
// and English, and the licence in full. Opened from the settings dialog, on
// top like it; deletes itself on close and closes with its parent.
class AboutWindow : public QWidget {
    Q_OBJECT
public:
    explicit AboutWindow(QWidget *parent);

private:
    void restyle();
};
