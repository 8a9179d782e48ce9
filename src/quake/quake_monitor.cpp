#include "app/dashboard_app.h"

void DashboardApp::check_earthquake() {}

void DashboardApp::show_emergency_full(const std::optional<QString> &, const QString &) {}

void DashboardApp::show_emergency_popup(const std::optional<QString> &, const QString &) {}

QString DashboardApp::format_intensity(const QString &raw)
{
    return raw;
}
