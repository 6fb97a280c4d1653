// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>
#include <QIcon>
#include <QPixmap>
#include <cstring>

#include "app/render_launcher.h"
#include "ui/event_pump.h"
#include "ui/main_window.h"
#include "window_render/preview_picture.h"

int main(int argc, char* argv[])
{
    // Decided before any application object exists: the command line must
    // never load a platform plugin or need a display.
    if (argc > 1 && std::strcmp(argv[1], "render") == 0)
        return zorvix::RunRenderProgram(argc, argv);
    if (argc > 1) {
        const int status = zorvix::RunProgramOption(argv[1]);
        if (status >= 0)
            return status;
    }
    zorvix::UseUnixEventDispatcher();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zorvix"));
    // Docks on Wayland match the window to its desktop entry by this name.
    QGuiApplication::setDesktopFileName(QStringLiteral(ZORVIX_APP_ID));
    QApplication::setWindowIcon(QIcon(QPixmap::fromImage(zorvix::DefaultViewPicture(QSize(64, 64)))));
    zorvix::MainWindow mainWindow;
    mainWindow.show();
    return QApplication::exec();
}
