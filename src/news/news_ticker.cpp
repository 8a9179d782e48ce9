#include "app/dashboard_app.h"

void DashboardApp::fetch_rss() {}

void DashboardApp::rotate_news() {}
