#include "app/dashboard_app.h"
#include "platform/memory_tuning.h"
#ifdef LUMAROO_TRACE_STARTUP
#include "app/startup_trace.h"
#endif

#include <QApplication>
#include <QIcon>

#include <cstdio>
#include <cstdlib>

int main(int, char **argv)
{
    limit_allocator_retention();
    // The display takes no command line: Qt sees only the program's name.
    int qt_argc = 1;
    char *qt_argv[] = {argv[0], nullptr};
    QApplication app(qt_argc, qt_argv);
    QApplication::setApplicationName(QStringLiteral("Lumaroo"));
    QApplication::setApplicationVersion(QStringLiteral(LUMAROO_VERSION));
    // Pairs the windows with the menu entry and its icon (the Wayland app id).
    QGuiApplication::setDesktopFileName(QStringLiteral(LUMAROO_APP_ID));
    // Drawn by the build (tools/make_icon), compiled into the executable.
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/app_icon.png")));

    DashboardApp window;
    QObject::connect(&window, &DashboardApp::window_closed, &app, &QCoreApplication::quit);
#ifdef LUMAROO_TRACE_STARTUP
    trace_first_frame(&window);
#endif
    window.show();
    const int status = QApplication::exec();

    // Workers may still sit in a network wait: end now, without joining them
    // and without running destructors they could race with.
    std::fflush(nullptr);
    std::_Exit(status);
}
