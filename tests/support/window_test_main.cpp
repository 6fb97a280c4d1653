// SPDX-License-Identifier: GPL-3.0-or-later
// Runs window tests headless inside one QApplication. A program the tests
// start as a subprocess gets no platform from here.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include "ui/event_pump.h"

namespace {

// The offscreen platform warns about every fixed-size window it cannot hint.
void QuietHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message.contains(QLatin1String("propagateSizeHints")))
        return;
    qt_message_output(type, context, message);
}

}  // namespace

int main(int argc, char* argv[])
{
    qInstallMessageHandler(QuietHandler);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // File dialogs keep their last folder in the user's settings: a run must
    // neither start where another run (or the user) left off, nor leave its
    // folders, /proc among them, for the next.
    const QTemporaryDir settings;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(settings.path()));
    testing::InitGoogleTest(&argc, argv);
    zorvix::UseUnixEventDispatcher();
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
