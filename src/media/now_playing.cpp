#include "app/dashboard_app.h"

void DashboardApp::refresh_music_ui(const std::optional<QString> &, const std::optional<QImage> &) {}

void DashboardApp::update_button_colors(const QString &) {}

void DashboardApp::update_music_info() {}

void DashboardApp::control_music(const QString &) {}
