#include "app/dashboard_app.h"

void DashboardApp::open_settings() {}
